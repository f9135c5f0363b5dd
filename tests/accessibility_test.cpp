// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "info/formula_window.h"
#include "surface/twips_picture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>

using namespace pegulon;
using namespace pegulon::test;

namespace {

QAccessibleInterface& Accessible(QObject& object)
{
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&object);
  if (!accessible)
    qFatal("no accessible interface for %s", qPrintable(object.objectName()));
  return *accessible;
}

} // namespace

Q_DECLARE_METATYPE(QAccessible::Role)

class AccessibilityTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void namesAndRoles_data();
  void namesAndRoles();
  void captionsNameTheirFields();
  void gaugeReportsItsValue();
  void pressActionCopies();
  void resultReadableByKeyboard();
  void informationPictures();
};

void AccessibilityTest::init() { ForgetSettings(); }

void AccessibilityTest::namesAndRoles_data()
{
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QAccessible::Role>("role");
  const auto row = [](const char* control, const char* name, QAccessible::Role role) {
    QTest::newRow(control) << QString::fromLatin1(control) << QString::fromUtf8(name) << role;
  };
  row("h", "Füllhöhe h in Zentimetern", QAccessible::EditableText);
  row("D", "Tankdurchmesser D in Metern", QAccessible::EditableText);
  row("L", "Tanklänge L in Metern", QAccessible::EditableText);
  row("txt_Liter", "Inhalt V in Litern", QAccessible::EditableText);
  row("cmd_start", "Inhalt berechnen", QAccessible::Button);
  row("cmd_Bild", "Bild", QAccessible::Button);
  row("cmd_formel", "Formel", QAccessible::Button);
  row("clip", "In die Zwischenablage kopieren", QAccessible::Button);
  row("img_exit", "Beenden", QAccessible::Button);
  row("Image2", "Füllstandsanzeige", QAccessible::ProgressBar);
  row("Image1", "Skizze des Tankquerschnitts", QAccessible::Graphic);
  row("ImgMitte", "Mitte der Füllstandsanzeige", QAccessible::Graphic);
  row("lbl_MEM", "Füllstand", QAccessible::StaticText);
  row("Label2", "Füllhöhe h [cm]:", QAccessible::StaticText);
  row("Label5", "Pegulon · 2026", QAccessible::StaticText);
}

void AccessibilityTest::namesAndRoles()
{
  QFETCH(QString, control);
  QFETCH(QString, name);
  QFETCH(QAccessible::Role, role);
  const auto form = OpenForm1();
  QAccessibleInterface& accessible = Accessible(Child<QWidget>(*form, control.toLatin1().constData()));
  QCOMPARE(accessible.text(QAccessible::Name), name);
  QVERIFY(!accessible.text(QAccessible::Description).isEmpty());
  QCOMPARE(accessible.role(), role);
}

void AccessibilityTest::captionsNameTheirFields()
{
  const auto form = OpenForm1();
  QAccessibleInterface& field = Accessible(Child<QWidget>(*form, "D"));
  const auto labelled = field.relations(QAccessible::Label); // the field's label
  QCOMPARE(labelled.size(), 1);
  QCOMPARE(labelled.first().first->text(QAccessible::Name), QStringLiteral("Tankdurchmesser D [m]:"));
}

void AccessibilityTest::gaugeReportsItsValue()
{
  const auto form = OpenForm1();
  auto& dial = Child<TwipsPicture>(*form, "Image2");
  // Without a screen reader the platform drops the accessibility event; the
  // signal sent beside it shows when the change is announced.
  QSignalSpy announced(&dial, &TwipsPicture::AccessibleValueChanged);
  SetInputs(*form, QStringLiteral("80"), QStringLiteral("2"), QStringLiteral("6,25"));
  form->cmd_start_Click();
  QCOMPARE(announced.count(), 0);
  QTRY_VERIFY(Child<TwipsPicture>(*form, "clip").isVisible());

  QAccessibleInterface& gauge = Accessible(dial);
  QCOMPARE(gauge.text(QAccessible::Value), QStringLiteral("37,3 % voll"));
  QAccessibleValueInterface* value = gauge.valueInterface();
  QVERIFY(value);
  QVERIFY(qAbs(value->currentValue().toDouble() - 37.353004) < 1e-5);
  QCOMPARE(value->maximumValue().toDouble(), 100.0);
  // Announced once, when the sweep ends.
  QCOMPARE(announced.count(), 1);
  QCOMPARE(announced.first().first().toString(), QStringLiteral("37,3 % voll"));
  QCOMPARE(Accessible(Child<QWidget>(*form, "lbl_MEM")).text(QAccessible::Name), QStringLiteral("37,3 % voll"));
}

void AccessibilityTest::pressActionCopies()
{
  const auto form = OpenForm1();
  auto& clip = Child<TwipsPicture>(*form, "clip");
  form->cmd_start_Click();
  QTRY_VERIFY(clip.isVisible());
  QAccessibleActionInterface* actions = Accessible(clip).actionInterface();
  QVERIFY(actions);
  QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2356,19449019234"));
  QVERIFY(!clip.isVisible());
  QVERIFY(!Accessible(Child<QWidget>(*form, "Image1")).actionInterface() ||
          !Accessible(Child<QWidget>(*form, "Image1"))
               .actionInterface()
               ->actionNames()
               .contains(QAccessibleActionInterface::pressAction()));
}

// The result is reached with Tab and copied with the keyboard.
void AccessibilityTest::resultReadableByKeyboard()
{
  const auto form = OpenForm1();
  QApplication::setActiveWindow(form.get());
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  form->cmd_start_Click();
  for (int i = 0; i < 4; ++i)
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("txt_Liter"));
  QCOMPARE(Accessible(*QApplication::focusWidget()).text(QAccessible::Value), QStringLiteral("2356,19449019234"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2356,19449019234"));
}

void AccessibilityTest::informationPictures()
{
  const auto form = OpenForm1();
  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  Form2* formula = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* window = qobject_cast<Form2*>(widget))
      formula = window;
  QVERIFY(formula);
  QAccessibleInterface& picture = Accessible(Child<QWidget>(*formula, "Image1"));
  QCOMPARE(picture.text(QAccessible::Name), QStringLiteral("Formel für den Inhalt"));
  QVERIFY(picture.text(QAccessible::Description).contains(QStringLiteral("arccos")));
  picture.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTRY_VERIFY(!formula->isVisible());
}

PEGULON_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
