// SPDX-License-Identifier: GPL-3.0-or-later
// The Tankbuch window on real SQLite files in a temporary folder: the table
// and the forecast sentence, entries added, edited, deleted and undone, the
// plot's pixels, the CSV import's refusals, and entries another connection
// or process adds while the window is open.

#include "app/main_window.h"
#include "app/tank_choice.h"
#include "calc/tank_shape.h"
#include "surface/light_palette.h"
#include "surface/program_look.h"
#include "tankbuch/book_commands.h"
#include "tankbuch/derived_entries.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"
#include "tankbuch_window/content_plot.h"
#include "tankbuch_window/entry_table_model.h"
#include "tankbuch_window/number_cells.h"
#include "tankbuch_window/shown_log.h"
#include "tankbuch_window/tankbuch_window.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QCategoryAxis>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLegendMarker>
#include <QLineEdit>
#include <QLineSeries>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <functional>

using namespace pegulon;

namespace {

constexpr TankShape Tank2x625{.diameter = 2.0, .length = 6.25, .ends = FlatEnds};
constexpr std::int64_t Day = 86400;

double Litres(double cm) { return TankContent(cm, Tank2x625).litres; }

// Answers every message box the window opens, as the user would, and keeps
// what it said and what it was titled.
class MessageAnswerer : public QObject {
public:
  explicit MessageAnswerer(QString answer = {}) : answer_(std::move(answer))
  {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* dialog = qobject_cast<QDialog*>(modal);
          dialog && rejectTankDialog && dialog->objectName() == QLatin1String("TankDialog")) {
        ++tankDialogs;
        dialog->reject();
        return;
      }
      auto* box = qobject_cast<QMessageBox*>(modal);
      if (!box)
        return;
      texts.append(box->text());
      titles.append(box->windowTitle());
      QAbstractButton* chosen = nullptr;
      for (QAbstractButton* button : box->buttons())
        if (answer_.isEmpty() || button->text() == answer_)
          chosen = chosen ? chosen : button;
      if (chosen)
        chosen->click();
      else
        box->reject();
    });
    timer_.start();
  }
  QStringList texts;
  QStringList titles;
  bool rejectTankDialog = false; // "Abbrechen" in a tank's dialog
  int tankDialogs = 0;

private:
  QString answer_;
  QTimer timer_;
};

// Fills in the next tank dialog once it is open, as the user would.
class TankDialogAnswer : public QObject {
public:
  explicit TankDialogAnswer(std::function<void(QDialog&)> answer) : answer_(std::move(answer))
  {
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog || seen || dialog->objectName() != QLatin1String("TankDialog"))
        return;
      seen = true;
      QTimer::singleShot(0, dialog, [this, dialog] { answer_(*dialog); });
    });
    timer_.start(10);
  }
  bool seen = false;

private:
  std::function<void(QDialog&)> answer_;
  QTimer timer_;
};

template <class Control> Control& In(QWidget& window, const char* name)
{
  auto* control = window.findChild<Control*>(QString::fromLatin1(name));
  if (!control)
    qFatal("no %s", name);
  return *control;
}

void Choose(QWidget& window, const char* action) { In<QAction>(window, action).trigger(); }

} // namespace

class TankbuchWindowTest : public QObject {
  Q_OBJECT

private:
  QTemporaryDir* folder_ = nullptr;
  QString Path() const { return folder_->filePath(QStringLiteral("tankbuch.sqlite")); }

  // A store with the 2 m × 6,25 m tank and readings of these heights, the
  // first days[0] days ago and so on.
  std::int64_t MakeStore(const std::vector<std::pair<int, double>>& readings)
  {
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    if (!opened.book)
      qFatal("%s", opened.error.c_str());
    // Even use, so that the forecast is the straight line worked out here by hand.
    opened.book->SaveTank({.name = "Keller",
                           .shape = Tank2x625,
                           .reserveLitres = std::nullopt,
                           .energyKwhPerLitre = std::nullopt,
                           .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14}});
    const std::int64_t tankId = opened.book->FindTank("").value->id;
    const std::int64_t now = NowUtc();
    for (const auto& [days, cm] : readings)
      if (!opened.book
               ->AddReading(tankId, {.timeUtc = now - days * Day, .heightCm = cm, .fromTop = false, .note = {}}, now)
               .saved)
        qFatal("reading not stored");
    return tankId;
  }

  std::unique_ptr<TankbuchWindow> OpenWindow()
  {
    auto window =
        std::make_unique<TankbuchWindow>(nullptr, [] { return FieldsTank{.shape = Tank2x625, .chart = std::nullopt}; });
    if (const std::optional<QString> problem = window->Open(Path().toStdString()))
      qFatal("%s", qPrintable(*problem));
    window->show();
    return window;
  }

  // Whether a pixel of about that colour lies within reach of a point.
  static bool Near(const QImage& image, QPointF at, const QColor& colour, int reach)
  {
    const double ratio = image.devicePixelRatio();
    for (int dx = -reach; dx <= reach; ++dx)
      for (int dy = -reach; dy <= reach; ++dy) {
        const QPoint p((at.x() + dx) * ratio, (at.y() + dy) * ratio);
        if (!image.rect().contains(p))
          continue;
        const QColor seen = image.pixelColor(p);
        if (std::abs(seen.red() - colour.red()) < 40 && std::abs(seen.green() - colour.green()) < 40 &&
            std::abs(seen.blue() - colour.blue()) < 40)
          return true;
      }
    return false;
  }

  static QTableView& Table(QWidget& window) { return *window.findChild<QTableView*>(QStringLiteral("tbl_Tankbuch")); }
  static int Rows(QWidget& window) { return Table(window).model()->rowCount(); }
  static QString Cell(QWidget& window, int row, int column)
  {
    return Table(window).model()->index(row, column).data().toString();
  }
  static void Click(QWidget& window, const char* name)
  {
    auto* button = window.findChild<QPushButton*>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
  }
  static QLineEdit& Field(QWidget& window, const char* name)
  {
    auto* field = window.findChild<QLineEdit*>(QString::fromLatin1(name));
    if (!field)
      qFatal("no field %s", name);
    return *field;
  }
  static void EnterReading(QWidget& window, const QString& height)
  {
    Field(window, "txt_Fuellhoehe").setText(height);
    Click(window, "cmd_Peilung");
  }
  std::vector<ReadingEntry> StoredReadings()
  {
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    return opened.book->Load(opened.book->FindTank("").value->id).value->readings;
  }

private slots:
  void init()
  {
    folder_ = new QTemporaryDir;
    QVERIFY(folder_->isValid());
    qputenv("XDG_DATA_HOME", folder_->filePath(QStringLiteral("data")).toLocal8Bit());
  }
  void cleanup()
  {
    delete folder_;
    folder_ = nullptr;
  }

  // 80, 74 and 69 cm ten days apart: the content falls by the difference of
  // the first and the last over twenty days, from the last reading on.
  void tableAndSentenceOfSmallLog()
  {
    MakeStore({{21, 80.0}, {11, 74.0}, {1, 69.0}});
    auto window = OpenWindow();
    QCOMPARE(Rows(*window), 3);
    QCOMPARE(Cell(*window, 0, EntryTableModel::Height), QStringLiteral("80"));
    // Litres with their thousands apart, as everywhere in the window.
    QCOMPARE(Cell(*window, 0, EntryTableModel::Litres), QStringLiteral("7\u202F334,2"));
    QCOMPARE(Cell(*window, 1, EntryTableModel::Consumption),
             QString::fromStdString(RoundedText(Litres(80) - Litres(74), 1)));
    QCOMPARE(Cell(*window, 2, EntryTableModel::Kind), QStringLiteral("Peilung"));

    const double perDay = (Litres(80) - Litres(69)) / 20.0;
    const double full = TankFullContent(Tank2x625).value();
    const double reserve = 0.1 * full;
    const double daysLeft = (Litres(69) - reserve) / perDay - 1.0;
    const std::int64_t reserveTime = NowUtc() + static_cast<std::int64_t>(std::llround(daysLeft * Day));
    // Ordered so that it comes on the day the reserve is reached.
    const double order = std::floor((0.95 * full - reserve) / 100.0) * 100.0;
    auto* sentence = window->findChild<QLabel*>(QStringLiteral("lbl_Prognose"));
    QVERIFY(sentence);
    // The date, its 80 % range, the order.
    const QString start = QStringLiteral("Der Vorrat reicht bis etwa %1, zu 80 % zwischen ")
                              .arg(QString::fromStdString(LocalLongDateText(reserveTime)));
    const QString end = QStringLiteral("; bestellen Sie bis etwa %1 rund %2 l.")
                            .arg(QString::fromStdString(LocalLongDateText(reserveTime - 14 * Day)),
                                 QString::fromStdString(GroupedText(order)));
    QVERIFY2(sentence->text().startsWith(start) && sentence->text().endsWith(end), qPrintable(sentence->text()));
    // The season (or two, across 1 July) holds what was used.
    auto* seasons = window->findChild<QTableWidget*>(QStringLiteral("tbl_Heizperioden"));
    QVERIFY(seasons && seasons->rowCount() >= 1);
    double used = 0.0;
    for (int row = 0; row < seasons->rowCount(); ++row)
      used += QLocale(QLocale::German).toDouble(seasons->item(row, 3)->text().remove(QChar(0x202F)));
    QVERIFY2(std::fabs(used - (Litres(80) - Litres(69))) <= 1.0, qPrintable(QString::number(used)));
    QVERIFY(sentence->focusPolicy() & Qt::TabFocus); // a screen reader reaches it by Tab
    // The order date ahead as an upright line over the plot, and nowhere a few days off.
    auto* plot = window->findChild<ContentPlot*>(QStringLiteral("chv_Verlauf"));
    plot->resize(600, 300);
    QApplication::processEvents();
    const QImage image = plot->grab().toImage();
    QVERIFY(Near(image, plot->PixelOf(reserveTime - 14 * Day, full / 2), ContentPlot::OrderColour, 3));
    QVERIFY(!Near(image, plot->PixelOf(reserveTime - 20 * Day, full / 2), ContentPlot::OrderColour, 3));
    auto* heading = window->findChild<QLabel*>(QStringLiteral("lbl_Tank"));
    QVERIFY(heading->text().contains(QStringLiteral("D = 2 m, L = 6,25 m")));

    // "Jetzt": the last reading carried a day forward, and what that rests on.
    const double today = Litres(69) - perDay;
    const double percent = today / full * 100.0;
    // With the forecast's 80 % range in days from today.
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    const Forecast forecast = LoadDerived(*opened.book, "", NowUtc()).value->derived.forecast;
    const int earliest = CalendarDaysBetween(NowUtc(), forecast.earliestTime);
    const int latest = CalendarDaysBetween(NowUtc(), forecast.latestTime);
    QVERIFY(earliest < forecast.daysLeft && forecast.daysLeft < latest);
    QCOMPARE(In<QLabel>(*window, "lbl_Jetzt").text(),
             QStringLiteral("Jetzt etwa %1 l (%2 %) · noch %3 Tage, zwischen %4 und %5")
                 .arg(QString::fromStdString(GroupedText(today)), QString::fromStdString(RoundedText(percent, 0)))
                 .arg(std::lround(daysLeft))
                 .arg(earliest)
                 .arg(latest));
    const std::int64_t last = StoredReadings().back().reading.timeUtc;
    QCOMPARE(In<QLabel>(*window, "lbl_JetztHerkunft").text(),
             QStringLiteral("Letzte Peilung %1, %2: %3 l (%4 %) · %5 l am Tag · gleichmäßiger Verbrauch · Prognose "
                            "aus 3 Peilungen der letzten 365 Tage")
                 .arg(QString::fromStdString(LocalLongDateText(last)),
                      QString::fromStdString(LocalDateTimeText(last).substr(11)),
                      QString::fromStdString(GroupedText(Litres(69))),
                      QString::fromStdString(RoundedText(Litres(69) / full * 100.0, 0)),
                      QString::fromStdString(RoundedText(perDay, 0))));
    QCOMPARE(In<QProgressBar>(*window, "bar_Fuellung").value(), static_cast<int>(std::lround(percent)));
    QVERIFY(In<QLabel>(*window, "lbl_Jetzt").focusPolicy() & Qt::TabFocus);
  }

  // The table opens on the newest entry, and an entry made, back-dated
  // among older ones, stays in view.
  void newestEntryInView()
  {
    std::vector<std::pair<int, double>> readings;
    for (int day = 120; day >= 1; --day)
      readings.emplace_back(day, 60.0 + day * 0.5);
    MakeStore(readings);
    auto window = OpenWindow();
    window->resize(900, 720);
    QTableView& table = Table(*window);
    const auto inView = [&table](int row) {
      return table.viewport()->rect().intersects(table.visualRect(table.model()->index(row, 0)));
    };
    QTRY_VERIFY(inView(Rows(*window) - 1));
    QVERIFY(!inView(0));
    // A sensor's reading comes in: the view on the newest follows it, whole.
    {
      OpenOutcome sensor = Tankbuch::Open(Path().toStdString(), Tankbuch::Use::OneChange);
      QVERIFY(sensor.book
                  ->AddReading(sensor.book->FindTank("").value->id,
                               {.timeUtc = NowUtc() - 60, .heightCm = 60.0, .fromTop = false, .note = "Sensor"},
                               NowUtc())
                  .saved);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Rows(*window), 121, 5000);
    QTRY_VERIFY(table.viewport()->rect().contains(table.visualRect(table.model()->index(120, 0))));
    Field(*window, "txt_Zeit").setText(QString::fromStdString(LocalDateTimeText(NowUtc() - 100 * Day - 3600)));
    EnterReading(*window, QStringLiteral("110,2"));
    QTRY_COMPARE(Rows(*window), 122);
    int made = -1;
    for (int row = 0; row < Rows(*window); ++row)
      if (Cell(*window, row, EntryTableModel::Height) == QStringLiteral("110,2"))
        made = row;
    QVERIFY(made > 0 && made < 40);
    QTRY_VERIFY(inView(made));
  }

  // A long log opens on its newest entry in the first frame, which holds
  // its newest rows only, the rest coming in above once it is drawn; the
  // deliveries further back than the newest pages are placed only once a
  // row before them is looked at: scrolled to the top, every row is the
  // entry of the book at that place, with the consumption worked out from all.
  void longLogPlacesOlderDeliveries()
  {
    constexpr int Readings = 30000, Every = 3000;
    // The oldest reading of those shown first, a delivery at its time,
    // which comes before it, and one a second later, which comes after.
    constexpr int FirstShown = Readings - static_cast<int>(ShownLog::NewestFirst);
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    QVERIFY(opened.book);
    const Saved tank = opened.book->SaveTank({.name = "Keller",
                                              .shape = Tank2x625,
                                              .reserveLitres = std::nullopt,
                                              .energyKwhPerLitre = std::nullopt,
                                              .forecast = {}});
    QVERIFY(tank.saved);
    QVERIFY(opened.book
                ->SaveTank({.name = "Garten",
                            .shape = Tank2x625,
                            .reserveLitres = std::nullopt,
                            .energyKwhPerLitre = std::nullopt,
                            .forecast = {}})
                .saved);
    const std::int64_t now = NowUtc();
    const std::int64_t start = now - std::int64_t{Readings} * 3600;
    std::vector<ReadingInput> readings;
    std::vector<DeliveryInput> deliveries;
    for (int i = 0; i < Readings; ++i) {
      const std::int64_t time = start + std::int64_t{i} * 3600;
      if (i % Every == 0 && i > 0)
        deliveries.push_back({.timeUtc = time - 60, .litres = 9000.0, .pricePer100Litres = 98.0, .note = {}});
      if (i == FirstShown) {
        deliveries.push_back({.timeUtc = time, .litres = 10.0, .pricePer100Litres = std::nullopt, .note = {}});
        deliveries.push_back({.timeUtc = time + 1, .litres = 10.0, .pricePer100Litres = std::nullopt, .note = {}});
      }
      readings.push_back(
          {.timeUtc = time, .heightCm = 190.0 - 100.0 * (i % Every) / Every, .fromTop = false, .note = {}});
    }
    QVERIFY(opened.book->AddEntries(tank.id, readings, deliveries, now).saved);
    const TankLog log = *opened.book->Load(tank.id).value;
    opened.book.reset();
    // The rows as the book gives them: a delivery before the readings after its time.
    std::vector<QString> kinds, consumptions;
    ReadingDeriver deriver(log);
    auto delivery = log.deliveries.begin();
    for (const ReadingEntry& entry : log.readings) {
      for (; delivery != log.deliveries.end() && delivery->delivery.timeUtc <= entry.reading.timeUtc; ++delivery) {
        deriver.Delivery(delivery->delivery);
        kinds.push_back(QStringLiteral("Lieferung"));
        consumptions.push_back({});
      }
      const DerivedReading derived = deriver.Reading(entry);
      kinds.push_back(QStringLiteral("Peilung"));
      consumptions.push_back(derived.missingDelivery ? QStringLiteral("Lieferung fehlt?")
                                                     : NumberCell(derived.consumption, 1));
    }
    QCOMPARE(kinds.size(), std::size_t{Readings + Readings / Every - 1 + 2});

    auto window = OpenWindow();
    QTableView& table = Table(*window);
    const auto inView = [&table](int row) {
      return table.viewport()->rect().intersects(table.visualRect(table.model()->index(row, 0)));
    };
    const QString newest = QString::fromStdString(LocalDateTimeText(readings.back().timeUtc));
    // Before any event, the first frame: the newest rows, from the oldest
    // of them on, as they stand at the end of the whole log.
    const int firstRows = Rows(*window);
    QVERIFY(firstRows < static_cast<int>(kinds.size()));
    QCOMPARE(Cell(*window, 0, EntryTableModel::Time),
             QString::fromStdString(LocalDateTimeText(readings[FirstShown].timeUtc)));
    QCOMPARE(Cell(*window, 1, EntryTableModel::Kind), QStringLiteral("Lieferung"));
    for (int row = 0; row < firstRows; ++row) {
      const std::size_t whole = kinds.size() - static_cast<std::size_t>(firstRows - row);
      QCOMPARE(Cell(*window, row, EntryTableModel::Kind), kinds[whole]);
      QCOMPARE(Cell(*window, row, EntryTableModel::Consumption), consumptions[whole]);
    }
    QVERIFY(inView(firstRows - 1));
    QCOMPARE(Cell(*window, firstRows - 1, EntryTableModel::Time), newest);
    // Once drawn, the older rows come in above, and the view stays on the newest.
    QTRY_COMPARE(Rows(*window), static_cast<int>(kinds.size()));
    QVERIFY(inView(Rows(*window) - 1));
    QVERIFY(!inView(Rows(*window) - 300));
    QCOMPARE(Cell(*window, Rows(*window) - 1, EntryTableModel::Time), newest);
    table.scrollToTop();
    QVERIFY(inView(0));
    QCOMPARE(Cell(*window, 0, EntryTableModel::Time),
             QString::fromStdString(LocalDateTimeText(readings.front().timeUtc)));
    for (int row = 0; row < Rows(*window); ++row) {
      QCOMPARE(Cell(*window, row, EntryTableModel::Kind), kinds[static_cast<std::size_t>(row)]);
      QCOMPARE(Cell(*window, row, EntryTableModel::Consumption), consumptions[static_cast<std::size_t>(row)]);
    }
    // An entry far back stays the current one when the book changes.
    table.setCurrentIndex(table.model()->index(Every + 10, EntryTableModel::Kind));
    {
      OpenOutcome other = Tankbuch::Open(Path().toStdString(), Tankbuch::Use::OneChange);
      QVERIFY(other.book
                  ->AddDelivery(tank.id,
                                {.timeUtc = readings[100].timeUtc + 60,
                                 .litres = 50.0,
                                 .pricePer100Litres = std::nullopt,
                                 .note = {}},
                                NowUtc())
                  .saved);
    }
    QTRY_COMPARE_WITH_TIMEOUT(Rows(*window), static_cast<int>(kinds.size()) + 1, 5000);
    QCOMPARE(table.currentIndex().row(), Every + 11);
    QCOMPARE(Cell(*window, 101, EntryTableModel::Kind), QStringLiteral("Lieferung"));
    // Chosen again after another tank, in the window drawn long since, the
    // long log again opens on its newest rows and soon holds all.
    QComboBox& picker = In<QComboBox>(*window, "cmb_Tank");
    QCOMPARE(picker.count(), 2);
    picker.setCurrentIndex(1);
    emit picker.activated(1);
    QCOMPARE(Rows(*window), 0);
    picker.setCurrentIndex(0);
    emit picker.activated(0);
    QVERIFY(Rows(*window) < static_cast<int>(kinds.size()) + 1);
    QCOMPARE(Cell(*window, Rows(*window) - 1, EntryTableModel::Time), newest);
    QTRY_COMPARE(Rows(*window), static_cast<int>(kinds.size()) + 1);
    QTRY_VERIFY(inView(Rows(*window) - 1));
  }

  // A rise with no delivery is asked about in the table, not counted as use.
  void riseWithoutDeliveryMarked()
  {
    MakeStore({{21, 60.0}, {11, 120.0}, {1, 110.0}});
    auto window = OpenWindow();
    QCOMPARE(Cell(*window, 1, EntryTableModel::Consumption), QStringLiteral("Lieferung fehlt?"));
    QCOMPARE(Cell(*window, 2, EntryTableModel::Consumption),
             QString::fromStdString(GroupedText(Litres(120) - Litres(110), 1)));
  }

  void tooFewReadingsSaySo()
  {
    MakeStore({{1, 80.0}});
    auto window = OpenWindow();
    QVERIFY(window->findChild<QLabel*>(QStringLiteral("lbl_Prognose"))->text().contains(QStringLiteral("Peilung")));
  }

  // Without readings, the time axis stands around today, not at 1970.
  void emptyPlotAroundToday()
  {
    MakeStore({});
    auto window = OpenWindow();
    auto* plot = window->findChild<ContentPlot*>(QStringLiteral("chv_Verlauf"));
    QVERIFY(plot);
    const QList<QAbstractAxis*> axes = plot->chart()->axes(Qt::Horizontal);
    QCOMPARE(axes.size(), 1);
    auto* time = qobject_cast<QCategoryAxis*>(axes.first());
    QVERIFY(time);
    const double now = static_cast<double>(NowUtc()) * 1000.0;
    QVERIFY2(time->min() < now && now < time->max(), qPrintable(QString::number(time->min())));
  }

  // Marks where people count: months, quarters or years by the span, round litres grouped.
  void axisMarks_data()
  {
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("most");
    QTest::addColumn<QStringList>("labels");
    QTest::newRow("three months") << QDate(2026, 11, 15) << QDate(2027, 2, 26) << 8
                                  << QStringList{"Dez 2026", "Jan 2027", "Feb 2027"};
    QTest::newRow("two years in quarters")
        << QDate(2026, 1, 10) << QDate(2028, 3, 1) << 10
        << QStringList{"Apr 2026", "Jul 2026", "Okt 2026", "Jan 2027", "Apr 2027", "Jul 2027", "Okt 2027", "Jan 2028"};
    QTest::newRow("two years, narrow") << QDate(2026, 1, 10) << QDate(2028, 3, 1) << 6 << QStringList{"2027", "2028"};
    QTest::newRow("a few days") << QDate(2027, 1, 1) << QDate(2027, 1, 4) << 5
                                << QStringList{"01.01.", "02.01.", "03.01.", "04.01."};
    QTest::newRow("a few weeks") << QDate(2027, 1, 3) << QDate(2027, 2, 20) << 5
                                 << QStringList{"15.01.27", "01.02.27", "15.02.27"};
  }
  void axisMarks()
  {
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, most);
    QFETCH(QStringList, labels);
    const auto at = [](QDate day) { return QDateTime(day, QTime(0, 0)).toSecsSinceEpoch(); };
    QStringList seen;
    for (const AxisMark& mark : TimeMarks({.first = at(from), .last = at(to)}, most)) {
      seen << mark.label;
      QCOMPARE(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(mark.value)).time(), QTime(0, 0));
    }
    QCOMPARE(seen, labels);
  }
  void litreMarks()
  {
    QStringList seen;
    for (const AxisMark& mark : LitreMarks(19635.0, 5))
      seen << mark.label;
    QCOMPARE(seen, (QStringList{"0 l", "5\u202F000 l", "10\u202F000 l", "15\u202F000 l", "20\u202F000 l"}));
    seen.clear();
    for (const AxisMark& mark : LitreMarks(7002.4, 4))
      seen << mark.label;
    QCOMPARE(seen, (QStringList{"0 l", "2\u202F000 l", "4\u202F000 l", "6\u202F000 l", "8\u202F000 l"}));
  }

  // The span chosen is shown and remembered for the next opening.
  void plotSpanRemembered()
  {
    MakeStore({{400, 150.0}, {200, 120.0}, {1, 100.0}});
    auto window = OpenWindow();
    auto& span = In<QComboBox>(*window, "cmb_Zeitraum");
    auto* time = qobject_cast<QCategoryAxis*>(
        window->findChild<ContentPlot*>(QStringLiteral("chv_Verlauf"))->chart()->axes(Qt::Horizontal).first());
    QVERIFY(time);
    QCOMPARE(span.currentText(), QStringLiteral("alles mit Prognose"));
    const double day = 1000.0 * Day;
    QVERIFY(time->min() <= 1000.0 * (NowUtc() - 400 * Day));
    span.setCurrentIndex(span.findText(QStringLiteral("das letzte Jahr")));
    const double yearAgo = QDateTime(QDate::currentDate().addYears(-1), QTime(0, 0)).toMSecsSinceEpoch();
    QCOMPARE(time->min(), yearAgo);
    QVERIFY(std::fabs(time->max() - 1000.0 * NowUtc()) < day);
    window.reset();
    window = OpenWindow();
    QCOMPARE(In<QComboBox>(*window, "cmb_Zeitraum").currentText(), QStringLiteral("das letzte Jahr"));
    time = qobject_cast<QCategoryAxis*>(
        window->findChild<ContentPlot*>(QStringLiteral("chv_Verlauf"))->chart()->axes(Qt::Horizontal).first());
    QCOMPARE(time->min(), yearAgo);
    // The season: 1 July to 1 July around today.
    In<QComboBox>(*window, "cmb_Zeitraum").setCurrentIndex(1);
    const QDate today = QDate::currentDate();
    const int firstYear = today.month() >= 7 ? today.year() : today.year() - 1;
    QCOMPARE(time->min(), double(QDateTime(QDate(firstYear, 7, 1), QTime(0, 0)).toMSecsSinceEpoch()));
    QCOMPARE(time->max(), double(QDateTime(QDate(firstYear + 1, 7, 1), QTime(0, 0)).toMSecsSinceEpoch()));
    // The other tests see everything again.
    In<QComboBox>(*window, "cmb_Zeitraum").setCurrentIndex(2);
  }

  // An entry deleted and brought back gets a new id in the store: the
  // changes made to it before must still be undone on that entry.
  void addEditDeleteUndo()
  {
    MakeStore({});
    auto window = OpenWindow();
    QCOMPARE(Rows(*window), 0);
    EnterReading(*window, QStringLiteral("75"));
    QVERIFY(Field(*window, "txt_Fuellhoehe").text().isEmpty()); // the next dip starts afresh
    QTRY_COMPARE(Rows(*window), 1);
    QCOMPARE(StoredReadings().at(0).reading.heightCm, 75.0);

    QVERIFY(Table(*window).model()->setData(Table(*window).model()->index(0, EntryTableModel::Height),
                                            QStringLiteral("70,5"), Qt::EditRole));
    QTRY_COMPARE(Cell(*window, 0, EntryTableModel::Height), QStringLiteral("70,5"));
    QCOMPARE(StoredReadings().at(0).reading.heightCm, 70.5);

    Table(*window).selectRow(0);
    Click(*window, "cmd_Loeschen");
    QTRY_COMPARE(Rows(*window), 0);
    QVERIFY(StoredReadings().empty());

    // Meanwhile a sensor stores a reading of its own, which takes the
    // freed id; the deleted reading comes back under another.
    {
      OpenOutcome sensor = Tankbuch::Open(Path().toStdString());
      QVERIFY(sensor.book
                  ->AddReading(sensor.book->FindTank("").value->id,
                               {.timeUtc = NowUtc() - Day, .heightCm = 66.0, .fromTop = false, .note = {}}, NowUtc())
                  .saved);
    }
    const auto heights = [this] {
      std::vector<double> cm;
      for (const ReadingEntry& entry : StoredReadings())
        cm.push_back(entry.reading.heightCm);
      return cm;
    };

    Click(*window, "cmd_Rueckgaengig"); // the deletion
    QTRY_COMPARE(Rows(*window), 2);
    QCOMPARE(heights(), (std::vector<double>{66.0, 70.5}));
    Click(*window, "cmd_Rueckgaengig"); // the edit, on the entry brought back
    QTRY_COMPARE(Cell(*window, 1, EntryTableModel::Height), QStringLiteral("75"));
    QCOMPARE(heights(), (std::vector<double>{66.0, 75.0}));
    Click(*window, "cmd_Rueckgaengig"); // the reading itself
    QTRY_COMPARE(Rows(*window), 1);
    QCOMPARE(heights(), (std::vector<double>{66.0}));
    Click(*window, "cmd_Wiederholen");
    Click(*window, "cmd_Wiederholen");
    QTRY_COMPARE(Cell(*window, 1, EntryTableModel::Height), QStringLiteral("70,5"));
    QCOMPARE(heights(), (std::vector<double>{66.0, 70.5}));

    window->findChild<QLineEdit*>(QStringLiteral("txt_Lieferung"))->setText(QStringLiteral("3000"));
    window->findChild<QLineEdit*>(QStringLiteral("txt_Preis"))->setText(QStringLiteral("95,5"));
    window->findChild<QLineEdit*>(QStringLiteral("txt_Zeit"))
        ->setText(QString::fromStdString(LocalDateTimeText(NowUtc() - 2 * Day)));
    Click(*window, "cmd_Lieferung");
    QTRY_COMPARE(Rows(*window), 3);
    QCOMPARE(Cell(*window, 0, EntryTableModel::Kind), QStringLiteral("Lieferung")); // two days ago, first
    QCOMPARE(Cell(*window, 0, EntryTableModel::Price), QStringLiteral("95,50"));
    QVERIFY(window->findChild<QLineEdit*>(QStringLiteral("txt_Lieferung"))->text().isEmpty());
  }

  void refusedEntries_data()
  {
    QTest::addColumn<QString>("what"); // the button
    QTest::addColumn<QString>("height");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("litres");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("message");
    QTest::newRow("height above D") << "cmd_Peilung"
                                    << "250"
                                    << ""
                                    << ""
                                    << ""
                                    << "250";
    QTest::newRow("height empty") << "cmd_Peilung"
                                  << ""
                                  << ""
                                  << ""
                                  << ""
                                  << "Bitte die Füllhöhe";
    QTest::newRow("height pasted, not a number") << "cmd_Peilung"
                                                 << "7O"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "„7O“ ist keine gültige Zahl für die Füllhöhe";
    QTest::newRow("time not a time") << "cmd_Peilung"
                                     << "70"
                                     << "übermorgen"
                                     << ""
                                     << ""
                                     << "„übermorgen“ ist keine gültige Zeit";
    QTest::newRow("in the future") << "cmd_Peilung"
                                   << "70"
                                   << "22.12.2099 07:30"
                                   << ""
                                   << ""
                                   << "Zukunft";
    QTest::newRow("litres not a number") << "cmd_Lieferung"
                                         << ""
                                         << ""
                                         << "3.000"
                                         << ""
                                         << "„3.000“ ist keine gültige Zahl";
    QTest::newRow("litres grouped out of threes") << "cmd_Lieferung"
                                                  << ""
                                                  << ""
                                                  << "30 00"
                                                  << ""
                                                  << "„30 00“ ist keine gültige Zahl";
    QTest::newRow("price not a number") << "cmd_Lieferung"
                                        << ""
                                        << ""
                                        << "3000"
                                        << "teuer"
                                        << "„teuer“ ist keine gültige Zahl";
  }
  void refusedEntries()
  {
    QFETCH(QString, what);
    QFETCH(QString, height);
    QFETCH(QString, time);
    QFETCH(QString, litres);
    QFETCH(QString, price);
    QFETCH(QString, message);
    MakeStore({{3, 80.0}});
    auto window = OpenWindow();
    MessageAnswerer answerer;
    Field(*window, "txt_Fuellhoehe").setText(height);
    window->findChild<QLineEdit*>(QStringLiteral("txt_Zeit"))->setText(time);
    window->findChild<QLineEdit*>(QStringLiteral("txt_Lieferung"))->setText(litres);
    window->findChild<QLineEdit*>(QStringLiteral("txt_Preis"))->setText(price);
    Click(*window, what.toLatin1().constData());
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.at(0).contains(message), qPrintable(answerer.texts.at(0)));
    QCOMPARE(answerer.titles.at(0), QStringLiteral("Zisto"));
    QCOMPARE(Rows(*window), 1);
    QCOMPARE(StoredReadings().size(), std::size_t{1});
    // What was typed stays, to be put right.
    QCOMPARE(window->findChild<QLineEdit*>(QStringLiteral("txt_Zeit"))->text(), time);
    QCOMPARE(Field(*window, "txt_Fuellhoehe").text(), height);
  }

  void entriesThatLookWrong_data()
  {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("value"); // the height or the litres
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<bool>("stored");
    const QString tooMuch = QStringLiteral("Passt nicht in den Tank: frei sind etwa ");
    const QString rise = QStringLiteral("Fehlt eine Lieferung?");
    QTest::newRow("delivery that fits") << "cmd_Lieferung"
                                        << "3000"
                                        << ""
                                        << "" << true;
    // Typed as the window shows litres, or with an ordinary space.
    QTest::newRow("delivery grouped as shown") << "cmd_Lieferung"
                                               << "3\u202F000"
                                               << ""
                                               << "" << true;
    QTest::newRow("delivery grouped by a space") << "cmd_Lieferung"
                                                 << "2 500,5"
                                                 << ""
                                                 << "" << true;
    QTest::newRow("delivery too large, back") << "cmd_Lieferung"
                                              << "15000"
                                              << "Zurück" << tooMuch << false;
    QTest::newRow("delivery too large, entered") << "cmd_Lieferung"
                                                 << "15000"
                                                 << "Trotzdem eintragen" << tooMuch << true;
    QTest::newRow("reading lower") << "cmd_Peilung"
                                   << "68"
                                   << ""
                                   << "" << true;
    QTest::newRow("reading higher, back") << "cmd_Peilung"
                                          << "79"
                                          << "Zurück" << rise << false;
    QTest::newRow("reading higher, entered") << "cmd_Peilung"
                                             << "79"
                                             << "Trotzdem eintragen" << rise << true;
  }
  // A delivery beyond the room left, or a rise with no delivery, is asked
  // about; "Zurück" stores nothing and keeps what was typed.
  void entriesThatLookWrong()
  {
    QFETCH(QString, button);
    QFETCH(QString, value);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(bool, stored);
    MakeStore({{21, 80.0}, {11, 74.0}, {1, 69.0}});
    auto window = OpenWindow();
    const bool delivery = button == QStringLiteral("cmd_Lieferung");
    QLineEdit& field = Field(*window, delivery ? "txt_Lieferung" : "txt_Fuellhoehe");
    field.setText(value);
    MessageAnswerer answerer(answer);
    // The room the question names is the Tankbuch's own estimate at the
    // moment it is asked, which lies between these two; "Trotzdem
    // eintragen" fills the tank, so it is estimated from the entries before.
    OpenOutcome before = Tankbuch::Open(Path().toStdString());
    const Fetched<LoadedLog> beforeClick = LoadDerived(*before.book, "", NowUtc());
    const std::int64_t asked = NowUtc();
    Click(*window, button.toLatin1().constData()); // a question is answered before the click returns
    const std::int64_t answered = NowUtc();
    const int entries = stored ? 4 : 3;
    QTRY_COMPARE(Rows(*window), entries);
    if (question.isEmpty()) {
      QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join(QLatin1Char('\n'))));
    } else {
      QCOMPARE(answerer.texts.size(), 1);
      QVERIFY2(answerer.texts.at(0).startsWith(question) || answerer.texts.at(0).endsWith(question),
               qPrintable(answerer.texts.at(0)));
    }
    if (delivery && !question.isEmpty()) {
      QStringList rooms;
      for (const std::int64_t at : {asked, answered}) {
        const std::optional<double> room = FreeLitresAt(beforeClick.value->derived, at);
        QVERIFY(room && *room > 0.0 && *room < 15000.0);
        rooms << question + QString::fromStdString(GroupedText(*room)) + QStringLiteral(" l.");
      }
      QVERIFY2(rooms.contains(answerer.texts.at(0)), qPrintable(answerer.texts.at(0) + " / " + rooms.join(" / ")));
    }
    QCOMPARE(field.text(), stored ? QString() : value);
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    const TankLog log = *opened.book->Load(opened.book->FindTank("").value->id).value;
    QCOMPARE(static_cast<int>(log.readings.size() + log.deliveries.size()), entries);
    if (delivery && stored)
      QCOMPARE(log.deliveries.back().delivery.litres,
               QLocale(QLocale::German).toDouble(QString(value).remove(QChar(0x202F)).remove(QLatin1Char(' '))));
  }

  // The curve in its colour through a reading's point, the reserve line in
  // its colour at the reserve's height, and neither far from them.
  void plotShowsCurveAndReserve()
  {
    MakeStore({{40, 150.0}, {30, 120.0}, {20, 100.0}, {10, 80.0}, {1, 60.0}});
    auto window = OpenWindow();
    auto* plot = window->findChild<ContentPlot*>(QStringLiteral("chv_Verlauf"));
    QVERIFY(plot);
    plot->resize(600, 300);
    QApplication::processEvents();
    const QImage image = plot->grab().toImage();
    const auto near = [&](QPointF at, const QColor& colour, int reach) { return Near(image, at, colour, reach); };
    const std::int64_t now = NowUtc();
    const double reserve = 0.1 * TankFullContent(Tank2x625).value();
    QVERIFY(near(plot->PixelOf(now - 20 * Day, Litres(100.0)), ContentPlot::CurveColour, 2));
    QVERIFY(near(plot->PixelOf(now - 25 * Day, (Litres(120.0) + Litres(100.0)) / 2), ContentPlot::CurveColour, 3));
    QVERIFY(near(plot->PixelOf(now - 35 * Day, reserve), ContentPlot::ReserveColour, 2));
    QVERIFY(!near(plot->PixelOf(now - 35 * Day, reserve * 3), ContentPlot::ReserveColour, 2));
    QVERIFY(!near(plot->PixelOf(now - 35 * Day, reserve * 3), ContentPlot::CurveColour, 2));
    // The order date has passed: no line for it.
    const double perDay = (Litres(150.0) - Litres(60.0)) / 39.0;
    const std::int64_t orderTime =
        now - Day + static_cast<std::int64_t>((Litres(60.0) - reserve) / perDay * Day) - 14 * Day;
    QVERIFY(orderTime < now && !near(plot->PixelOf(orderTime, reserve * 4), ContentPlot::OrderColour, 3));
    // The forecast runs on from the last reading to the day the content meets the reserve.
    QVERIFY(near(plot->PixelOf(now + 5 * Day, Litres(60.0) - 6 * (Litres(150.0) - Litres(60.0)) / 39.0),
                 ContentPlot::ForecastColour, 6));
  }

  // "Hoher Kontrast" as the main window passes it on: the plot's grid and
  // the table's grid lines solid black, faint grey before.
  void highContrastLines()
  {
    UseProgramLook(); // as the main window, made first, sets it
    MakeStore({{40, 150.0}, {20, 100.0}, {1, 60.0}});
    auto window = OpenWindow();
    auto* plot = window->findChild<ContentPlot*>(QStringLiteral("chv_Verlauf"));
    QVERIFY(plot);
    plot->resize(600, 300);
    QTableView& table = Table(*window);
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A grid line of the litres axis, between two readings' times, the
    // litres axis itself, and the line between the table's first two columns.
    auto* axis = qobject_cast<QCategoryAxis*>(plot->chart()->axes(Qt::Vertical).first());
    QVERIFY(axis && axis->count() >= 3);
    const double gridLitres = axis->endValue(axis->categoriesLabels().at(1));
    const QPoint gridPixel = plot->PixelOf(NowUtc() - 30 * Day, gridLitres).toPoint();
    const QPoint axisPixel = plot->PixelOf(NowUtc() - 40 * Day, gridLitres / 2).toPoint() - QPoint(1, 0);
    const QPoint cellLine(table.columnViewportPosition(0) + table.columnWidth(0) - 1, table.rowViewportPosition(0) + 4);
    const auto darkest = [](const QImage& image, QPoint at) {
      int dark = 255;
      for (int dy = -1; dy <= 1; ++dy)
        dark = std::min(dark, qGray(image.pixel(at + QPoint(0, dy))));
      return dark;
    };
    const auto darkestAcross = [](const QImage& image, QPoint at) {
      int dark = 255;
      for (int dx = -3; dx <= 3; ++dx)
        dark = std::min(dark, qGray(image.pixel(at + QPoint(dx, 0))));
      return dark;
    };
    QApplication::processEvents();
    QVERIFY(darkest(plot->grab().toImage(), gridPixel) > 150);
    QVERIFY(darkest(table.viewport()->grab().toImage(), cellLine) > 150);

    window->setPalette(HighContrastPalette());
    window->SetHighContrast(true);
    QApplication::processEvents();
    // The grid stays light beside the data; the axis and the table's lines turn black.
    const QImage contrast = plot->grab().toImage();
    const int grid = darkest(contrast, gridPixel);
    QVERIFY2(grid > 120 && grid < 230, qPrintable(QString::number(grid)));
    QCOMPARE(darkestAcross(contrast, axisPixel), 0);
    // Each series apart from the others by its legend shape and its line, not only its colour.
    QSet<int> shapes;
    QSet<int> lines;
    for (QLegendMarker* marker : plot->chart()->legend()->markers()) {
      shapes.insert(marker->shape());
      if (auto* series = qobject_cast<QLineSeries*>(marker->series()))
        lines.insert(series->pen().style() * 2 + (series->pointsVisible() ? 1 : 0));
    }
    QCOMPARE(shapes.size(), 4);
    QCOMPARE(lines.size(), 4);
    QCOMPARE(darkest(table.viewport()->grab().toImage(), cellLine), 0);
  }

  void importRefusesBadRowsWithLineNumbers()
  {
    MakeStore({{30, 100.0}});
    auto window = OpenWindow();
    const QString exported = folder_->filePath(QStringLiteral("export.csv"));
    QString suggested;
    window->SetFileChooser([&](const QString&, const QString& name, bool) {
      suggested = name;
      return exported;
    });
    Click(*window, "cmd_Export");
    QCOMPARE(suggested, QStringLiteral("tankbuch-keller-%1.csv").arg(QDate::currentDate().toString(Qt::ISODate)));
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lbl_Gespeichert"))->text(),
             QStringLiteral("Gespeichert: ") + exported);
    QFile written(exported);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = written.readAll().split('\n');
    QVERIFY(lines.at(0).startsWith("Art;Zeit;"));
    QVERIFY(lines.at(1).startsWith("Peilung;"));

    const QString incoming = folder_->filePath(QStringLiteral("incoming.csv"));
    QFile csv(incoming);
    QVERIFY(csv.open(QIODevice::WriteOnly));
    const QByteArray day = QByteArray::fromStdString(LocalIsoDateText(NowUtc() - 5 * Day));
    csv.write(lines.at(0) + "\n" + lines.at(1) + "\n" + "Peilung;" + day + "T08:00;90;;;;;;;\n" + "Peilung;" + day +
              "T09:00;250;;;;;;;\n" + "Peilung;kein Datum;80;;;;;;;\n" + "Lieferung;" + day +
              "T10:00;;;2000;97,5;;;;\n");
    csv.close();
    window->SetFileChooser([&](const QString&, const QString&, bool) { return incoming; });

    {
      MessageAnswerer cancel(QStringLiteral("Abbrechen"));
      Click(*window, "cmd_Import");
      QTRY_COMPARE(cancel.texts.size(), 1);
      const QString summary = cancel.texts.at(0);
      QVERIFY2(summary.contains(QStringLiteral("Zeile 4:")) && summary.contains(QStringLiteral("Zeile 5:")),
               qPrintable(summary));
      QVERIFY2(!summary.contains(QStringLiteral("Zeile 2:")) && !summary.contains(QStringLiteral("Zeile 3:")),
               qPrintable(summary));
      QCOMPARE(Rows(*window), 1);
    }
    MessageAnswerer add(QStringLiteral("Eintragen"));
    Click(*window, "cmd_Import");
    QTRY_COMPARE(Rows(*window), 3);
    QCOMPARE(StoredReadings().size(), std::size_t{2});
  }

  // A cron job's process writes readings while the window adds its own: each
  // sees the other's, and no write is refused for a locked file.
  void entriesOfAnotherProcessShow()
  {
    MakeStore({{3, 80.0}});
    auto window = OpenWindow();
    MessageAnswerer answerer;
    QProcess writer;
    writer.start(QStringLiteral(PEGULON_LOG_WRITER), {Path(), QStringLiteral("200"), QStringLiteral("--reopen")});
    QVERIFY(writer.waitForStarted());
    // Each at its own time: a second reading at the same time is no new one.
    QLineEdit* time = &Field(*window, "txt_Zeit");
    for (int i = 0; i < 5; ++i) {
      time->setText(QString::fromStdString(LocalDateTimeText(NowUtc() - 3600 - 60 * i)));
      EnterReading(*window, QStringLiteral("70"));
      QTest::qWait(20);
    }
    // The writer may be done within the clicks already, and its end seen.
    QVERIFY(writer.state() == QProcess::NotRunning || writer.waitForFinished(30000));
    QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
    QCOMPARE(writer.exitCode(), 0);
    // On a busy machine the window may take some seconds to see the last of them.
    QTRY_COMPARE_WITH_TIMEOUT(Rows(*window), 206, 30000);
    QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join(QLatin1Char('\n'))));
    // The writer may have ended before the window's last reading; another
    // process, started now, sees all of them.
    QProcess reader;
    reader.start(QStringLiteral(PEGULON_LOG_WRITER), {Path(), QStringLiteral("0")});
    QVERIFY(reader.waitForFinished(30000));
    QCOMPARE(reader.exitCode(), 0);
    QVERIFY(reader.readAllStandardOutput().contains("seen 206"));

    // And a second connection in this process, as a sensor's one reading.
    OpenOutcome other = Tankbuch::Open(Path().toStdString(), Tankbuch::Use::OneChange);
    QVERIFY(other.book
                ->AddReading(other.book->FindTank("").value->id,
                             {.timeUtc = NowUtc(), .heightCm = 66.0, .fromTop = false, .note = "Sensor"}, NowUtc())
                .saved);
    QTRY_COMPARE_WITH_TIMEOUT(Rows(*window), 207, 5000);
  }

  // Opened with no tank, the window shows what the command line stores
  // within two seconds: a new tank and its readings, and what is typed then
  // goes to that tank. A tank another connection deletes leaves the window,
  // and a reading typed then is stored nowhere.
  void followsTheFile()
  {
    MessageAnswerer answerer;
    answerer.rejectTankDialog = true;
    auto window = OpenWindow();
    QTRY_COMPARE(answerer.tankDialogs, 1);
    QLabel& heading = In<QLabel>(*window, "lbl_Tank");
    QVERIFY(heading.text().startsWith(QStringLiteral("Noch kein Tank")));
    QVERIFY(!QFile::exists(Path())); // made by the command line below
    const auto run = [this](const QStringList& arguments) {
      QProcess program;
      program.start(QStringLiteral(PEGULON_PROGRAM), QStringList{QStringLiteral("--buch-datei"), Path()} + arguments);
      return program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0;
    };
    const auto at = [](std::int64_t time) { return QString::fromStdString(LocalDateTimeText(time)); };
    QVERIFY(
        run({QStringLiteral("--buch-tank"), QStringLiteral("Garage"), QStringLiteral("2"), QStringLiteral("6,25")}));
    QVERIFY(run(
        {QStringLiteral("--buch-peilung"), QStringLiteral("80"), QStringLiteral("--zeit"), at(NowUtc() - 9 * Day)}));
    QVERIFY(
        run({QStringLiteral("--buch-peilung"), QStringLiteral("75"), QStringLiteral("--zeit"), at(NowUtc() - Day)}));
    QTRY_VERIFY_WITH_TIMEOUT(heading.text().startsWith(QStringLiteral("Tank „Garage“")) && Rows(*window) == 2, 2000);
    QVERIFY(!In<QLabel>(*window, "lbl_Prognose").text().isEmpty());

    EnterReading(*window, QStringLiteral("70"));
    QTRY_COMPARE(Rows(*window), 3);
    QCOMPARE(StoredReadings().size(), std::size_t(3));
    QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join(QLatin1Char('\n'))));

    {
      OpenOutcome other = Tankbuch::Open(Path().toStdString());
      QVERIFY(other.book->DeleteTank(other.book->FindTank("Garage").value->id).saved);
    }
    QTRY_VERIFY_WITH_TIMEOUT(heading.text().startsWith(QStringLiteral("Noch kein Tank")) && Rows(*window) == 0, 2000);
    QTRY_COMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.at(0).contains(QStringLiteral("„Garage“ ist nicht mehr im Tankbuch")),
             qPrintable(answerer.texts.at(0)));
    EnterReading(*window, QStringLiteral("65"));
    QTRY_COMPARE(answerer.texts.size(), 2);
    QVERIFY2(answerer.texts.at(1).contains(QStringLiteral("Noch kein Tank")), qPrintable(answerer.texts.at(1)));
    OpenOutcome after = Tankbuch::Open(Path().toStdString());
    QVERIFY(after.book->Tanks().value->empty());
  }

  // A damaged file is put aside only when the owner asks for a new log:
  // told so in a box titled with the program's name, and a new log starts.
  void damagedFileIsPutAside()
  {
    QFile garbage(Path());
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write(QByteArray(8192, 'x'));
    garbage.close();
    {
      // Looked at and left: the file stays as it is, and nothing beside it.
      MessageAnswerer keep(QStringLiteral("Zurück"));
      TankbuchWindow window(nullptr, {});
      const std::optional<QString> problem = window.Open(Path().toStdString());
      QVERIFY(problem && problem->contains(QStringLiteral("bleibt unverändert")));
      QCOMPARE(keep.texts.size(), 1);
      QCOMPARE(QDir(folder_->path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{"tankbuch.sqlite"});
    }
    MessageAnswerer answerer;
    answerer.rejectTankDialog = true;
    auto window = OpenWindow();
    QTRY_COMPARE(answerer.texts.size(), 2);
    QVERIFY2(answerer.texts.at(0).contains(QStringLiteral("bleibt unverändert")), qPrintable(answerer.texts.at(0)));
    QCOMPARE(answerer.titles.at(1), QStringLiteral("Zisto"));
    QCOMPARE(Rows(*window), 0);
    // Then the new log offers a tank; called off, the window has none.
    QTRY_COMPARE(answerer.tankDialogs, 1);
    QVERIFY(Field(*window, "txt_Fuellhoehe").isEnabled());
    EnterReading(*window, QStringLiteral("65"));
    QTRY_COMPARE(answerer.texts.size(), 3);
    QVERIFY2(answerer.texts.at(2).contains(QStringLiteral("Noch kein Tank")), qPrintable(answerer.texts.at(2)));
    const QStringList aside =
        QDir(folder_->path()).entryList({QStringLiteral("tankbuch.sqlite.*")}, QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY2(!aside.isEmpty(), qPrintable(answerer.texts.at(1)));
    QFile kept(QDir(folder_->path()).filePath(aside.at(0)));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray(8192, 'x'));
  }

  // Looking makes no file: with none, the window offers a tank, and only a
  // tank saved makes the file.
  void noFileUntilATankIsSaved()
  {
    const QDir folder(folder_->path());
    {
      MessageAnswerer answerer;
      answerer.rejectTankDialog = true;
      auto window = OpenWindow();
      QTRY_COMPARE(answerer.tankDialogs, 1);
      QVERIFY(In<QLabel>(*window, "lbl_Tank").text().startsWith(QStringLiteral("Noch kein Tank")));
      EnterReading(*window, QStringLiteral("65")); // refused: no tank
      QTRY_COMPARE(answerer.texts.size(), 1);
      QVERIFY(answerer.texts.at(0).contains(QStringLiteral("Noch kein Tank")));
      window->close();
    }
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});

    auto window = OpenWindow();
    TankDialogAnswer answer([](QDialog& dialog) { In<QPushButton>(dialog, "cmd_TankSpeichern").click(); });
    QTRY_VERIFY(answer.seen);
    QTRY_VERIFY(In<QLabel>(*window, "lbl_Tank").text().startsWith(QStringLiteral("Tank „Tank“")));
    QVERIFY(QFile::exists(Path()));
    EnterReading(*window, QStringLiteral("65"));
    QTRY_COMPARE(StoredReadings().size(), std::size_t(1));
  }

  // A page damaged past the header is found once the window is drawn: the
  // same question, and the file put aside for a new log.
  void damagedPageFoundOnceDrawn()
  {
    const std::int64_t tankId = MakeStore({{900, 60.0}});
    {
      OpenOutcome opened = Tankbuch::Open(Path().toStdString());
      std::vector<ReadingInput> readings;
      for (int day = 899; day >= 1; --day)
        readings.push_back({.timeUtc = NowUtc() - day * Day,
                            .heightCm = 60.0 + day * 0.01,
                            .fromTop = false,
                            .note = std::string(200, 'n')});
      QVERIFY(opened.book->AddEntries(tankId, readings, {}, NowUtc()).saved);
    }
    QFile file(Path());
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    QVERIFY(pages > 20);
    QVERIFY(file.seek(pages / 2 * 4096));
    const QByteArray damaged(4096, 'x');
    file.write(damaged);
    file.close();
    MessageAnswerer answerer(QStringLiteral("Neues Tankbuch"));
    answerer.rejectTankDialog = true;
    auto window = OpenWindow();
    QTRY_VERIFY(!answerer.texts.isEmpty());
    QVERIFY2(answerer.texts.at(0).contains(QStringLiteral("ist beschädigt oder kein Tankbuch")),
             qPrintable(answerer.texts.at(0)));
    QTRY_COMPARE(answerer.tankDialogs, 1);
    QCOMPARE(Rows(*window), 0);
    const QStringList aside =
        QDir(folder_->path()).entryList({QStringLiteral("tankbuch.sqlite.*")}, QDir::Files | QDir::NoDotAndDotDot);
    QVERIFY(!aside.isEmpty());
    QFile kept(QDir(folder_->path()).filePath(aside.at(0)));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(kept.seek(pages / 2 * 4096));
    QCOMPARE(kept.read(4096), damaged);
  }

  // A tank made in the window from the fields' measures, chosen, changed
  // and deleted; each keeps its own entries.
  void tanksMadeChosenChangedDeleted()
  {
    MakeStore({{21, 80.0}, {11, 74.0}, {1, 69.0}});
    auto window = OpenWindow();
    {
      QString shownD;
      TankDialogAnswer answer([&](QDialog& dialog) {
        shownD = In<QLineEdit>(dialog, "txt_TankD").text();
        In<QLineEdit>(dialog, "txt_TankName").setText(QStringLiteral("Garage"));
        In<QLineEdit>(dialog, "txt_TankD").setText(QStringLiteral("1,6"));
        In<QLineEdit>(dialog, "txt_TankL").setText(QStringLiteral("3,75"));
        In<QComboBox>(dialog, "cmb_Boeden").setCurrentIndex(1);
        In<QLineEdit>(dialog, "txt_Reserve").setText(QStringLiteral("500"));
        In<QComboBox>(dialog, "cmb_Nutzung").setCurrentIndex(1);
        In<QSpinBox>(dialog, "spn_Lieferzeit").setValue(7);
        In<QPushButton>(dialog, "cmd_TankSpeichern").click();
      });
      Choose(*window, "NeuerTank");
      QVERIFY(answer.seen);
      QCOMPARE(shownD, QStringLiteral("2")); // the main window's tank
    }
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    const TankRecord garage = *opened.book->FindTank("Garage").value;
    QCOMPARE(garage.shape.diameter, 1.6);
    QCOMPARE(garage.shape.length, 3.75);
    QVERIFY(garage.shape.ends == KloepperEnds);
    QCOMPARE(garage.reserveLitres, std::optional<double>(500.0));
    QVERIFY(garage.forecast.use == TankUse::Even);
    QCOMPARE(garage.forecast.leadTimeDays, 7);
    QComboBox& picker = In<QComboBox>(*window, "cmb_Tank");
    QCOMPARE(picker.currentText(), QStringLiteral("Garage"));
    QCOMPARE(picker.count(), 2);
    QCOMPARE(Rows(*window), 0);
    EnterReading(*window, QStringLiteral("65"));
    QTRY_COMPARE(Rows(*window), 1);
    QCOMPARE(opened.book->Load(garage.id).value->readings.size(), std::size_t{1});

    picker.setCurrentIndex(0);
    emit picker.activated(0);
    QCOMPARE(Rows(*window), 3);
    QVERIFY(In<QLabel>(*window, "lbl_Tank").text().contains(QStringLiteral("Keller")));
    {
      bool nameFixed = false;
      TankDialogAnswer answer([&](QDialog& dialog) {
        nameFixed = In<QLineEdit>(dialog, "txt_TankName").isReadOnly();
        In<QLineEdit>(dialog, "txt_Reserve").setText(QStringLiteral("1500"));
        In<QPushButton>(dialog, "cmd_TankSpeichern").click();
      });
      Choose(*window, "TankAendern");
      QVERIFY(answer.seen && nameFixed);
    }
    QCOMPARE(opened.book->FindTank("Keller").value->reserveLitres, std::optional<double>(1500.0));
    QVERIFY(In<QLabel>(*window, "lbl_Tank").text().contains(QStringLiteral("Reserve 1\u202F500 l")));

    {
      MessageAnswerer back(QStringLiteral("Zurück"));
      Choose(*window, "TankLoeschen");
      QCOMPARE(back.texts.size(), 1);
      QVERIFY2(back.texts.at(0).contains(QStringLiteral("„Keller“ mit seinen 3 Einträgen")),
               qPrintable(back.texts.at(0)));
      QCOMPARE(opened.book->Tanks().value->size(), std::size_t{2});
    }
    MessageAnswerer gone(QStringLiteral("Tank löschen"));
    Choose(*window, "TankLoeschen");
    QTRY_COMPARE(gone.texts.size(), 2); // the question, then where the entries went
    QCOMPARE(opened.book->Tanks().value->size(), std::size_t{1});
    const QStringList kept = QDir(folder_->path()).entryList({QStringLiteral("tankbuch-Keller-*.csv")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY2(gone.texts.at(1).contains(folder_->filePath(kept.at(0))), qPrintable(gone.texts.at(1)));
    QCOMPARE(picker.count(), 1);
    QCOMPARE(picker.currentText(), QStringLiteral("Garage"));
    QCOMPARE(Rows(*window), 1);
  }

  // The question before a tank is deleted, and what is said after, are
  // right for no entry, one and more.
  void deleteTankSaysItsEntries_data()
  {
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("after");
    QTest::newRow("none") << 0 << "Den Tank „Keller“ ohne Einträge löschen?"
                          << "Der Tank „Keller“ ist gelöscht.";
    QTest::newRow("one") << 1 << "„Keller“ mit seinem einen Eintrag löschen? Der Eintrag wird vorher"
                         << "Sein Eintrag steht in";
    QTest::newRow("two") << 2 << "„Keller“ mit seinen 2 Einträgen löschen? Die Einträge werden vorher"
                         << "Seine Einträge stehen in";
  }
  void deleteTankSaysItsEntries()
  {
    QFETCH(int, entries);
    QFETCH(QString, question);
    QFETCH(QString, after);
    std::vector<std::pair<int, double>> readings;
    for (int i = 0; i < entries; ++i)
      readings.emplace_back(10 * (entries - i), 80.0 - i);
    MakeStore(readings);
    auto window = OpenWindow();
    QCOMPARE(Rows(*window), entries);
    MessageAnswerer gone(QStringLiteral("Tank löschen"));
    Choose(*window, "TankLoeschen");
    QTRY_COMPARE(gone.texts.size(), 2);
    QVERIFY2(gone.texts.at(0).contains(question), qPrintable(gone.texts.at(0)));
    QVERIFY2(gone.texts.at(1).contains(after), qPrintable(gone.texts.at(1)));
  }

  // The tank dialog, the time picker and the questions are in the font of
  // the window, whatever font it was given.
  void dialogsInTheWindowFont()
  {
    MakeStore({{1, 80.0}});
    auto window = OpenWindow();
    const QFont windowFont(QStringLiteral("DejaVu Serif"), 13);
    window->setFont(windowFont);
    QVERIFY(window->font() != QApplication::font());
    QStringList seen;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!dialog)
        return;
      const auto* label = dialog->findChild<QLabel*>();
      seen << dialog->objectName() + (dialog->font() == windowFont ? QStringLiteral(" window font") : QString()) +
                  (label && label->font() == windowFont ? QStringLiteral(", its texts too") : QString());
      dialog->reject();
    });
    poll.start(5);
    Choose(*window, "NeuerTank");
    window->findChild<QAbstractButton*>(QStringLiteral("cmd_ZeitWaehlen"))->click();
    Choose(*window, "TankLoeschen");
    QTRY_COMPARE(seen, (QStringList{QStringLiteral("TankDialog window font, its texts too"),
                                    QStringLiteral("ZeitWaehlen window font, its texts too"),
                                    QStringLiteral("MessageBox window font, its texts too")}));
  }

  void tankDialogRefuses_data()
  {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("diameter");
    QTest::addColumn<QString>("reserve");
    QTest::addColumn<QString>("message");
    QTest::newRow("a name taken") << "Keller"
                                  << "1,6"
                                  << ""
                                  << "Einen Tank „Keller“ gibt es im Tankbuch schon";
    QTest::newRow("no name") << ""
                             << "1,6"
                             << ""
                             << "Der Tank braucht einen Namen.";
    QTest::newRow("D pasted, not a number") << "Garage"
                                            << "1,6,0"
                                            << ""
                                            << "„1,6,0“ ist keine gültige Zahl für den Durchmesser D";
    QTest::newRow("no tank of D 0") << "Garage"
                                    << "0"
                                    << ""
                                    << "Durchmesser";
    QTest::newRow("reserve beyond full") << "Garage"
                                         << "1,6"
                                         << "99999"
                                         << "Die Reserve muss zwischen 0 l und dem vollen Tank";
  }
  // A wrong value is named and the dialog stays open with what was typed;
  // nothing is stored.
  void tankDialogRefuses()
  {
    QFETCH(QString, name);
    QFETCH(QString, diameter);
    QFETCH(QString, reserve);
    QFETCH(QString, message);
    MakeStore({});
    auto window = OpenWindow();
    MessageAnswerer answerer;
    bool stayed = false;
    TankDialogAnswer answer([&](QDialog& dialog) {
      In<QLineEdit>(dialog, "txt_TankName").setText(name);
      In<QLineEdit>(dialog, "txt_TankD").setText(diameter);
      In<QLineEdit>(dialog, "txt_Reserve").setText(reserve);
      In<QPushButton>(dialog, "cmd_TankSpeichern").click();
      stayed = dialog.isVisible() && In<QLineEdit>(dialog, "txt_TankD").text() == diameter;
      dialog.reject();
    });
    Choose(*window, "NeuerTank");
    QVERIFY(answer.seen);
    QVERIFY(stayed);
    QCOMPARE(answerer.texts.size(), 1);
    QVERIFY2(answerer.texts.at(0).contains(message), qPrintable(answerer.texts.at(0)));
    OpenOutcome opened = Tankbuch::Open(Path().toStdString());
    QCOMPARE(opened.book->Tanks().value->size(), std::size_t{1});
  }

  // Return enters from any field of the row; a typed time keeps its date
  // with the time of day selected, so that a series is typed by editing;
  // an empty time stays "jetzt".
  void entryAsPeopleType()
  {
    MakeStore({{10, 80.0}});
    auto window = OpenWindow();
    MessageAnswerer answerer(QStringLiteral("Trotzdem eintragen"));
    QLineEdit& time = Field(*window, "txt_Zeit");
    QLineEdit& height = Field(*window, "txt_Fuellhoehe");
    QLineEdit& note = Field(*window, "txt_Notiz");
    QTest::keyClicks(&height, QStringLiteral("70"));
    QTest::keyClicks(&time, QStringLiteral("gestern 18:00"));
    QTest::keyClick(&time, Qt::Key_Return);
    QTRY_COMPARE(StoredReadings().size(), std::size_t(2));
    const std::int64_t yesterday = ReadEntryTime("gestern 18:00", NowUtc()).time.value();
    QCOMPARE(StoredReadings().back().reading.timeUtc, yesterday);
    const QString date = QString::fromStdString(LocalDateTimeText(yesterday)).left(10);
    QCOMPARE(time.text(), date + QStringLiteral(" 18:00"));
    QCOMPARE(time.selectedText(), QStringLiteral("18:00"));
    QVERIFY(height.text().isEmpty());

    // The next of the series: the time typed over, Return in the note.
    time.setFocus();
    QTest::keyClicks(&time, QStringLiteral("19:30"));
    QCOMPARE(time.text(), date + QStringLiteral(" 19:30"));
    QTest::keyClicks(&height, QStringLiteral("69,5"));
    QTest::keyClicks(&note, QStringLiteral("zweite"));
    QTest::keyClick(&note, Qt::Key_Return);
    QTRY_COMPARE(StoredReadings().size(), std::size_t(3));
    QCOMPARE(StoredReadings().back().reading.timeUtc, yesterday + 5400);
    QCOMPARE(StoredReadings().back().reading.note, std::string("zweite"));
    QVERIFY(note.text().isEmpty());

    // A delivery by Return in its price, the empty time now and kept empty;
    // one by Return in the time, with only its litres typed.
    time.clear();
    QTest::keyClicks(&Field(*window, "txt_Lieferung"), QStringLiteral("500"));
    QTest::keyClick(&Field(*window, "txt_Preis"), Qt::Key_Return);
    QTRY_COMPARE(Rows(*window), 4);
    QVERIFY(time.text().isEmpty());
    QCOMPARE(Cell(*window, 3, EntryTableModel::Kind), QStringLiteral("Lieferung"));
    QVERIFY(std::llabs(NowUtc() - ReadEntryTime(Cell(*window, 3, EntryTableModel::Time).toStdString()).time.value()) <
            120);
    QTest::keyClicks(&Field(*window, "txt_Lieferung"), QStringLiteral("300"));
    QTest::keyClicks(&time, QStringLiteral("vorgestern 9:00"));
    QTest::keyClick(&time, Qt::Key_Return);
    QTRY_VERIFY2(Rows(*window) == 5, qPrintable(answerer.texts.join(QLatin1Char('\n'))));
    QCOMPARE(time.selectedText(), QStringLiteral("09:00"));
    QCOMPARE(StoredReadings().size(), std::size_t(3));
    QVERIFY2(answerer.texts.isEmpty(), qPrintable(answerer.texts.join(QLatin1Char('\n'))));
  }

  // Within each window, dialog and menu of the Tankbuch (and the main
  // window's menus) no two items share an accelerator.
  void acceleratorsUnique()
  {
    MakeStore({{3, 80.0}});
    auto window = OpenWindow();
    QStringList clashes;
    const auto check = [&clashes](const QString& where, const QStringList& texts) {
      QMap<QChar, QString> seen;
      for (const QString& text : texts) {
        for (qsizetype at = text.indexOf(u'&'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'&', at + 2)) {
          if (text.at(at + 1) == u'&')
            continue;
          const QChar letter = text.at(at + 1).toLower();
          if (seen.contains(letter))
            clashes << QStringLiteral("%1: „%2“ and „%3“").arg(where, seen.value(letter), text);
          seen.insert(letter, text);
          break;
        }
      }
    };
    const auto widgetTexts = [](QWidget& top) {
      QStringList texts;
      for (QLabel* label : top.findChildren<QLabel*>())
        if (label->window() == &top && label->buddy())
          texts << label->text();
      for (QAbstractButton* button : top.findChildren<QAbstractButton*>())
        if (button->window() == &top)
          texts << button->text();
      return texts;
    };
    const auto menuTexts = [](QWidget& top) {
      QList<QPair<QString, QStringList>> menus;
      for (QMenu* menu : top.findChildren<QMenu*>()) {
        QStringList texts;
        for (QAction* action : menu->actions())
          texts << action->text();
        menus.append({menu->objectName().isEmpty() ? menu->title() : menu->objectName(), texts});
      }
      return menus;
    };
    check(QStringLiteral("Tankbuch"), widgetTexts(*window));
    for (const auto& [name, texts] : menuTexts(*window))
      check(name, texts);
    TankDialogAnswer answer([&](QDialog& dialog) {
      check(QStringLiteral("TankDialog"), widgetTexts(dialog));
      dialog.reject();
    });
    Choose(*window, "TankAendern");
    QVERIFY(answer.seen);
    bool pickerSeen = false;
    QTimer::singleShot(50, window.get(), [&] {
      if (auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        pickerSeen = true;
        check(picker->objectName(), widgetTexts(*picker));
        picker->reject();
      }
    });
    In<QToolButton>(*window, "cmd_ZeitWaehlen").click();
    QVERIFY(pickerSeen);
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_VERIFY(form.findChild<QAction*>(QStringLiteral("Tankbuch")));
    QStringList bar;
    for (QMenuBar* menuBar : form.findChildren<QMenuBar*>())
      for (QAction* action : menuBar->actions())
        bar << action->text();
    check(QStringLiteral("Menüleiste"), bar);
    for (const auto& [name, texts] : menuTexts(form))
      check(name, texts);
    QVERIFY2(clashes.isEmpty(), qPrintable(clashes.join(QLatin1Char('\n'))));
  }

  void columnsNotCut_data()
  {
    QTest::addColumn<bool>("entries");
    QTest::newRow("a new book: the headings") << false;
    QTest::newRow("large figures") << true;
  }
  // Every column but the note is as wide as its heading and its cells, the
  // window as small as it goes too: the table scrolls sideways instead.
  void columnsNotCut()
  {
    QFETCH(bool, entries);
    const std::int64_t tank = MakeStore(entries ? std::vector<std::pair<int, double>>{{3, 199.5}, {2, 12.25}}
                                                : std::vector<std::pair<int, double>>{});
    if (entries) {
      OpenOutcome opened = Tankbuch::Open(Path().toStdString());
      QVERIFY(opened.book
                  ->AddDelivery(tank,
                                {.timeUtc = NowUtc() - Day, .litres = 12345.6, .pricePer100Litres = 987.65, .note = {}},
                                NowUtc())
                  .saved);
    }
    auto window = OpenWindow();
    QCOMPARE(Rows(*window), entries ? 3 : 0);
    for (const QSize size : {window->size(), window->minimumSizeHint()}) {
      window->resize(size);
      QApplication::processEvents();
      // The entries but their note, and every heating season's column.
      for (const auto& [name, columns] :
           {std::pair{"tbl_Tankbuch", int{EntryTableModel::Note}}, std::pair{"tbl_Heizperioden", 7}}) {
        auto& table = In<QTableView>(*window, name);
        QHeaderView& header = *table.horizontalHeader();
        QCOMPARE(header.count() >= columns, true);
        for (int column = 0; column < columns; ++column) {
          const QAbstractItemView& view = table;
          const int needed = std::max(header.sectionSizeHint(column), view.sizeHintForColumn(column));
          QVERIFY2(header.sectionSize(column) >= needed,
                   qPrintable(QStringLiteral("%1: %2 < %3")
                                  .arg(table.model()->headerData(column, Qt::Horizontal).toString())
                                  .arg(header.sectionSize(column))
                                  .arg(needed)));
        }
      }
    }
  }

  // Digits and the comma are typed, other characters are not; the editing
  // shortcuts work as in any field.
  void heightFieldKeys()
  {
    MakeStore({});
    auto window = OpenWindow();
    QLineEdit& height = Field(*window, "txt_Fuellhoehe");
    height.setFocus();
    QTest::keyClicks(&height, QStringLiteral("6a5,x5 "));
    QCOMPARE(height.text(), QStringLiteral("65,5"));
    QTest::keyClick(&height, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(height.selectedText(), QStringLiteral("65,5"));
    QTest::keyClick(&height, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("65,5"));
    QTest::keyClick(&height, Qt::Key_Backspace);
    QCOMPARE(height.text(), QString());
    QTest::keyClick(&height, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(height.text(), QStringLiteral("65,5"));
    QApplication::clipboard()->setText(QStringLiteral("70"));
    QTest::keyClick(&height, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&height, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(height.text(), QStringLiteral("70"));
  }

  // A dip written down yesterday: the picker's time is the reading's.
  void timeFromPicker()
  {
    MakeStore({});
    auto window = OpenWindow();
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    const QDateTime wanted(yesterday.date(), QTime(7, 30));
    QTimer::singleShot(0, [&] {
      auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* edit = picker ? picker->findChild<QDateTimeEdit*>(QStringLiteral("dte_Zeit")) : nullptr;
      if (!edit)
        qFatal("no time picker");
      edit->setDateTime(wanted);
      QTest::keyClick(edit, Qt::Key_Return);
    });
    window->findChild<QAbstractButton*>(QStringLiteral("cmd_ZeitWaehlen"))->click();
    QCOMPARE(Field(*window, "txt_Zeit").text(), QLocale::c().toString(wanted, QStringLiteral("dd.MM.yyyy HH:mm")));
    EnterReading(*window, QStringLiteral("81"));
    QTRY_COMPARE(Rows(*window), 1);
    QCOMPARE(StoredReadings().at(0).reading.timeUtc, wanted.toSecsSinceEpoch());
    // Kept for the next of a series, its time of day selected when the field is reached.
    QCOMPARE(Field(*window, "txt_Zeit").text(), QLocale::c().toString(wanted, QStringLiteral("dd.MM.yyyy HH:mm")));
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    Field(*window, "txt_Fuellhoehe").setFocus();
    QTest::keyClick(&Field(*window, "txt_Fuellhoehe"), Qt::Key_Tab);
    QTRY_VERIFY(Field(*window, "txt_Zeit").hasFocus());
    QTRY_COMPARE(Field(*window, "txt_Zeit").selectedText(), QStringLiteral("07:30"));

    // "Jetzt" in the picker empties the field again.
    Field(*window, "txt_Zeit").setText(QStringLiteral("01.12.2026 08:00"));
    QTimer::singleShot(0, [&] {
      auto* picker = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      auto* now = picker ? picker->findChild<QPushButton*>(QStringLiteral("cmd_Jetzt")) : nullptr;
      if (!now)
        qFatal("no Jetzt in the time picker");
      now->click();
    });
    window->findChild<QAbstractButton*>(QStringLiteral("cmd_ZeitWaehlen"))->click();
    QVERIFY(Field(*window, "txt_Zeit").text().isEmpty());
  }

  // From the menu: the default file, a tank started from the fields, a
  // height typed into the window's own field and entered with Enter (the
  // main window's h is not read); Escape closes the window.
  // A battery of three 1 000 l tanks on the maker's chart reaches the
  // Tankbuch as the main window computes it: the chart's rows, the count,
  // 3 000 l full; the fields the chart hides play no part.
  void batteryFromMainWindow()
  {
    QCoreApplication::addLibraryPath(QStringLiteral(PEGULON_MODULE_DIR));
    Form1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.findChild<QLineEdit*>(QStringLiteral("D"))->setText(QStringLiteral("1"));
    form.findChild<QLineEdit*>(QStringLiteral("L"))->setText(QStringLiteral("6"));
    const chart::MakerChart rows{.rows = {{.height = 0.0, .litres = 0.0},
                                          {.height = 40.0, .litres = 300.0},
                                          {.height = 100.0, .litres = 800.0},
                                          {.height = 150.0, .litres = 1000.0}}};
    form.SetMakerChart(MakerChartChoice{
        .file = folder_->filePath(QStringLiteral("batterie_1000l.csv")), .rows = MakerRowsText(rows), .chart = rows});
    form.SetCount(3);
    QTRY_VERIFY(form.findChild<QAction*>(QStringLiteral("Tankbuch")));
    QString line;
    bool measuresOffered = true;
    TankDialogAnswer offer([&](QDialog& dialog) {
      line = In<QLabel>(dialog, "lbl_TankZeile").text();
      measuresOffered =
          In<QLineEdit>(dialog, "txt_TankD").isEnabled() || In<QLineEdit>(dialog, "txt_TankL").isEnabled();
      QTest::keyClick(&In<QLineEdit>(dialog, "txt_TankName"), Qt::Key_Return);
    });
    QTest::keyClick(&form, Qt::Key_B, Qt::ControlModifier);
    QTRY_VERIFY(offer.seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(line, QStringLiteral("Peiltabelle des Herstellers batterie_1000l.csv, 3 Tanks · voll 3\u202F000 l"));
    QVERIFY(!measuresOffered);

    OpenOutcome opened =
        Tankbuch::Open(folder_->filePath(QStringLiteral("data/pegulon/tankbuch.sqlite")).toStdString());
    QVERIFY(opened.book);
    const Fetched<TankRecord> tank = opened.book->FindTank("");
    QVERIFY(tank);
    QVERIFY(tank.value->chart);
    QCOMPARE(tank.value->chart->count, 3);
    QCOMPARE(tank.value->shape.count, 3);
    QCOMPARE(tank.value->chart->chart.rows.size(), rows.rows.size());
    for (std::size_t i = 0; i < rows.rows.size(); ++i) {
      QCOMPARE(tank.value->chart->chart.rows[i].height, rows.rows[i].height);
      QCOMPARE(tank.value->chart->chart.rows[i].litres, rows.rows[i].litres);
    }
    // A reading at 100 cm: 800 l in each of the three.
    auto* window = form.findChild<QWidget*>(QStringLiteral("TankbuchWindow"));
    QVERIFY(window);
    QTRY_VERIFY(
        window->findChild<QLabel*>(QStringLiteral("lbl_Tank"))->text().contains(QStringLiteral("voll 3\u202F000 l")));
    EnterReading(*window, QStringLiteral("100"));
    QTRY_COMPARE(Rows(*window), 1);
    QCOMPARE(Cell(*window, 0, EntryTableModel::Litres), QStringLiteral("2\u202F400,0"));
  }

  void openedFromMainWindow()
  {
    // The window comes as the program's plugin, as in the installed program.
    QCoreApplication::addLibraryPath(QStringLiteral(PEGULON_MODULE_DIR));
    Form1 form;
    form.show();
    form.findChild<QLineEdit*>(QStringLiteral("D"))->setText(QStringLiteral("1,6"));
    form.findChild<QLineEdit*>(QStringLiteral("L"))->setText(QStringLiteral("3,75"));
    form.findChild<QLineEdit*>(QStringLiteral("h"))->setText(QStringLiteral("12"));
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The menus are made once the window is on the screen.
    QTRY_VERIFY(form.findChild<QAction*>(QStringLiteral("Tankbuch")));
    QAction* item = form.findChild<QAction*>(QStringLiteral("Tankbuch"));
    QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_B));
    form.findChild<QAction*>(QStringLiteral("Boden_kloepper"))->trigger();
    // The new log offers the fields' tank.
    QString shownD;
    QString shownL;
    QString shownEnds;
    TankDialogAnswer offer([&](QDialog& dialog) {
      shownD = In<QLineEdit>(dialog, "txt_TankD").text();
      shownL = In<QLineEdit>(dialog, "txt_TankL").text();
      shownEnds = In<QComboBox>(dialog, "cmb_Boeden").currentText();
      QTest::keyClick(&In<QLineEdit>(dialog, "txt_TankName"), Qt::Key_Return);
    });
    item->trigger();
    QTRY_VERIFY(offer.seen);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QCOMPARE(shownD, QStringLiteral("1,6"));
    QCOMPARE(shownL, QStringLiteral("3,75"));
    QCOMPARE(shownEnds, QString::fromStdString(EndsTitle(KloepperEnds)));
    auto* window = form.findChild<QWidget*>(QStringLiteral("TankbuchWindow"));
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowTitle(), QStringLiteral("Tankbuch"));
    QTRY_VERIFY(window->findChild<QLabel*>(QStringLiteral("lbl_Tank"))
                    ->text()
                    .contains(QStringLiteral("D = 1,6 m, L = 3,75 m")));
    QLineEdit& height = Field(*window, "txt_Fuellhoehe");
    QVERIFY(height.accessibleName().contains(QStringLiteral("Füllhöhe")));
    QTest::keyClicks(&height, QStringLiteral("65"));
    QTest::keyClick(&height, Qt::Key_Return);
    QTRY_COMPARE(Rows(*window), 1);
    QCOMPARE(Cell(*window, 0, EntryTableModel::Height), QStringLiteral("65"));
    QVERIFY(QFile::exists(folder_->filePath(QStringLiteral("data/pegulon/tankbuch.sqlite"))));
    QPointer<QWidget> watched(window);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!watched);
  }
};

PEGULON_TEST_MAIN(TankbuchWindowTest)
#include "tankbuch_window_test.moc"
