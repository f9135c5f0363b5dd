// SPDX-License-Identifier: GPL-3.0-or-later
// The reminder to order: its sentence from a forecast, and pegulon
// --erinnern against a real notification service on a session bus of its
// own (dbus-daemon, and tests/notification_service.py owning
// org.freedesktop.Notifications): one notification per order day, counted
// as sent only once the service took it; the Tankbuch window shows the same
// line.

#include "calc/tank_shape.h"
#include "tankbuch/order_reminder.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"
#include "tankbuch_window/tankbuch_window.h"
#include "test_support.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

using namespace pegulon;

namespace {

// Tests the order reminder at two levels: ReminderFor is handed made-up forecasts directly, and
// the built program is run as a child process against a private session bus. initTestCase starts
// that bus and keeps its address, which the service and the program then get through their
// environment. The service leaves its notifications in a log file that the test reads back, one
// JSON object a line. Store and log live in one temporary folder and outlast each child process,
// so the steps of notificationsOncePerOrderDay build on one another and must stay in order.
constexpr TankShape Tank2x625{.diameter = 2.0, .length = 6.25, .ends = FlatEnds};
// In seconds, the unit of the UTC times here: 15 * Day is 1 296 000 s.
constexpr std::int64_t Day = 86400;

// Eight in the morning of that date in the time zone of the run. std::tm counts years from 1900
// and months from 0, so 2028, 2, 29 becomes 128, 1, 29.
std::int64_t Local(int year, int month, int day)
{
  std::tm parts{};
  parts.tm_year = year - 1900;
  parts.tm_mon = month - 1;
  parts.tm_mday = day;
  parts.tm_hour = 8;
  // A negative value lets mktime work out whether summer time holds on that date.
  parts.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&parts));
}

} // namespace

class ReminderTest : public QObject {
  Q_OBJECT

  QTemporaryDir folder_;
  // Declared after folder_, so both processes are ended by their destructors before the folder
  // holding the bus socket is deleted.
  QProcess bus_;
  QProcess service_;
  QString address_;

  QString Store() const { return folder_.filePath(QStringLiteral("tankbuch.sqlite")); }
  QString Log() const { return folder_.filePath(QStringLiteral("notifications.jsonl")); }

  // Reads the whole log afresh at each call. A log not yet made gives an empty list, and the empty
  // piece after the last line break is skipped, so the size is the number of notifications so far.
  QList<QJsonObject> Notifications() const
  {
    QList<QJsonObject> seen;
    QFile log(Log());
    if (log.open(QIODevice::ReadOnly))
      for (const QByteArray& line : log.readAll().split('\n'))
        if (!line.isEmpty())
          seen.append(QJsonDocument::fromJson(line).object());
    return seen;
  }

  // Returns true once the service has printed "ready". Waiting for that keeps a following Remind()
  // from running before the service can take its call.
  bool StartService()
  {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    service_.setProcessEnvironment(environment);
    service_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(NOTIFICATION_SERVICE), Log()});
    return service_.waitForStarted() && service_.waitForReadyRead(20000) &&
           service_.readAllStandardOutput().contains("ready");
  }

  // Waits for the process to end, since a service still on the bus could take the reminder that
  // must fail.
  void StopService()
  {
    service_.terminate();
    service_.waitForFinished(10000);
  }

  // pegulon --erinnern on the test's bus; its exit status and standard error.
  int Remind(QString* error = nullptr)
  {
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(PEGULON_PROGRAM),
                  {QStringLiteral("--buch-datei"), Store(), QStringLiteral("--erinnern")});
    // -1 cannot be mistaken for an exit status, which is never negative; a program that did not
    // start, hung or crashed ends here, with *error left as it was.
    if (!program.waitForFinished(60000) || program.exitStatus() != QProcess::NormalExit)
      return -1;
    if (error)
      *error = QString::fromUtf8(program.readAllStandardError());
    return program.exitCode();
  }

  // Even use at 4 000 l a fortnight: the reserve within days, the order due.
  std::int64_t AddTank(Tankbuch& book, const std::string& name, double fromCm, double toCm)
  {
    // The id is looked up by name after saving, so each call on one book needs a name of its own.
    book.SaveTank({.name = name,
                   .shape = Tank2x625,
                   .reserveLitres = std::nullopt,
                   .energyKwhPerLitre = std::nullopt,
                   .forecast = {.use = TankUse::Even, .hotWaterPercent = 15.0, .leadTimeDays = 14}});
    const std::int64_t id = book.FindTank(name).value->id;
    // Read once, so that the two readings lie exactly 14 days apart and both in the past.
    const std::int64_t now = NowUtc();
    book.AddReading(id, {.timeUtc = now - 15 * Day, .heightCm = fromCm, .fromTop = false, .note = {}}, now);
    book.AddReading(id, {.timeUtc = now - Day, .heightCm = toCm, .fromTop = false, .note = {}}, now);
    return id;
  }

private slots:
  void initTestCase()
  {
    QVERIFY(folder_.isValid());
    // --nofork keeps the daemon this test's own child, which cleanupTestCase can end;
    // --print-address=1 sends the address to standard output, where it is read below.
    bus_.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                QStringLiteral("--address=unix:path=") + folder_.filePath(QStringLiteral("bus"))});
    QVERIFY2(bus_.waitForStarted() && bus_.waitForReadyRead(20000), "no dbus-daemon");
    address_ = QString::fromUtf8(bus_.readLine()).trimmed();
    QVERIFY(address_.startsWith(QStringLiteral("unix:")));
  }

  // The service goes before the bus it is connected to.
  void cleanupTestCase()
  {
    StopService();
    bus_.terminate();
    bus_.waitForFinished(10000);
  }

  // The sentence is the forecast's, the year left out within the weeks it speaks of.
  void sentence_data()
  {
    // The two enums travel as int and are cast back in sentence(). The rows show that the opening
    // words follow the use, not the kind: Heating gives "Heizöl bestellen", Even gives
    // "Nachbestellen".
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("orderNow");
    QTest::addColumn<double>("litres");
    QTest::addColumn<int>("use");
    QTest::addColumn<QString>("line"); // empty: no reminder
    QTest::newRow("order day in 6 days") << int(ForecastKind::Reaches) << false << 5700.0 << int(TankUse::Heating)
                                         << "Heizöl bestellen: Keller reicht bis etwa 20. März, bestellen Sie bis 6. "
                                            "März rund 5\u202F700 l";
    QTest::newRow("order day passed") << int(ForecastKind::Reaches) << true << 5700.0 << int(TankUse::Heating)
                                      << "Heizöl bestellen: Keller reicht bis etwa 20. März, bestellen Sie jetzt rund "
                                         "5\u202F700 l";
    QTest::newRow("reserve reached") << int(ForecastKind::ReserveReached) << true << 900.0 << int(TankUse::Even)
                                     << "Nachbestellen: Keller ist bis auf die Reserve verbraucht, bestellen Sie "
                                        "jetzt rund 900 l";
    QTest::newRow("nothing to order") << int(ForecastKind::Reaches) << false << 0.0 << int(TankUse::Heating) << "";
    QTest::newRow("no forecast") << int(ForecastKind::TooFewReadings) << false << 5700.0 << int(TankUse::Heating) << "";
  }
  void sentence()
  {
    QFETCH(int, kind);
    QFETCH(bool, orderNow);
    QFETCH(double, litres);
    QFETCH(int, use);
    QFETCH(QString, line);
    // A leap day, so the order day of 6 March is 6 days ahead, not 5.
    const std::int64_t now = Local(2028, 2, 29);
    Forecast forecast;
    forecast.kind = static_cast<ForecastKind>(kind);
    forecast.reserveTime = Local(2028, 3, 20);
    forecast.orderTime = orderNow ? Local(2028, 2, 20) : Local(2028, 3, 6);
    forecast.orderNow = orderNow;
    forecast.orderLitres = litres;
    forecast.model.use = static_cast<TankUse>(use);
    const std::optional<OrderReminder> reminder = ReminderFor("Keller", forecast, now);
    // No reminder becomes a null QString, which compares equal to the empty line of the last two
    // rows.
    QCOMPARE(reminder ? QString::fromStdString(reminder->Line()) : QString(), line);
    // Eight days ahead is not yet.
    forecast.orderTime = now + 8 * Day;
    // With the first row this pins the limit from both sides: 6 days ahead reminds, 8 days ahead
    // does not.
    forecast.orderNow = false;
    QVERIFY(!ReminderFor("Keller", forecast, now));
  }

  void notificationsOncePerOrderDay()
  {
    std::int64_t garage = 0;
    {
      // The inner block closes the book before the program opens the same file.
      OpenOutcome opened = Tankbuch::Open(Store().toStdString());
      QVERIFY(opened.book);
      AddTank(*opened.book, "Keller", 100.0, 60.0);          // due
      garage = AddTank(*opened.book, "Garage", 100.0, 99.0); // not for years
    }
    QVERIFY(StartService());
    QCOMPARE(Remind(), 0);
    QList<QJsonObject> seen = Notifications();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].value(QStringLiteral("app")).toString(), QStringLiteral("Pegulon"));
    QCOMPARE(seen[0].value(QStringLiteral("summary")).toString(), QStringLiteral("Nachbestellen"));
    const QString body = seen[0].value(QStringLiteral("body")).toString();
    // The date and the litres depend on the day of the run, so the body is matched by pattern; the
    // litres may hold a narrow no-break space between thousands.
    QVERIFY2(QRegularExpression(QStringLiteral("Keller reicht bis etwa \\d{1,2}\\. \\S+, bestellen Sie jetzt rund "
                                               "[\\d\u202F]+ l"))
                 .match(body)
                 .hasMatch(),
             qPrintable(body));

    // The window says the same at its top.
    {
      TankbuchWindow window(nullptr, {});
      QVERIFY(!window.Open(Store().toStdString()));
      auto* line = window.findChild<QLabel*>(QStringLiteral("lbl_Erinnerung"));
      QVERIFY(line);
      // The label joins summary and body, and still shows the reminder after its notification went
      // out.
      QCOMPARE(line->text(), QStringLiteral("Nachbestellen: ") + body);
    }

    // Once per order day.
    QCOMPARE(Remind(), 0);
    // Each Remind() is a new process, so what was sent must have been remembered on disk.
    QCOMPARE(Notifications().size(), 1);

    // The garage's tank falls too, but no service takes its reminder: not
    // sent, not remembered, told again once a service is there.
    {
      OpenOutcome opened = Tankbuch::Open(Store().toStdString());
      const std::int64_t now = NowUtc();
      // 40 cm an hour ago after 99 cm a day ago: a steep fall that makes this tank due as well.
      QVERIFY(
          opened.book->AddReading(garage, {.timeUtc = now - 3600, .heightCm = 40.0, .fromTop = false, .note = {}}, now)
              .saved);
    }
    StopService();
    QString error;
    QCOMPARE(Remind(&error), 1);
    QVERIFY2(error.contains(QStringLiteral("Garage: nicht gesendet")), qPrintable(error));
    QCOMPARE(Notifications().size(), 1);
    QVERIFY(StartService());
    QCOMPARE(Remind(), 0);
    seen = Notifications();
    // Two and not three: the Keller reminder was taken earlier and is not sent again along with
    // the Garage one.
    QCOMPARE(seen.size(), 2);
    QVERIFY(seen[1].value(QStringLiteral("body")).toString().startsWith(QStringLiteral("Garage ")));
    QCOMPARE(Remind(), 0);
    QCOMPARE(Notifications().size(), 2);
  }

  // Without a Tankbuch there is nothing to order: a timer may run it anyway.
  void noTankbuchNoReminder()
  {
    QProcess program;
    program.start(QStringLiteral(PEGULON_PROGRAM),
                  {QStringLiteral("--buch-datei"), folder_.filePath(QStringLiteral("none.sqlite")),
                   QStringLiteral("--erinnern")});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    // Asking for reminders must not create an empty book either.
    QVERIFY(!QFile::exists(folder_.filePath(QStringLiteral("none.sqlite"))));
  }
};

PEGULON_TEST_MAIN(ReminderTest)
#include "reminder_test.moc"
