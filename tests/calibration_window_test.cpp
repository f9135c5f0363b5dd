// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch window's "Aus Lieferungen kalibrieren…": the dialog's table
// of deliveries, Übernehmen storing the fit, Ctrl+Z taking it back and
// Ctrl+Y storing it again, with the readings' litres in the store; and the
// reading after a delivery telling how well it matched.

#include "delivery_history.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"
#include "tankbuch_window/tankbuch_window.h"
#include "test_support.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <cmath>

using namespace pegulon;

class CalibrationWindowTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir folder_;
  QString Path() const { return folder_.filePath(QStringLiteral("tankbuch.sqlite")); }

  // The tank entered as 2 m × 6,25 m that is 2,04 m across, with five deliveries.
  void MakeStore()
  {
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    QVERIFY(opened.book);
    QVERIFY(opened.book->SaveTank(test::CellarTankAsEntered()).saved);
    test::EntryInputs made = test::InputsOf(test::MakeHistory(TankRecord{}, test::CellarTankHistory(), NowUtc()));
    // The last reading is left for the window to enter.
    last_ = made.readings.back();
    made.readings.pop_back();
    QVERIFY(
        opened.book->AddEntries(opened.book->FindTank("").value->id, made.readings, made.deliveries, NowUtc()).saved);
  }

  std::vector<double> StoredLitres()
  {
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    const TankLog log = *opened.book->Load(opened.book->FindTank("").value->id).value;
    std::vector<double> litres;
    for (const DerivedReading& reading : DeriveLog(log, {.now = NowUtc(), .energyKwhPerLitre = {}}).readings)
      litres.push_back(reading.litres.value_or(-1.0));
    return litres;
  }

  ReadingInput last_;

private slots:
  void dialogAppliesAndUndoTakesBack()
  {
    MakeStore();
    TankbuchWindow window(nullptr, [] { return FieldsTank{}; });
    QVERIFY(!window.Open(Path().toStdString()));
    window.show();

    // The reading that completes the last delivery's pair, entered in the window.
    window.findChild<QLineEdit*>(QStringLiteral("txt_Fuellhoehe"))
        ->setText(QString::number(last_.heightCm, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
    window.findChild<QLineEdit*>(QStringLiteral("txt_Zeit"))
        ->setText(QString::fromStdString(LocalDateTimeText(last_.timeUtc)));
    window.findChild<QPushButton*>(QStringLiteral("cmd_Peilung"))->click();
    auto* matched = window.findChild<QLabel*>(QStringLiteral("lbl_Lieferungsprobe"));
    QVERIFY(matched);
    QTRY_VERIFY(matched->isVisible());
    QVERIFY2(matched->text().contains(
                 QRegularExpression(QStringLiteral("^Lieferung vom \\d\\d\\.\\d\\d\\.: [\\d\\x{202F}]+ l geliefert, "
                                                   "gemessen [\\d\\x{202F}]+ l \\(-\\d,\\d %\\)$"))),
             qPrintable(matched->text()));
    const std::vector<double> entered = StoredLitres();

    int rows = 0;
    bool offered = false;
    QString spoken;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != QLatin1String("CalibrationDialog"))
        return;
      auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("tbl_Lieferungen"));
      rows = table ? table->rowCount() : -1;
      spoken = table ? table->accessibleName() : QString();
      auto* apply = dialog->findChild<QPushButton*>(QStringLiteral("cmd_Uebernehmen"));
      offered = apply && apply->isEnabled();
      if (apply)
        apply->click();
      else
        dialog->reject();
    });
    window.findChild<QAction*>(QStringLiteral("TankKalibrieren"))->trigger();
    QCOMPARE(rows, 5);
    QVERIFY(!spoken.isEmpty());
    QVERIFY(offered);
    const std::vector<double> calibrated = StoredLitres();
    QCOMPARE(calibrated.size(), entered.size());
    for (std::size_t i = 0; i < calibrated.size(); ++i)
      QVERIFY(calibrated[i] > entered[i]); // the tank is larger than entered: every reading holds more
    QVERIFY(window.findChild<QLabel*>(QStringLiteral("lbl_Tank"))->text().contains(QStringLiteral("D = 2,0")));

    // From the table: in a field, Ctrl+Z undoes the field's typing.
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* table = window.findChild<QWidget*>(QStringLiteral("tbl_Tankbuch"));
    table->setFocus();
    QTest::keyClick(table, Qt::Key_Z, Qt::ControlModifier);
    QTRY_COMPARE(StoredLitres(), entered);
    QTest::keyClick(table, Qt::Key_Y, Qt::ControlModifier);
    QTRY_COMPARE(StoredLitres(), calibrated);
  }
};

PEGULON_TEST_MAIN(CalibrationWindowTest)
#include "calibration_window_test.moc"
