// SPDX-License-Identifier: GPL-3.0-or-later
// Where Pegulon's windows open: within the screen's free area at any scale,
// over the main window, and where they stood when last closed; the tank
// dialog as well.
#include "app/main_window.h"
#include "app/tank_choice.h"
#include "form_fixture.h"
#include "surface/placement.h"

#include <QAction>
#include <QDialog>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTableView>
#include <QTimer>

using namespace pegulon;
using namespace pegulon::test;

namespace {

QWidget* OpenedWindow(const char* name)
{
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String(name) && widget->isVisible())
      return widget;
  return nullptr;
}

// The menu's item, as the user chooses it.
QWidget* Open(Form1& form, const char* item, const char* window)
{
  auto* action = form.findChild<QAction*>(QString::fromLatin1(item));
  if (!action)
    return nullptr;
  action->trigger();
  QWidget* opened = OpenedWindow(window);
  if (opened && !QTest::qWaitForWindowExposed(opened))
    return nullptr;
  return opened;
}

// Within the free area, no more than 90 % of it: what is wrong, or nothing.
QString Misfit(const QWidget& window, const QRect& available)
{
  const QRect inner = window.geometry();
  if (available.contains(window.frameGeometry()) && inner.width() <= available.width() * 9 / 10 &&
      inner.height() <= available.height() * 9 / 10)
    return {};
  return QStringLiteral("%1 at %2,%3 %4×%5 on %6×%7")
      .arg(window.objectName())
      .arg(inner.x())
      .arg(inner.y())
      .arg(inner.width())
      .arg(inner.height())
      .arg(available.width())
      .arg(available.height());
}

// The tank dialog a new Tankbuch offers: checked where it opens, then saved.
class TankDialogWatch : public QObject {
public:
  TankDialogWatch()
  {
    connect(&poll_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || dialog->objectName() != QLatin1String("TankDialog"))
        return;
      ++seen;
      misfit = Misfit(*dialog, dialog->screen()->availableGeometry());
      if (auto* save = dialog->findChild<QPushButton*>(QStringLiteral("cmd_TankSpeichern")))
        save->click();
      else
        dialog->reject();
    });
    poll_.start(10);
  }
  int seen = 0;
  QString misfit;

private:
  QTimer poll_;
};

} // namespace

class WindowPlacementTest : public QObject {
  Q_OBJECT
private slots:
  void init()
  {
    ForgetSettings();
    qputenv("XDG_DATA_HOME", (ConfigFolder() + QStringLiteral("/../data")).toLocal8Bit());
    // The Tankbuch comes as the program's plugin, as in the installed program.
    QCoreApplication::addLibraryPath(QStringLiteral(PEGULON_MODULE_DIR));
  }

  void openingGeometry_data()
  {
    QTest::addColumn<QSize>("wanted");
    QTest::addColumn<QSize>("smallest");
    QTest::addColumn<QRect>("before"); // null: none remembered
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("expected");
    const QRect none;
    // A free area of 640 × 480 below a panel of 32 pixels.
    QTest::newRow("fits, over its owner")
        << QSize(300, 200) << QSize(100, 100) << none << QRect(100, 100, 200, 100) << QRect(50, 50, 300, 200);
    QTest::newRow("too large: 90 %, over the middle")
        << QSize(900, 720) << QSize(100, 100) << none << QRect(0, 32, 640, 480) << QRect(32, 56, 576, 432);
    QTest::newRow("owner at the edge: moved onto the screen")
        << QSize(300, 200) << QSize(100, 100) << none << QRect(500, 400, 100, 100) << QRect(340, 312, 300, 200);
    QTest::newRow("no owner: the middle of the screen")
        << QSize(300, 200) << QSize(100, 100) << none << none << QRect(170, 172, 300, 200);
    QTest::newRow("remembered, as it was") << QSize(300, 200) << QSize(100, 100) << QRect(10, 40, 620, 470)
                                           << QRect(100, 100, 200, 100) << QRect(10, 40, 620, 470);
    QTest::newRow("remembered on a larger screen")
        << QSize(300, 200) << QSize(100, 100) << QRect(1500, 900, 1000, 700) << none << QRect(0, 32, 640, 480);
    QTest::newRow("smaller than it can be: as small as it can")
        << QSize(300, 200) << QSize(400, 300) << QRect(0, 32, 50, 50) << none << QRect(0, 32, 400, 300);
  }
  void openingGeometry()
  {
    QFETCH(QSize, wanted);
    QFETCH(QSize, smallest);
    QFETCH(QRect, before);
    QFETCH(QRect, owner);
    QFETCH(QRect, expected);
    const QRect available(0, 32, 640, 480);
    QCOMPARE(OpeningGeometry(wanted, smallest, before.isNull() ? std::nullopt : std::optional<QRect>(before), available,
                             owner),
             expected);
  }

  // Every shape's formula and model window fits the free area at 90 %, at
  // scale 2 on 1280 × 1024 among others.
  void formulaAndModelFit_data()
  {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("ends");
    for (const char* form : {"liegend", "stehend"})
      for (const char* ends : {"flach", "kloepper", "korbbogen", "halbkugel", "ellipse"})
        QTest::addRow("%s, %s", form, ends) << form << ends;
    QTest::newRow("kugel") << "kugel"
                           << "flach";
    QTest::newRow("Herstellertabelle") << "Herstellertabelle"
                                       << "flach";
  }
  void formulaAndModelFit()
  {
    QFETCH(QString, form);
    QFETCH(QString, ends);
    {
      QSettings store(SettingsFile(), QSettings::IniFormat);
      store.setValue(QStringLiteral("Optionen/Form"), form);
      store.setValue(QStringLiteral("Optionen/Boden"), ends);
    }
    auto main = OpenForm1();
    if (form == QLatin1String("Herstellertabelle")) {
      const chart::MakerChart rows{.rows = {{.height = 0.0, .litres = 0.0}, {.height = 100.0, .litres = 1000.0}}};
      main->SetMakerChart(
          MakerChartChoice{.file = QStringLiteral("/tmp/t.csv"), .rows = MakerRowsText(rows), .chart = rows});
    }
    const QRect available = main->screen()->availableGeometry();
    for (const auto& [button, window] : {std::pair{"cmd_formel", "Form2"}, std::pair{"cmd_Bild", "Form3"}}) {
      auto* click = main->findChild<QPushButton*>(QString::fromLatin1(button));
      QVERIFY(click);
      click->click();
      QWidget* opened = OpenedWindow(window);
      QVERIFY2(opened && QTest::qWaitForWindowExposed(opened), window);
      const QString misfit = Misfit(*opened, available);
      QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
      opened->close();
    }
  }

  void windowsFitAndComeBack_data()
  {
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("window");
    QTest::newRow("Peiltabelle") << "Peiltabelle"
                                 << "ChartWindow";
    QTest::newRow("Tankbuch") << "Tankbuch"
                              << "TankbuchWindow";
  }
  // On whatever screen the test runs (1280 × 1024 at scale 2 among them):
  // wholly on its free area, no more than 90 % of it, over the main window;
  // moved and made smaller, it opens there again.
  void windowsFitAndComeBack()
  {
    QFETCH(QString, item);
    QFETCH(QString, window);
    auto form = OpenForm1();
    const QRect available = form->screen()->availableGeometry();
    const TankDialogWatch tankDialog; // a new Tankbuch offers a tank
    QWidget* opened = Open(*form, item.toLatin1().constData(), window.toLatin1().constData());
    QVERIFY(opened);
    if (window == QLatin1String("TankbuchWindow")) {
      QTRY_COMPARE(tankDialog.seen, 1);
      QVERIFY2(tankDialog.misfit.isEmpty(), qPrintable(tankDialog.misfit));
    }
    const QString misfit = Misfit(*opened, available);
    QVERIFY2(misfit.isEmpty(), qPrintable(misfit));
    if (window == QLatin1String("TankbuchWindow")) {
      // Five entries at least stay in view, beside the plot and the seasons.
      auto* table = opened->findChild<QTableView*>(QStringLiteral("tbl_Tankbuch"));
      QVERIFY(table);
      QTRY_VERIFY2(table->viewport()->height() >= 5 * table->verticalHeader()->defaultSectionSize(),
                   qPrintable(QString::number(table->viewport()->height())));
    }
    const QRect inner = opened->geometry();
    // Over the main window, as far as the screen lets it be.
    const QPoint offset = inner.center() - form->frameGeometry().center();
    const bool clamped = inner.left() == available.left() || inner.right() == available.right() ||
                         inner.top() == available.top() || inner.bottom() == available.bottom();
    QVERIFY2(clamped || offset.manhattanLength() <= 4,
             qPrintable(QStringLiteral("%1,%2").arg(offset.x()).arg(offset.y())));

    const QRect moved(available.left() + 5, available.top() + 7, opened->minimumSizeHint().width() + 3,
                      opened->minimumSizeHint().height() + 2);
    opened->setGeometry(moved);
    QPointer<QWidget> closing(opened);
    opened->close();
    QTRY_VERIFY(!closing);
    QWidget* again = Open(*form, item.toLatin1().constData(), window.toLatin1().constData());
    QVERIFY(again);
    QCOMPARE(again->geometry(), moved);
  }
};

PEGULON_TEST_MAIN(WindowPlacementTest)
#include "window_placement_test.moc"
