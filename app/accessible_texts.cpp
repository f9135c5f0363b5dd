// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/accessible_texts.h"

#include "surface/accessible_window.h"
#include "surface/twips_picture.h"

#include <QLabel>
#include <QLineEdit>

namespace pegulon {

namespace {

// Gives the main window's controls the German texts and roles a screen reader speaks. A table
// pairs object names with texts, and DescribeMainWindow looks the controls up in the form by those
// names, sets the texts, ties captions to fields, and then sets the roles of pictures and marks
// the ornamental parts. The controls must therefore exist and carry their object names before the
// call.
struct AccessibleText {
  const char* control;
  const char* name; // none: the control's own text, such as a label's
  const char* description;
};

// The fields are named after their captions, in words a screen reader says well.
constexpr AccessibleText MainWindowTexts[] = {
    {"h", "Füllhöhe h in Zentimetern", "Höhe der Flüssigkeit, vom tiefsten Punkt des Tanks gemessen"},
    {"D", "Tankdurchmesser D in Metern", "Innerer Durchmesser des Tanks"},
    {"L", "Tanklänge L in Metern", "Länge des liegenden Tanks"},
    {"txt_Liter", "Inhalt V in Litern", "Ergebnis der Berechnung"},
    {"cmd_start", "Inhalt berechnen", "Berechnet den Inhalt aus Füllhöhe, Durchmesser und Länge"},
    {"cmd_Bild", "Bild", "Zeigt eine Skizze und ein Modell des Tanks"},
    {"cmd_formel", "Formel", "Zeigt die Formel der Berechnung"},
    {"clip", "In die Zwischenablage kopieren", "Kopiert den Inhalt in Litern in die Zwischenablage"},
    {"img_exit", "Beenden", "Speichert die Eingaben und schließt Pegulon"},
    {"Image2", "Füllstandsanzeige", "Zeigt den Füllstand des Tanks in Prozent"},
    {"Image1", "Skizze des Tankquerschnitts", "Kreis mit Flüssigkeit, Durchmesser D und Füllhöhe h"},
    {"lbl_MEM", nullptr, "Füllstand in Prozent"},
    {"Label1", nullptr, "Beschriftung des Durchmessers"},
    {"Label2", nullptr, "Beschriftung der Füllhöhe"},
    {"Label3", nullptr, "Beschriftung der Länge"},
    {"Label4", nullptr, "Beschriftung des Ergebnisses"},
    {"Label5", nullptr, "Programmname und Jahr"},
};

} // namespace

void DescribeMainWindow(QWidget& form1)
{
  form1.setAccessibleName(QStringLiteral("Pegulon"));
  form1.setAccessibleDescription(QStringLiteral("Inhalt eines Tanks berechnen"));
  // A row whose control is not found is passed over, so the table may name more than the form
  // holds.
  for (const AccessibleText& text : MainWindowTexts) {
    auto* control = form1.findChild<QWidget*>(QString::fromLatin1(text.control));
    if (!control)
      continue;
    // With no name set, Qt gives a label's own text as its name; a fixed one would hide that text.
    if (text.name)
      control->setAccessibleName(QString::fromUtf8(text.name));
    control->setAccessibleDescription(QString::fromUtf8(text.description));
  }
  // A buddy ties a caption to its field: the caption's mnemonic moves the focus there, and Qt
  // reports the two as label and labelled.
  const auto buddy = [&form1](const char* label, const char* field) {
    form1.findChild<QLabel*>(QString::fromLatin1(label))
        ->setBuddy(form1.findChild<QWidget*>(QString::fromLatin1(field)));
  };
  buddy("Label1", "D");
  buddy("Label2", "h");
  buddy("Label3", "L");
  buddy("Label4", "txt_Liter");
  // These are pictures that act as buttons, which a screen reader can learn only from the role.
  for (const char* button : {"clip", "img_exit"})
    form1.findChild<TwipsPicture*>(QString::fromLatin1(button))->SetAccessibleRole(QAccessible::Button);
  form1.findChild<TwipsPicture*>(QStringLiteral("Image2"))->SetAccessibleRole(QAccessible::ProgressBar);
  // The dial tells the fill; its needle, centre dot and the separators add
  // nothing a screen reader could say.
  for (const char* part : {"SecZ", "ImgMitte", "Line1", "Line2"})
    if (auto* widget = form1.findChild<QWidget*>(QString::fromLatin1(part)))
      MarkDecorative(*widget);
}

} // namespace pegulon
