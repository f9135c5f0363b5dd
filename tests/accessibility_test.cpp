// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"
#include "info/formula_window.h"
#include "surface/announcement.h"
#include "surface/step_timer.h"
#include "surface/twips_picture.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>

using namespace pegulon;
using namespace pegulon::test;

namespace {

// Checks what a screen reader gets from the main form and the formula window: names, roles,
// values, relations, actions and the announcements of a result. Each test opens a form of its own,
// drives it by keys, clicks or a direct call of cmd_start_Click, and reads the accessible
// interface of a child found by its object name. A calculation goes on after the click returns, so
// tests wait for "clip" to appear or for Timer1 to stop before they read the final values. An
// object without an accessible interface ends the whole run.
QAccessibleInterface& Accessible(QObject& object)
{
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&object);
  if (!accessible)
    qFatal("no accessible interface for %s", qPrintable(object.objectName()));
  return *accessible;
}

// What a screen reader hears: the text of each notification as it appears.
// Offscreen there is no screen reader to send the event to, so the
// appearance itself is watched, which is what raises the event.
class AnnouncementLog : public QObject {
public:
  // The log has to be made after the form and before the key press under test. Qt removes an event
  // filter by itself when the filtering object goes, so the log may be destroyed before the form.
  explicit AnnouncementLog(QWidget& form1) : announcement_(form1.findChild<Announcement*>())
  {
    if (!announcement_)
      qFatal("no announcement");
    announcement_->installEventFilter(this);
  }

  QStringList heard;

protected:
  // Takes down the name as it reads at the moment of showing, since the same object is used again
  // with another text. A text changed while the announcement stays visible would not be logged:
  // two expected entries mean that it was shown twice. Returning false lets the event go on to the
  // announcement.
  bool eventFilter(QObject*, QEvent* event) override
  {
    if (event->type() == QEvent::Show)
      heard.append(Accessible(*announcement_).text(QAccessible::Name));
    return false;
  }

private:
  Announcement* announcement_;
};

// Keeps the order of the accessible tree, which is the order a screen reader steps through;
// treeForScreenReaders compares it position by position.
QList<QObject*> AccessibleChildren(QObject& object)
{
  QList<QObject*> children;
  QAccessibleInterface& parent = Accessible(object);
  for (int i = 0; i < parent.childCount(); ++i)
    children.append(parent.child(i)->object());
  return children;
}

} // namespace

// Without this the role could be neither a column of the test data nor fetched from it.
Q_DECLARE_METATYPE(QAccessible::Role)

class AccessibilityTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void namesAndRoles_data();
  void namesAndRoles();
  void captionsNameTheirFields();
  void gaugeReportsItsValue();
  void resultAnnounced_data();
  void resultAnnounced();
  void treeForScreenReaders();
  void pressActionCopies();
  void resultReadableByKeyboard();
  void informationPictures();
};

// Qt Test calls this before every row of data too, not just once per test function.
void AccessibilityTest::init() { ForgetSettings(); }

void AccessibilityTest::namesAndRoles_data()
{
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QAccessible::Role>("role");
  // The control's name serves as the row's tag as well, so a failure names the control. The object
  // names are plain ASCII, while the spoken names hold umlauts and need UTF-8.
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
  // "Image2" and "clip" are of the same class, TwipsPicture, and yet one has to report itself as a
  // gauge and the other as a button.
  row("Image2", "Füllstandsanzeige", QAccessible::ProgressBar);
  row("Image1", "Skizze des Tankquerschnitts", QAccessible::Graphic);
  // The text before any calculation; gaugeReportsItsValue expects the percentage in its place
  // afterwards.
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
  // The wording of the description is left open; it just must not be missing.
  QVERIFY(!accessible.text(QAccessible::Description).isEmpty());
  QCOMPARE(accessible.role(), role);
}

void AccessibilityTest::captionsNameTheirFields()
{
  const auto form = OpenForm1();
  QAccessibleInterface& field = Accessible(Child<QWidget>(*form, "D"));
  // The field's own name says "in Metern", the visible caption "[m]:". The relation ties the two
  // together, and a second label would make it ambiguous, hence exactly one.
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
  // The click returns while the needle still has its way to go. Nothing may be announced yet, or a
  // listener would hear intermediate values.
  QCOMPARE(announced.count(), 0);
  QTRY_VERIFY(Child<TwipsPicture>(*form, "clip").isVisible());

  QAccessibleInterface& gauge = Accessible(dial);
  // The text cuts 37.353 to 37,3, where rounding would give 37,4; the numeric value checked below
  // keeps its full precision.
  QCOMPARE(gauge.text(QAccessible::Value), QStringLiteral("37,3 % voll"));
  QAccessibleValueInterface* value = gauge.valueInterface();
  QVERIFY(value);
  // 7334.245 l out of the full π · 1² · 6.25 · 1000 = 19634.954 l are 37.353 %.
  QVERIFY(qAbs(value->currentValue().toDouble() - 37.353004) < 1e-5);
  QCOMPARE(value->maximumValue().toDouble(), 100.0);
  // Announced once, when the sweep ends.
  QCOMPARE(announced.count(), 1);
  QCOMPARE(announced.first().first().toString(), QStringLiteral("37,3 % voll"));
  QCOMPARE(Accessible(Child<QWidget>(*form, "lbl_MEM")).text(QAccessible::Name), QStringLiteral("37,3 % voll"));

  // A message resets the gauge, and its value with it.
  Child<QLineEdit>(*form, "h").setText(QStringLiteral("300"));
  // Has to exist before the click: the message box is modal, and the click returns only once it is
  // closed.
  MessageCatcher catcher;
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 1);
  // The interfaces fetched before the second click are read again here, so they must follow the
  // picture's present state and not hold a copy of the old one.
  QCOMPARE(gauge.text(QAccessible::Value), QStringLiteral("Füllstand"));
  QCOMPARE(value->currentValue().toDouble(), 0.0);
  // The reset is announced as well, the second signal after the one for 37,3 %.
  QCOMPARE(announced.count(), 2);
}

void AccessibilityTest::resultAnnounced_data()
{
  QTest::addColumn<QStringList>("inputs"); // h, D, L; then h for a second click during the sweep
  QTest::addColumn<QStringList>("heard");
  // The litres are heard at once, then again with the percentage when the sweep is over, which
  // makes two entries for one click.
  const QString litres = QStringLiteral("7334,24516613695 Liter");
  QTest::newRow("worked example") << QStringList{"80", "2", "6,25"}
                                  << QStringList{litres, litres + QStringLiteral(", 37,3 % voll")};
  // The height equals the diameter, 100 cm in 1 m, which is still allowed: π · 0.5² · 6 · 1000 =
  // 4712.389 l. One centimetre more, in the next row, brings the message and nothing is heard.
  QTest::newRow("full tank") << QStringList{"100", "1", "6"}
                             << QStringList{"4712,38898038469 Liter", "4712,38898038469 Liter, 100 % voll"};
  QTest::newRow("overfull") << QStringList{"101", "1", "6"} << QStringList{};
  // The message ends the sweep early; that end has no result to tell.
  QTest::newRow("overfull during a sweep") << QStringList{"80", "2", "6,25", "300"} << QStringList{litres};
}

// Space on "Inhalt berechnen" makes the result heard, and the focus stays.
void AccessibilityTest::resultAnnounced()
{
  QFETCH(QStringList, inputs);
  QFETCH(QStringList, heard);
  const auto form = OpenActiveForm1();
  SetInputs(*form, inputs.at(0), inputs.at(1), inputs.at(2));
  auto& button = Child<QPushButton>(*form, "cmd_start");
  button.setFocus(Qt::TabFocusReason);
  // Made only after the inputs are set, so it holds just what the key press brings about.
  AnnouncementLog log(*form);
  MessageCatcher catcher;
  QTest::keyClick(&button, Qt::Key_Space);
  // The second press follows directly, while the first sweep is still running; waiting here would
  // test another case.
  if (inputs.size() > 3) {
    Child<QLineEdit>(*form, "h").setText(inputs.at(3));
    QTest::keyClick(&button, Qt::Key_Space);
  }
  // Timer1 drives the sweep. The list is complete only when it has stopped, whether at the end of
  // its way or because a message cut it short.
  QTRY_VERIFY_WITH_TIMEOUT(!form->findChild<StepTimer*>(QStringLiteral("Timer1"))->IsEnabled(), 20000);
  QCOMPARE(log.heard, heard);
  // Waits, because the focus may come back from a closed message box only after further events.
  QTRY_COMPARE(QApplication::focusWidget(), &button);
  // What was said last can be read again, and is gone when a message came.
  auto* announcement = form->findChild<Announcement*>();
  QVERIFY(announcement);
  QCOMPARE(Accessible(*announcement).role(), QAccessible::Notification);
  // This check also guards the next lines: the row "overfull" expects an empty list, whose last()
  // must not be called.
  QCOMPARE(announcement->isVisible(), catcher.count == 0);
  if (announcement->isVisible())
    QCOMPARE(Accessible(*announcement).text(QAccessible::Name), heard.last());
}

// Windows are frames, the message box a modal alert, and a screen reader
// steps through the parts that mean something, not the lines and dots: the
// menu bar, the line naming the ends, and the layout's controls in a group.
void AccessibilityTest::treeForScreenReaders()
{
  const auto form = OpenForm1();
  QCOMPARE(Accessible(*form).role(), QAccessible::Window);
  QWidget& layout = LayoutOf(*form);
  QList<QObject*> top = AccessibleChildren(*form);
  // The announcement is a child of the form too, but its place among the others is no part of what
  // is compared here.
  top.removeIf([](QObject* part) { return qobject_cast<Announcement*>(part) != nullptr; });
  QCOMPARE(top, (QList<QObject*>{&Child<QWidget>(*form, "MenuBar"), &Child<QWidget>(*form, "lbl_Boden"), &layout}));
  QCOMPARE(Accessible(layout).role(), QAccessible::Grouping);
  QCOMPARE(Accessible(Child<QWidget>(*form, "lbl_Boden")).role(), QAccessible::StaticText);
  const QList<QObject*> parts = AccessibleChildren(layout);
  for (const char* decorative : {"SecZ", "ImgMitte", "Line1", "Line2"})
    QVERIFY2(!parts.contains(&Child<QWidget>(*form, decorative)), decorative);
  for (const char* meaningful : {"Image2", "lbl_MEM", "clip", "img_exit", "h", "cmd_start", "Label5"})
    QVERIFY2(parts.contains(&Child<QWidget>(*form, meaningful)), meaningful);
  for (QObject* part : parts) {
    // Going down by child and back up by parent and index has to meet at the same place; a screen
    // reader moves to the next or previous sibling by that index.
    QAccessibleInterface& accessible = Accessible(*part);
    QCOMPARE(accessible.parent()->object(), &layout);
    QCOMPARE(accessible.parent()->indexOfChild(&accessible), parts.indexOf(part));
  }

  QTest::mouseClick(&Child<QPushButton>(*form, "cmd_formel"), Qt::LeftButton);
  const QList<Form2*> formulas = OpenWindows<Form2>();
  QCOMPARE(formulas.size(), 1);
  Form2* formula = formulas.first();
  QCOMPARE(Accessible(*formula).role(), QAccessible::Window);
  formula->close();

  Child<QLineEdit>(*form, "h").setText(QStringLiteral("101"));
  MessageCatcher catcher;
  // The results are copied out of the callback and checked after the click. The box and its
  // interface are gone by then, and QCOMPARE, which leaves its function with a plain return,
  // cannot stand in a lambda that returns bool.
  QAccessible::Role boxRole = QAccessible::NoRole;
  bool boxModal = false;
  catcher.closeWhen = [&] {
    QAccessibleInterface& box = Accessible(*QApplication::activeModalWidget());
    boxRole = box.role();
    boxModal = box.state().modal;
    return true;
  };
  // 101 cm is over the diameter the form starts with, so this click opens the message box and the
  // callback above runs while it is active.
  form->cmd_start_Click();
  QCOMPARE(catcher.count, 1);
  QCOMPARE(boxRole, QAccessible::AlertMessage);
  QVERIFY(boxModal);
}

void AccessibilityTest::pressActionCopies()
{
  const auto form = OpenForm1();
  auto& clip = Child<TwipsPicture>(*form, "clip");
  // The inputs the form opens with are used as they are. Their 2356.194 l are half of the 4712.389
  // l of the full tank in resultAnnounced.
  form->cmd_start_Click();
  QTRY_VERIFY(clip.isVisible());
  QAccessibleActionInterface* actions = Accessible(clip).actionInterface();
  QVERIFY(actions);
  QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
  actions->doAction(QAccessibleActionInterface::pressAction());
  // The number alone is copied, without the "Liter" of the announcement, so that it can be pasted
  // into a calculation.
  QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("2356,19449019234"));
  QVERIFY(!clip.isVisible());
  // A sketch that does nothing when pressed must not offer a press. Having no action interface at
  // all and having one without that action are both accepted.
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
  // Keys go to the focus widget, and there is none until the window is active.
  QApplication::setActiveWindow(form.get());
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  form->cmd_start_Click();
  // The count rests on the tab order and on where the focus is after the calculation; a control
  // added in between changes it.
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
  const QList<Form2*> formulas = OpenWindows<Form2>();
  QCOMPARE(formulas.size(), 1);
  Form2* formula = formulas.first();
  QAccessibleInterface& picture = Accessible(Child<QWidget>(*formula, "Image1"));
  QCOMPARE(picture.text(QAccessible::Name), QStringLiteral("Formel für den Inhalt"));
  QVERIFY(picture.text(QAccessible::Description).contains(QStringLiteral("Arkuskosinus")));
  // A press through the accessible interface has to close the window as a click on the picture
  // would; that may take a turn of the event loop, hence the wait below.
  picture.actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  QTRY_VERIFY(!formula->isVisible());
}

// Form and widgets need a GUI application, which this macro from the fixture has to set up; the
// moc include after it is needed because the class with Q_OBJECT stands in a .cpp file.
PEGULON_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
