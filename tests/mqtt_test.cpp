// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT bridge against a real broker: Debian's mosquitto on 127.0.0.1 at a
// free port, started by each test in a folder of its own and ended by its
// PID; the sensor and Home Assistant are mosquitto_pub and mosquitto_sub.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

// The polling loops stop as soon as their condition holds, so raising this lengthens failing runs
// only.
constexpr int Patience = 20000; // ms: a bound for waiting, never a measure

// Lets the kernel pick the port: bind() with port 0 assigns an unused one, getsockname() reads it
// back, and closing the probe leaves it for the broker to bind.
int FreePort()
{
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zeroed, so sin_port is 0, which asks bind() for a port of the kernel's choice.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // In and out: getsockname() reads the buffer's size here and writes back the length used.
  socklen_t size = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  // The port comes in network byte order; unconverted on a little-endian machine, 1883 (0x075B)
  // would read as 23303 (0x5B07).
  return ntohs(address.sin_port);
}

// A bare TCP connect, closed at once without a word of MQTT: true means that something listens on
// the port, not that it would accept a login.
bool Accepts(int port)
{
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(probe);
  return connected;
}

// Text that is no JSON object, the empty answer of Retained() included, gives an empty object, so
// callers see missing fields instead of an error.
QJsonObject Object(const QByteArray& json) { return QJsonDocument::fromJson(json).object(); }

} // namespace

// Runs the bridge as a child process between a mosquitto of its own and command line clients. A
// reading goes from Publish() through the broker to the bridge, whose answer is read back as a
// retained message by Retained() and StateOnceMeasured(), while WaitForLog() follows its standard
// error. Within a test the order is broker, bridge, the wait for "verbunden mit", then publishing.
// init() and cleanup() surround every data row, so no row inherits a tank, port or log from
// another.
class MqttTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  // Qt Test finds the table by the suffix _data and runs the test of the same name once for each
  // row.
  void stateDiscoveryAndStop_data();
  void stateDiscoveryAndStop();
  void payloadForms_data();
  void payloadForms();
  void badPayloads_data();
  void badPayloads();
  void repeatedRefusalLoggedSparingly();
  void brokerRestart();
  void burstLosesNothing();
  void periodZeroStoresNothing();
  void accessFile_data();
  void accessFile();
  void tls_data();
  void tls();
  void discoveryAfterHomeAssistantRestart();
  void discoveryRemoved();

private:
  bool StartBroker(const QString& extra = {});
  void StopBroker();
  QProcessEnvironment Environment() const;
  QByteArray Run(const QStringList& arguments, int* status = nullptr, const QString& program = PEGULON_PROGRAM);
  bool StartBridge(const QStringList& options);
  bool WaitForLog(const QString& text, int times = 1);
  void Publish(const QByteArray& payload, const QString& topic = "sensor/abstand");
  QByteArray Retained(const QString& topic, int count = 1);
  QJsonObject StateOnceMeasured(double cm);
  int StopBridge();

  // Home folder of the program and place of all configs, keys and passwords. init() replaces it,
  // which deletes the old folder, after cleanup() has ended the processes using it.
  std::unique_ptr<QTemporaryDir> dir_;
  std::unique_ptr<QProcess> broker_;
  std::unique_ptr<QProcess> bridge_;
  // Run() adds the program's error output here too. Only init() empties it, so occurrences are
  // counted over the whole test.
  QString log_; // the bridge's standard error so far
  // Chosen once per test and kept when the broker restarts, so that the bridge finds the new one
  // at the old address.
  int port_ = 0;
  // Path of the config file, empty until the first StartBroker(); a later start without extra
  // lines uses the file again.
  QString brokerConfig_;
  // Publish() and Retained() append these to their arguments; tls() puts the CA option here as
  // well.
  QStringList login_; // mosquitto_pub's and mosquitto_sub's, for a broker with passwords
};

// The folder has to exist before Run(), because Environment() makes it the program's home and the
// tank is stored there.
void MqttTest::init()
{
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  port_ = FreePort();
  log_.clear();
  brokerConfig_.clear();
  login_.clear();
  int status = -1;
  // The name comes back in lower case in the topics, as in pegulon/keller/zustand. The diameter of
  // 2 m is the 200 cm from which readings taken from above are subtracted.
  Run({"--buch-tank", "Keller", "2", "6,25"}, &status);
  QCOMPARE(status, 0);
}

// Also runs after a failed check, when the bridge may still be up. It is killed before the broker
// stops, so it does not start reconnecting.
void MqttTest::cleanup()
{
  if (bridge_ && bridge_->state() != QProcess::NotRunning) {
    bridge_->kill();
    bridge_->waitForFinished();
  }
  bridge_.reset();
  StopBroker();
}

// Writes the config if needed, starts mosquitto and returns only once the port answers, so that a
// client started next is not turned away.
bool MqttTest::StartBroker(const QString& extra)
{
  // A restart without extra keeps the file as it is, with the access rules of the first start;
  // extra lines write it anew.
  if (brokerConfig_.isEmpty() || !extra.isEmpty()) {
    brokerConfig_ = dir_->filePath("mosquitto.conf");
    QFile config(brokerConfig_);
    if (!config.open(QIODevice::WriteOnly))
      return false;
    config.write(QStringLiteral("listener %1 127.0.0.1\n").arg(port_).toUtf8());
    // As root the broker would read its password file as the user mosquitto,
    // who may not enter the test's folder.
    if (::getuid() == 0)
      config.write("user root\n");
    // The extra lines replace the anonymous access, they do not add to it: a caller passing any
    // must settle access itself, as tls() does.
    config.write(extra.isEmpty() ? "allow_anonymous true\n" : extra.toUtf8());
  }
  broker_ = std::make_unique<QProcess>();
  // Merged, so that the warning below shows the broker's error output too.
  broker_->setProcessChannelMode(QProcess::MergedChannels);
  broker_->start(MOSQUITTO, {"-c", brokerConfig_});
  if (!broker_->waitForStarted()) {
    qWarning("mosquitto is missing: tools/install-packages.sh test");
    return false;
  }
  // Ends on the first accepted connection, at the deadline, or when the broker exits; a config it
  // rejects therefore fails at once, not after 20 seconds.
  QDeadlineTimer deadline(Patience);
  while (!Accepts(port_) && !deadline.hasExpired() && broker_->state() == QProcess::Running)
    QTest::qWait(20);
  if (!Accepts(port_))
    qWarning("the broker does not listen: %s", broker_->readAll().constData());
  return Accepts(port_);
}

// Asks with SIGTERM and kills only after the deadline. The second wait collects a killed process
// and returns at once for one already finished. Without a broker nothing happens, so cleanup() may
// call this after a test has stopped it.
void MqttTest::StopBroker()
{
  if (!broker_)
    return;
  broker_->terminate(); // SIGTERM to its PID
  if (!broker_->waitForFinished(Patience))
    broker_->kill();
  broker_->waitForFinished();
  broker_.reset();
}

// Home and data folder point into the test's folder, which keeps the user's own Tankbuch out of
// reach and gives the bridge and the one-off runs the same one. UTC makes dates independent of the
// machine's time zone.
QProcessEnvironment MqttTest::Environment() const
{
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("HOME", dir_->path());
  environment.insert("XDG_DATA_HOME", dir_->path());
  environment.insert("TZ", "UTC");
  // systemd sets this for services whose output goes to the journal; removed, so that the
  // program's surroundings do not depend on how the tests were started.
  environment.remove("JOURNAL_STREAM");
  return environment;
}

// One program run from start to end, returning its standard output. The other tools, such as
// mosquitto_passwd, get the same environment, but their error output stays out of log_.
QByteArray MqttTest::Run(const QStringList& arguments, int* status, const QString& program)
{
  QProcess process;
  process.setProcessEnvironment(Environment());
  process.start(program, arguments);
  // End of input at once, so a program reading standard input does not wait for more.
  process.closeWriteChannel();
  process.waitForFinished(Patience);
  // A crash becomes -1, which no normal exit code can be.
  if (status)
    *status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
  const QByteArray err = process.readAllStandardError();
  if (!err.isEmpty() && program == PEGULON_PROGRAM)
    log_ += QString::fromUtf8(err);
  return process.readAllStandardOutput();
}

// True means only that the process started; the connection comes later and is awaited with
// WaitForLog("verbunden mit"). Its options follow the fixed ones for broker and topic.
bool MqttTest::StartBridge(const QStringList& options)
{
  bridge_ = std::make_unique<QProcess>();
  bridge_->setProcessEnvironment(Environment());
  bridge_->start(PEGULON_PROGRAM,
                 QStringList{"--mqtt", QStringLiteral("127.0.0.1:%1").arg(port_), "--thema", "sensor/abstand"} +
                     options);
  return bridge_->waitForStarted();
}

// The bridge's log is the sync point: each event is a line.
bool MqttTest::WaitForLog(const QString& text, int times)
{
  // The text is counted in everything logged since init(), so a repeated event needs the total:
  // the second connection is awaited with times = 2. A line already read satisfies the call
  // without waiting.
  QDeadlineTimer deadline(Patience);
  while (log_.count(text) < times && !deadline.hasExpired()) {
    // The result does not matter: the wait gives QProcess time to take in output, and standard
    // error is read in every round.
    bridge_->waitForReadyRead(100);
    log_ += QString::fromUtf8(bridge_->readAllStandardError());
  }
  if (log_.count(text) < times)
    qWarning("waited for %s in:\n%s", qPrintable(text), qPrintable(log_));
  return log_.count(text) >= times;
}

// Sends one message that is not retained, so the bridge has to be connected before. A failed check
// in here marks the test as failed but returns only from this helper.
void MqttTest::Publish(const QByteArray& payload, const QString& topic)
{
  QProcess publish;
  const QStringList where = QStringList{"-h", "127.0.0.1", "-p", QString::number(port_), "-t", topic} + login_;
  // The payload goes through standard input, as one whole message with -s: 1 MB would be too long
  // for an argument, and newlines stay inside it. An empty one needs -n.
  publish.start("mosquitto_pub", where + (payload.isEmpty() ? QStringList{"-n"} : QStringList{"-s"}));
  publish.write(payload);
  publish.closeWriteChannel();
  QVERIFY(publish.waitForFinished(Patience));
  QCOMPARE(publish.exitCode(), 0);
}

// What the broker keeps on the topic (or its subtree, "-v" lines), as
// Home Assistant reads it on subscribing.
QByteArray MqttTest::Retained(const QString& topic, int count)
{
  // Ends after count messages or after 2 seconds, whichever comes first. A topic without a
  // retained message thus costs 2 seconds and gives an empty result, and messages beyond count are
  // not seen. Trimming takes the last newline: seven lines come back with six.
  QProcess subscribe;
  subscribe.start("mosquitto_sub", QStringList{"-h", "127.0.0.1", "-p", QString::number(port_), "-t", topic, "-C",
                                               QString::number(count), "-W", "2", count > 1 ? "-v" : "-N"} +
                                       login_);
  subscribe.waitForFinished(Patience);
  return subscribe.readAllStandardOutput().trimmed();
}

// The state once the bridge has answered the reading of cm.
QJsonObject MqttTest::StateOnceMeasured(double cm)
{
  // Asks the broker until messwert_cm equals cm exactly. At the deadline the last state read is
  // returned, possibly empty or an older one, so callers still check what they get.
  QDeadlineTimer deadline(Patience);
  QJsonObject state;
  do {
    // No pause is needed between rounds: while the topic is empty, each call waits up to 2 seconds
    // by itself.
    state = Object(Retained("pegulon/keller/zustand"));
  } while (state.value("messwert_cm").toDouble(-1) != cm && !deadline.hasExpired());
  return state;
}

// Ends the bridge with SIGTERM and returns its exit code, or -1 if it hangs or crashes. The rest
// of its error output goes into log_ here, so checks on the complete log belong after this call.
int MqttTest::StopBridge()
{
  bridge_->terminate();
  if (!bridge_->waitForFinished(Patience))
    return -1;
  log_ += QString::fromUtf8(bridge_->readAllStandardError());
  return bridge_->exitStatus() == QProcess::NormalExit ? bridge_->exitCode() : -1;
}

// A sensor 12 cm above the top inside of a 2 m × 6,25 m tank measures 57 cm:
// the state has the litres of the command line, Home Assistant finds its
// sensors, the Tankbuch the reading, and the end says "offline".
void MqttTest::stateDiscoveryAndStop_data()
{
  QTest::addColumn<QStringList>("version");
  // No option at all: the row tests the protocol the bridge uses by default.
  QTest::newRow("MQTT 3.1.1") << QStringList{};
  QTest::newRow("MQTT 5") << QStringList{"--mqtt-version", "5"};
}

// Checks one reading along its whole way and takes the expected values from other runs of the
// program, so that bridge and command line have to agree.
void MqttTest::stateDiscoveryAndStop()
{
  QFETCH(QStringList, version);
  // Two dips before, so that there is a forecast to carry.
  int status = -1;
  // Older dip first: 180 cm 20 days ago and 170 cm 10 days ago, so the level falls by 1 cm a day
  // before the sensor reports 155 cm.
  for (const auto& [days, height] : {std::pair{20, "180"}, {10, "170"}}) {
    Run({"--buch-peilung", height, "--zeit", QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODate)},
        &status);
    QCOMPARE(status, 0);
  }
  QVERIFY(StartBroker());
  QVERIFY(StartBridge(QStringList{"--von-oben", "--versatz", "12"} + version));
  QVERIFY(WaitForLog("verbunden mit"));
  QCOMPARE(Retained("pegulon/keller/status"), QByteArray("online"));
  Publish("57");
  const QJsonObject state = StateOnceMeasured(57);
  // The command line prints litres and percent separated by a tab; they are the expected values
  // for the state.
  const QList<QByteArray> answer =
      Run({"--punkt", "--von-oben", "--versatz", "12", "--liter", "57", "2", "6.25"}).trimmed().split('\t');
  QCOMPARE(answer.size(), 2);
  QVERIFY(qAbs(state.value("liter").toDouble() - answer[0].toDouble()) < 1e-9);
  QVERIFY(qAbs(state.value("prozent").toDouble() - answer[1].toDouble()) < 1e-9);
  // 57 cm less the offset of 12 leaves 45 cm of air, and 200 - 45 = 155.
  QCOMPARE(state.value("hoehe_cm").toDouble(), 155.0);
  QVERIFY(QDateTime::fromString(state.value("zeit").toString(), Qt::ISODate).isValid());

  // One config for each sensor. With fewer than seven the subscription runs out and the size check
  // fails.
  const QList<QByteArray> lines = Retained("homeassistant/#", 7).split('\n');
  QCOMPARE(lines.size(), 7);
  QSet<QString> ids;
  QSet<QString> names;
  for (const QByteArray& line : lines) {
    // A "-v" line is topic, space, payload. Only the first space separates them, as the JSON may
    // hold more.
    const QByteArray topic = line.left(line.indexOf(' '));
    const QJsonObject config = Object(line.mid(line.indexOf(' ') + 1));
    QVERIFY2(topic.startsWith("homeassistant/sensor/pegulon_keller/") && topic.endsWith("/config"), topic);
    // Collected in sets, so two sensors sharing an id or a name leave fewer than seven and fail
    // below.
    ids.insert(config.value("unique_id").toString());
    names.insert(config.value("name").toString());
    QCOMPARE(config.value("state_topic").toString(), "pegulon/keller/zustand");
    QCOMPARE(config.value("availability_topic").toString(), "pegulon/keller/status");
    QCOMPARE(config.value("device").toObject().value("name").toString(), "Pegulon Keller");
    // The template's value_json.liter, for example, gives "liter". Each sensor must point to a
    // field the state really has; a template without a match gives an empty name and fails.
    const QString field =
        QRegularExpression("value_json\\.(\\w+)").match(config.value("value_template").toString()).captured(1);
    QVERIFY2(state.contains(field), qPrintable(field));
    if (config.value("name") == "Inhalt") {
      QCOMPARE(config.value("device_class").toString(), "volume_storage");
      QCOMPARE(config.value("unit_of_measurement").toString(), "L");
      QCOMPARE(config.value("state_class").toString(), "measurement");
    }
    if (config.value("name") == "Vorrat reicht bis" || config.value("name") == "Bestellen bis")
      QCOMPARE(config.value("device_class").toString(), "date");
  }
  QCOMPARE(ids.size(), 7);
  QCOMPARE(names, (QSet<QString>{"Inhalt", "Füllung", "Füllhöhe", "Vorrat reicht bis", "Tage", "Bestellen bis",
                                 "Bestellmenge"}));
  // Awaited before the bridge is stopped, so the entry is made while it runs and not only on
  // ending.
  QVERIFY(WaitForLog("Peilung eingetragen (Keller)"));

  QCOMPARE(StopBridge(), 0);
  QCOMPARE(Retained("pegulon/keller/status"), QByteArray("offline"));
  const QJsonArray entries = Object(Run({"--buch", "--json"})).value("eintraege").toArray();
  // The two dips from the start and the sensor's reading.
  QCOMPARE(entries.size(), 3);
  QCOMPARE(entries[2].toObject().value("fuellhoehe_cm").toDouble(), 155.0);
  const QJsonObject forecast = Object(Run({"--prognose", "--json"}));
  QCOMPARE(forecast.value("prognose").toString(), "reicht");
  // The state was read before the bridge stopped, the forecast is worked out afterwards from the
  // Tankbuch: equal fields show that the state already took the new reading into account.
  for (const char* field : {"datum", "tage", "bestellen_bis", "bestellmenge_l"})
    QCOMPARE(state.value(field), forecast.value(field));
}

// Numbers as sensors send them, in the units they measure in.
void MqttTest::payloadForms_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QByteArray>("payload");
  // Every row means 57 cm: 570 mm and 0.57 m are converted, and the spaces and newline around a
  // number have to be ignored.
  QTest::newRow("decimal point") << QStringList{} << QByteArray("57.0\n");
  QTest::newRow("decimal comma") << QStringList{} << QByteArray(" 57,0 ");
  // The dot in sensor.mm leads into a nested object.
  QTest::newRow("millimetres in JSON") << QStringList{"--wert", "sensor.mm", "--einheit", "mm"}
                                       << QByteArray(R"({"sensor":{"mm":570,"ok":true}})");
  QTest::newRow("metres as a text in JSON")
      << QStringList{"--wert", "abstand", "--einheit", "m"} << QByteArray(R"({"abstand":"0.57"})");
}

void MqttTest::payloadForms()
{
  QFETCH(QStringList, options);
  QFETCH(QByteArray, payload);
  QVERIFY(StartBroker());
  QVERIFY(StartBridge(QStringList{"--von-oben", "--versatz", "12"} + options));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish(payload);
  // messwert_cm is in centimetres whatever the sensor's unit, and the comparison has no tolerance:
  // 0.57 m must come out as exactly 57.
  const QJsonObject state = StateOnceMeasured(57);
  QCOMPARE(state.value("hoehe_cm").toDouble(), 155.0);
}

// A bad payload is named in the log, escaped and cut short, leaves the
// state as it was, and the next good one is answered.
void MqttTest::badPayloads_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QByteArray>("payload");
  QTest::addColumn<QString>("message"); // empty: the broker does not even send it

  const QStringList plain = {"--von-oben", "--versatz", "12"};
  QTest::newRow("text") << plain << QByteArray("abc") << "sensor/abstand: „abc“ verworfen: keine Zahl";
  // Well-formed, but beyond the range of a double.
  QTest::newRow("infinite") << plain << QByteArray("1e999") << "„1e999“ verworfen: keine Zahl";
  QTest::newRow("empty") << plain << QByteArray() << "„“ verworfen: die Nachricht ist leer";
  // -50 less the offset of 12 is the -62 in the message.
  QTest::newRow("above the top") << plain << QByteArray("-50")
                                 << "„-50“ verworfen: Die Höhe -62 cm liegt nicht zwischen 0 cm und dem Durchmesser";
  // The escape character and the newline must appear as \x1b and \x0a, so a payload can neither
  // steer a terminal nor start a log line of its own.
  QTest::newRow("control characters") << plain << QByteArray("5\x1b[2J\n7")
                                      << "„5\\x1b[2J\\x0a7“ verworfen: keine Zahl";
  // 1 << 20 is 1048576 bytes; the log names the length instead of showing the whole text.
  QTest::newRow("1 MB") << plain << QByteArray(1 << 20, '5')
                        << "(gekürzt, 1048576 Bytes) verworfen: die Nachricht ist mit 1048576 Bytes länger als 16384";
  // An MQTT 5 client can announce a largest packet size, and the broker then drops longer messages
  // instead of delivering them, which is why no log line is expected.
  QTest::newRow("1 MB, MQTT 5") << plain + QStringList{"--mqtt-version", "5"} << QByteArray(1 << 20, '5') << "";
  QTest::newRow("JSON without the field")
      << plain + QStringList{"--wert", "sensor.mm"} << QByteArray(R"({"sensor":{"cm":57}})")
      << "verworfen: das Feld „sensor.mm“ fehlt";
  QTest::newRow("no JSON") << plain + QStringList{"--wert", "abstand"} << QByteArray("{57")
                           << "verworfen: kein JSON, erwartet ein Objekt mit dem Feld „abstand“";
}

// Brackets the bad payload with two good ones: 57 gives the state that must survive, 60 shows that
// the bridge still answers.
void MqttTest::badPayloads()
{
  QFETCH(QStringList, options);
  QFETCH(QByteArray, payload);
  QFETCH(QString, message);
  const bool json = options.contains("--wert");
  QVERIFY(StartBroker());
  QVERIFY(StartBridge(options));
  QVERIFY(WaitForLog("verbunden mit"));
  // One object serves both JSON rows, holding abstand as well as sensor.mm. These rows set no
  // unit, so the 57 under "mm" is taken as centimetres.
  Publish(json ? R"({"abstand":57,"sensor":{"mm":57}})" : "57");
  const QJsonObject before = StateOnceMeasured(57);
  QVERIFY(!before.isEmpty());
  Publish(payload);
  if (!message.isEmpty()) {
    QVERIFY(WaitForLog(message));
    // The whole object is compared, its time included, so publishing the old values again with a
    // new time would fail too.
    QCOMPARE(Object(Retained("pegulon/keller/zustand")), before);
  }
  QCOMPARE(bridge_->state(), QProcess::Running);
  Publish(json ? R"({"abstand":60,"sensor":{"mm":60}})" : "60");
  QCOMPARE(StateOnceMeasured(60).value("messwert_cm").toDouble(), 60.0);
  // Exactly one refusal: neither good reading may be refused, and the bad one is not logged twice.
  QCOMPARE(log_.count("verworfen"), message.isEmpty() ? 0 : 1);
  QCOMPARE(StopBridge(), 0);
}

// A sensor sending the same bad payload again and again fills the log once,
// then at the 10th time; a good reading in between starts the count anew.
void MqttTest::repeatedRefusalLoggedSparingly()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({}));
  QVERIFY(WaitForLog("verbunden mit"));
  QProcess publish;
  // With -l each input line becomes a message of its own over one connection, which keeps them in
  // order.
  publish.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", "sensor/abstand", "-l"});
  // Of the twelve, the 1st and the 10th are logged; 80 ends the series, so the "abc" after it
  // counts as a first again. That makes three lines, one of them with the count.
  publish.write(QByteArray("abc\n").repeated(12) + "80\nabc\n");
  publish.closeWriteChannel();
  QVERIFY(publish.waitForFinished(Patience));
  QVERIFY(WaitForLog("„abc“ verworfen: keine Zahl", 3));
  // Without --von-oben the reading is the height itself, and the refused "abc" after it leaves the
  // state at 80.
  QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  QCOMPARE(StopBridge(), 0);
  QCOMPARE(log_.count("„abc“ verworfen"), 3);
  QCOMPARE(log_.count("(zum 10. Mal in Folge)"), 1);
}

// A broker that goes and comes back on the same port: the bridge connects
// again, subscribes again, and gives the new broker, which kept nothing,
// its discovery, "online" and the last state.
void MqttTest::brokerRestart()
{
  // The config asks for no persistence, so the second broker starts without retained messages and
  // whatever is found there was sent by the bridge after reconnecting.
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({}));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish("80");
  QVERIFY(!StateOnceMeasured(80).isEmpty());
  StopBroker();
  // The loss must be noticed before the new broker starts; the second "verbunden mit" then belongs
  // to a new connection.
  QVERIFY(WaitForLog("ist getrennt; neuer Versuch in 1 Sekunde"));
  QVERIFY(StartBroker());
  QVERIFY(WaitForLog("verbunden mit", 2));
  QCOMPARE(Retained("pegulon/keller/status"), QByteArray("online"));
  QCOMPARE(Object(Retained("pegulon/keller/zustand")).value("messwert_cm").toDouble(), 80.0);
  // Seven configs, joined by six newlines.
  QCOMPARE(Retained("homeassistant/#", 7).count('\n'), 6);
  // Only a renewed subscription brings this reading to the bridge; the retained topics alone would
  // not show that.
  Publish("90");
  QCOMPARE(StateOnceMeasured(90).value("hoehe_cm").toDouble(), 90.0);
  QCOMPARE(StopBridge(), 0);
}

// 10 000 readings at once: the last state is the last reading, and the
// Tankbuch holds the first one and the median of all the others.
void MqttTest::burstLosesNothing()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({"--von-oben"}));
  QVERIFY(WaitForLog("verbunden mit"));
  QByteArray lines = "50\n";
  // 9998 lines, half of them 40 and half 50. With the final 45.5 there are 4999 values on either
  // side of it, so the median is 45.5.
  for (int i = 1; i < 9999; ++i)
    lines += i % 2 ? "40\n" : "50\n";
  lines += "45.5\n"; // the median of the 9 999 after the first, and the last
  QProcess publish;
  publish.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", "sensor/abstand", "-l"});
  publish.write(lines);
  publish.closeWriteChannel();
  QVERIFY(publish.waitForFinished(Patience));
  // Measured from above without an offset: 200 - 45.5 = 154.5.
  QCOMPARE(StateOnceMeasured(45.5).value("hoehe_cm").toDouble(), 154.5);
  QCOMPARE(StopBridge(), 0);
  // Checked after the stop, when log_ is complete.
  QVERIFY2(log_.contains("Median aus 9999 Messungen"), qPrintable(log_));
  const QJsonArray entries = Object(Run({"--buch", "--json"})).value("eintraege").toArray();
  QCOMPARE(entries.size(), 2);
  // In the Tankbuch hoehe_cm is the reading as measured, here the distance from above; in the
  // state the same name means the filling height. The book's filling height is fuellhoehe_cm.
  QCOMPARE(entries[0].toObject().value("hoehe_cm").toDouble(), 50.0);
  QCOMPARE(entries[1].toObject().value("hoehe_cm").toDouble(), 45.5);
}

// --buch-alle 0: the state for every reading, nothing into the Tankbuch.
void MqttTest::periodZeroStoresNothing()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({"--buch-alle", "0"}));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish("80");
  Publish("81");
  // Waiting for the second reading makes sure that both were handled before the checks below.
  QCOMPARE(StateOnceMeasured(81).value("hoehe_cm").toDouble(), 81.0);
  QCOMPARE(StopBridge(), 0);
  QVERIFY(!log_.contains("Peilung eingetragen"));
  QCOMPARE(Object(Run({"--buch", "--json"})).value("eintraege").toArray().size(), 0);
  // The forecast is still the Tankbuch's, none yet.
  QVERIFY(Object(Retained("pegulon/keller/zustand")).value("datum").isNull());
}

// The credentials file: only its owner may read it, and its password opens
// a broker that wants one; a wrong one is said so, and never shown.
void MqttTest::accessFile_data()
{
  QTest::addColumn<int>("mode");
  QTest::addColumn<QByteArray>("password");
  QTest::addColumn<QString>("message");
  // The modes are octal: 0600 is the owner alone, 0640 adds reading for the group, 0604 for all
  // others.
  QTest::newRow("owner only, right password") << 0600 << QByteArray("Tank-geheim") << "verbunden mit";
  QTest::newRow("wrong password")
      << 0600 << QByteArray("falsch-geheim")
      << "lehnt die Verbindung ab: Benutzer oder Passwort falsch, oder der Benutzer darf nicht";
  QTest::newRow("group may read") << 0640 << QByteArray("Tank-geheim") << "für andere lesbar (Modus 0640)";
  QTest::newRow("others may read") << 0604 << QByteArray("Tank-geheim") << "für andere lesbar (Modus 0604)";
}

void MqttTest::accessFile()
{
  QFETCH(int, mode);
  QFETCH(QByteArray, password);
  QFETCH(QString, message);
  const QString passwords = dir_->filePath("passwords");
  int status = -1;
  // -c creates the file, -b takes the password from the arguments instead of asking for it.
  Run({"-c", "-b", passwords, "heizung", "Tank-geheim"}, &status, "mosquitto_passwd");
  QCOMPARE(status, 0);
  QVERIFY(StartBroker(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords)));
  // The test's own clients log in with the right password in every row, whatever the bridge is
  // given.
  login_ = {"-u", "heizung", "-P", "Tank-geheim"};
  const QString access = dir_->filePath("zugang");
  QFile file(access);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("# der Broker im Keller\nbenutzer = heizung\npasswort = " + password + "\n");
  file.close();
  // Set explicitly after writing, as the mode of a new file depends on the umask.
  QVERIFY(::chmod(access.toLocal8Bit().constData(), static_cast<mode_t>(mode)) == 0);

  QVERIFY(StartBridge({"--mqtt-zugang", access}));
  QVERIFY(WaitForLog(message));
  if (mode == 0600 && password == "Tank-geheim") {
    Publish("80");
    QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  }
  // Only the file's mode decides how the bridge ends: refused by the broker, it stays up until
  // stopped and exits with 0; with a file others may read, it ends by itself with 1.
  if (mode == 0600) {
    QCOMPARE(StopBridge(), 0);
  } else {
    bridge_->waitForFinished(Patience);
    QCOMPARE(bridge_->state(), QProcess::NotRunning);
    QCOMPARE(bridge_->exitCode(), 1);
  }
  // The last of the error output has to be in log_ before it is searched for the password.
  log_ += QString::fromUtf8(bridge_->readAllStandardError());
  QVERIFY(!log_.contains(QString::fromUtf8(password)));
}

// Home Assistant, restarted, says "online" on its status topic: the bridge
// sends its configs again, here to a broker that lost one.
void MqttTest::discoveryAfterHomeAssistantRestart()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({}));
  QVERIFY(WaitForLog("verbunden mit"));
  const QString config = "homeassistant/sensor/pegulon_keller/inhalt/config";
  // Kept to compare byte for byte: the config sent again must be the same one.
  const QByteArray sent = Retained(config);
  QVERIFY(!sent.isEmpty());
  QProcess clear;
  // An empty retained message deletes what the broker keeps on a topic.
  clear.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", config, "-r", "-n"});
  QVERIFY(clear.waitForFinished(Patience));
  QCOMPARE(Retained(config), QByteArray());
  // Not retained, so it reaches the bridge as a live message, like Home Assistant's own
  // announcement.
  Publish("online", "homeassistant/status");
  QDeadlineTimer deadline(Patience);
  while (Retained(config) != sent && !deadline.hasExpired())
    QTest::qWait(50);
  QCOMPARE(Retained(config), sent);
  QCOMPARE(StopBridge(), 0);
}

// TLS against the CA named in the credentials file; a broker whose
// certificate another CA signed is refused, and said so.
void MqttTest::tls_data()
{
  QTest::addColumn<bool>("rightCa");
  QTest::newRow("the broker's CA") << true;
  QTest::newRow("another CA") << false;
}

void MqttTest::tls()
{
  QFETCH(bool, rightCa);
  // Works inside the test's folder, so the file names in the arguments can stay relative.
  const auto openssl = [&](const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(dir_->path());
    process.start("openssl", arguments);
    return process.waitForFinished(Patience) && process.exitCode() == 0;
  };
  // -nodes leaves the keys without a passphrase, which the broker would otherwise ask for at its
  // start.
  const QStringList newKey{"-newkey", "rsa:2048", "-nodes", "-days", "2"};
  QVERIFY(openssl(QStringList{"req", "-x509"} + newKey +
                  QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Pegulon Test"}));
  // A second, unrelated CA that signs nothing here; the bridge is given it in the failing row.
  QVERIFY(openssl(QStringList{"req", "-x509"} + newKey +
                  QStringList{"-keyout", "other.key", "-out", "other.pem", "-subj", "/CN=Fremd"}));
  QVERIFY(openssl(QStringList{"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
  // Without -copy_extensions the IP entry of the request would not get into the signed
  // certificate.
  QVERIFY(openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                   "server.pem", "-days", "2", "-copy_extensions", "copy"}));
  QVERIFY(StartBroker(QStringLiteral("allow_anonymous true\ncafile %1\ncertfile %2\nkeyfile %3\n")
                          .arg(dir_->filePath("ca.pem"), dir_->filePath("server.pem"), dir_->filePath("server.key"))));
  // Makes the test's clients speak TLS; they trust the right CA in both rows.
  login_ = {"--cafile", dir_->filePath("ca.pem")};
  const QString access = dir_->filePath("zugang");
  QFile file(access);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("ca = " + dir_->filePath(rightCa ? "ca.pem" : "other.pem").toUtf8() + "\n");
  file.close();
  // A file readable by others would end the bridge before any TLS, as accessFile() shows.
  QVERIFY(::chmod(access.toLocal8Bit().constData(), 0600) == 0);
  QVERIFY(StartBridge({"--mqtt-zugang", access}));
  if (rightCa) {
    QVERIFY(WaitForLog("verbunden mit"));
    Publish("80");
    QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  } else {
    QVERIFY(WaitForLog("TLS scheitert: das Zertifikat des Brokers ist nicht von der CA aus --mqtt-zugang"));
    QVERIFY(!log_.contains("verbunden mit"));
  }
  // A failed handshake does not end the bridge either: it runs until stopped and exits with 0.
  QCOMPARE(StopBridge(), 0);
}

// --ha-entfernen takes the tank's sensors out of Home Assistant and its
// retained topics off the broker.
void MqttTest::discoveryRemoved()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({}));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish("80");
  QVERIFY(!StateOnceMeasured(80).isEmpty());
  // The bridge stops first, leaving its configs, state and "offline" on the broker for the next
  // run to remove.
  QCOMPARE(StopBridge(), 0);
  int status = -1;
  Run({"--mqtt", QStringLiteral("127.0.0.1:%1").arg(port_), "--ha-entfernen"}, &status);
  QCOMPARE(status, 0);
  // One message in the subtree would be enough to fail this; an empty answer after 2 seconds means
  // that nothing is kept.
  QCOMPARE(Retained("homeassistant/#"), QByteArray());
  QCOMPARE(Retained("pegulon/#"), QByteArray());
}

// The guiless main sets up a QCoreApplication, enough for processes and timers, so no display is
// needed.
QTEST_GUILESS_MAIN(MqttTest)
#include "mqtt_test.moc"
