// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT bridge against a real broker: Debian's mosquitto on 127.0.0.1 at a
// free port, started by each test in a folder of its own and ended by its
// PID; the sensor and Home Assistant are mosquitto_pub and mosquitto_sub.
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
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

class MqttTest : public QObject {
  Q_OBJECT
private slots:
  void init();
  void cleanup();
  void stateDiscoveryAndStop_data();
  void stateDiscoveryAndStop();
  void payloadForms_data();
  void payloadForms();
  void badPayloads_data();
  void badPayloads();
  void badPayloadFloodRateLimited();
  void retainedIsStateNotReading_data();
  void retainedIsStateNotReading();
  void idsOfTanks();
  void wrongStartRefused_data();
  void wrongStartRefused();
  void refusedPublicationSaid();
  void hangUpKeepsMedian();
  void forecastFollowsTankbuch();
  void calibrationDeviationInState();
  void outsideTemperature_data();
  void outsideTemperature();
  void streamKeepsWalSmall();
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
  QJsonObject StateOnce(const QString& field, double value);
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

// The state once its field has that value.
QJsonObject MqttTest::StateOnce(const QString& field, double value)
{
  QDeadlineTimer deadline(Patience);
  QJsonObject state;
  do {
    state = Object(Retained("pegulon/keller/zustand"));
  } while (state.value(field).toDouble(-1000) != value && !deadline.hasExpired());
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

void MqttTest::stateDiscoveryAndStop()
{
  QFETCH(QStringList, version);
  // Two dips before, so that there is a forecast to carry.
  int status = -1;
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
  const QList<QByteArray> answer =
      Run({"--punkt", "--von-oben", "--versatz", "12", "--liter", "57", "2", "6.25"}).trimmed().split('\t');
  QCOMPARE(answer.size(), 2);
  QVERIFY(qAbs(state.value("liter").toDouble() - answer[0].toDouble()) < 1e-9);
  QVERIFY(qAbs(state.value("prozent").toDouble() - answer[1].toDouble()) < 1e-9);
  QCOMPARE(state.value("hoehe_cm").toDouble(), 155.0);
  QVERIFY(QDateTime::fromString(state.value("zeit").toString(), Qt::ISODate).isValid());

  const QList<QByteArray> lines = Retained("homeassistant/#", 7).split('\n');
  QCOMPARE(lines.size(), 7);
  QSet<QString> ids;
  QSet<QString> names;
  for (const QByteArray& line : lines) {
    const QByteArray topic = line.left(line.indexOf(' '));
    const QJsonObject config = Object(line.mid(line.indexOf(' ') + 1));
    QVERIFY2(topic.startsWith("homeassistant/sensor/pegulon_keller/") && topic.endsWith("/config"), topic);
    ids.insert(config.value("unique_id").toString());
    names.insert(config.value("name").toString());
    QCOMPARE(config.value("state_topic").toString(), "pegulon/keller/zustand");
    QCOMPARE(config.value("availability").toArray().at(0).toObject().value("topic").toString(),
             "pegulon/keller/status");
    QCOMPARE(config.value("availability_mode").toString(), "all");
    QCOMPARE(config.value("device").toObject().value("name").toString(), "Pegulon Keller");
    // object_id for Home Assistant before 2025.10, default_entity_id from then on
    QCOMPARE(config.value("default_entity_id").toString(), "sensor." + config.value("object_id").toString());
    QVERIFY(config.value("default_entity_id").toString().startsWith("sensor.pegulon_keller_"));
    QCOMPARE(config.value("origin").toObject().value("name").toString(), "Pegulon");
    QVERIFY(!config.value("origin").toObject().value("sw_version").toString().isEmpty());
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
  // Each template as Home Assistant's jinja2 renders it, with and without a forecast.
  QFile configs(dir_->filePath("configs"));
  QVERIFY(configs.open(QIODevice::WriteOnly));
  configs.write(lines.join('\n') + "\n");
  configs.close();
  QProcess render;
  render.setProcessChannelMode(QProcess::MergedChannels);
  render.start("python3", {HA_TEMPLATES_TEST, configs.fileName()});
  QVERIFY(render.waitForFinished(Patience));
  const QByteArray rendered = render.readAll();
  if (render.exitCode() == 77)
    qWarning("%s", rendered.constData()); // python3-jinja2: tools/install-packages.sh test
  else
    QVERIFY2(render.exitStatus() == QProcess::NormalExit && render.exitCode() == 0, rendered.constData());
  QCOMPARE(names, (QSet<QString>{"Inhalt", "Füllung", "Füllhöhe", "Vorrat reicht bis", "Tage", "Bestellen bis",
                                 "Bestellmenge"}));
  QVERIFY(WaitForLog("Peilung eingetragen (Keller)"));

  QCOMPARE(StopBridge(), 0);
  QCOMPARE(Retained("pegulon/keller/status"), QByteArray("offline"));
  const QJsonArray entries = Object(Run({"--buch", "--json"})).value("eintraege").toArray();
  QCOMPARE(entries.size(), 3);
  QCOMPARE(entries[2].toObject().value("fuellhoehe_cm").toDouble(), 155.0);
  const QJsonObject forecast = Object(Run({"--prognose", "--json"}));
  QCOMPARE(forecast.value("prognose").toString(), "reicht");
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
  QTest::newRow("infinite") << plain << QByteArray("1e999") << "„1e999“ verworfen: keine Zahl";
  QTest::newRow("empty") << plain << QByteArray() << "„“ verworfen: die Nachricht ist leer";
  QTest::newRow("above the top") << plain << QByteArray("-50")
                                 << "„-50“ verworfen: Der Abstand von oben -62 cm liegt nicht zwischen 0 cm und dem "
                                    "Durchmesser (200 cm); er gäbe eine Füllhöhe von 262 cm.";
  QTest::newRow("control characters") << plain << QByteArray("5\x1b[2J\n7")
                                      << "„5\\x1b[2J\\x0a7“ verworfen: keine Zahl";
  QTest::newRow("1 MB") << plain << QByteArray(1 << 20, '5')
                        << "(gekürzt, 1048576 Bytes) verworfen: die Nachricht ist mit 1048576 Bytes länger als 16384";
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

// 3 000 distinct bad payloads at once take at most a line a second, and
// the lines count every one of them; a good reading after them is answered.
void MqttTest::badPayloadFloodRateLimited()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({}));
  QVERIFY(WaitForLog("verbunden mit"));
  QProcess publish;
  publish.start("mosquitto_pub", {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", "sensor/abstand", "-l"});
  QByteArray lines;
  for (int i = 0; i < 3000; ++i)
    lines += "abc" + QByteArray::number(i) + "\n";
  publish.write(lines + "80\n");
  publish.closeWriteChannel();
  QVERIFY(publish.waitForFinished(Patience));
  QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  const QDateTime started = QDateTime::currentDateTimeUtc();
  QVERIFY2(StopBridge() == 0, qPrintable(log_));
  const QStringList refused = log_.split('\n').filter("verworfen");
  long counted = 0;
  for (const QString& line : refused) {
    const QRegularExpressionMatch held = QRegularExpression(" (\\d+) weitere Nachrichten verworfen").match(line);
    counted += held.hasMatch() ? held.captured(1).toLong() : 1;
  }
  QCOMPARE(counted, 3000L);
  // The first line, then one for each second of the flood and the stop.
  QVERIFY2(refused.size() <= 2 + started.secsTo(QDateTime::currentDateTimeUtc()) + 10, qPrintable(log_));
  QVERIFY(log_.contains("sensor/abstand: „abc0“ verworfen: keine Zahl"));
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
  // The broker's password has a blank at either end, kept by the quotes.
  QTest::newRow("owner only, right password") << 0600 << QByteArray("\" Tank-geheim \"") << "verbunden mit";
  QTest::newRow("owner may only read") << 0400 << QByteArray("\" Tank-geheim \"") << "verbunden mit";
  QTest::newRow("blanks without quotes are dropped")
      << 0600 << QByteArray(" Tank-geheim ") << "lehnt die Verbindung ab: Benutzer oder Passwort falsch";
  QTest::newRow("wrong password")
      << 0600 << QByteArray("falsch-geheim")
      << "lehnt die Verbindung ab: Benutzer oder Passwort falsch, oder der Benutzer darf nicht";
  for (const int mode : {0640, 0604, 0620, 0602})
    QTest::newRow(qPrintable(QString::number(mode, 8)))
        << mode << QByteArray("Tank-geheim")
        << "Gruppe oder andere dürfen auf die Datei zugreifen (Modus 0" + QString::number(mode, 8) + ")";
}

void MqttTest::accessFile()
{
  QFETCH(int, mode);
  QFETCH(QByteArray, password);
  QFETCH(QString, message);
  const QString passwords = dir_->filePath("passwords");
  int status = -1;
  Run({"-c", "-b", passwords, "heizung", " Tank-geheim "}, &status, "mosquitto_passwd");
  QCOMPARE(status, 0);
  QVERIFY(StartBroker(QStringLiteral("allow_anonymous false\npassword_file %1\n").arg(passwords)));
  login_ = {"-u", "heizung", "-P", " Tank-geheim "};
  const QString access = dir_->filePath("zugang");
  QFile file(access);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("# der Broker im Keller\nbenutzer = heizung\npasswort = " + password + "\n");
  file.close();
  QVERIFY(::chmod(access.toLocal8Bit().constData(), static_cast<mode_t>(mode)) == 0);

  QVERIFY(StartBridge({"--mqtt-zugang", access}));
  QVERIFY(WaitForLog(message));
  if (message == "verbunden mit") {
    Publish("80");
    QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  }
  if ((mode & 077) == 0) {
    QCOMPARE(StopBridge(), 0);
  } else {
    bridge_->waitForFinished(Patience);
    QCOMPARE(bridge_->state(), QProcess::NotRunning);
    QCOMPARE(bridge_->exitCode(), 1);
  }
  log_ += QString::fromUtf8(bridge_->readAllStandardError());
  QVERIFY(!log_.contains("Tank-geheim"));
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
// certificate another CA signed is refused, and so is a port without TLS,
// each said as what it is.
void MqttTest::tls_data()
{
  QTest::addColumn<bool>("rightCa");
  QTest::addColumn<bool>("brokerTls");
  QTest::addColumn<QString>("message");
  QTest::newRow("the broker's CA") << true << true << "verbunden mit";
  QTest::newRow("another CA") << false << true
                              << "TLS scheitert: das Zertifikat des Brokers ist nicht von der CA aus --mqtt-zugang";
  QTest::newRow("a port without TLS") << true << false << "TLS scheitert: an diesem Port antwortet kein TLS";
}

void MqttTest::tls()
{
  QFETCH(bool, rightCa);
  QFETCH(bool, brokerTls);
  QFETCH(QString, message);
  const auto openssl = [&](const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(dir_->path());
    process.start("openssl", arguments);
    return process.waitForFinished(Patience) && process.exitCode() == 0;
  };
  const QStringList newKey{"-newkey", "rsa:2048", "-nodes", "-days", "2"};
  QVERIFY(openssl(QStringList{"req", "-x509"} + newKey +
                  QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-subj", "/CN=Pegulon Test"}));
  QVERIFY(openssl(QStringList{"req", "-x509"} + newKey +
                  QStringList{"-keyout", "other.key", "-out", "other.pem", "-subj", "/CN=Fremd"}));
  QVERIFY(openssl(QStringList{"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
                              "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"}));
  QVERIFY(openssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
                   "server.pem", "-days", "2", "-copy_extensions", "copy"}));
  QVERIFY(StartBroker(
      brokerTls ? QStringLiteral("allow_anonymous true\ncafile %1\ncertfile %2\nkeyfile %3\n")
                      .arg(dir_->filePath("ca.pem"), dir_->filePath("server.pem"), dir_->filePath("server.key"))
                : QString()));
  if (brokerTls)
    login_ = {"--cafile", dir_->filePath("ca.pem")};
  const QString access = dir_->filePath("zugang");
  QFile file(access);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write("ca = " + dir_->filePath(rightCa ? "ca.pem" : "other.pem").toUtf8() + "\n");
  file.close();
  QVERIFY(::chmod(access.toLocal8Bit().constData(), 0600) == 0);
  QVERIFY(StartBridge({"--mqtt-zugang", access}));
  QVERIFY(WaitForLog(message));
  if (message == "verbunden mit") {
    Publish("80");
    QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  } else {
    QVERIFY(!log_.contains("verbunden mit"));
  }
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

// A retained sensor value, found again at every start, gives the state a
// value at once but is no measurement: three starts store nothing. A live
// message, even one the sensor publishes retained, is stored.
void MqttTest::retainedIsStateNotReading_data()
{
  QTest::addColumn<QStringList>("version");
  QTest::newRow("MQTT 3.1.1") << QStringList{};
  QTest::newRow("MQTT 5") << QStringList{"--mqtt-version", "5"};
}

void MqttTest::retainedIsStateNotReading()
{
  QFETCH(QStringList, version);
  QVERIFY(StartBroker());
  const auto publishRetained = [&](const QString& topic, const QByteArray& payload) {
    QProcess publish;
    publish.start("mosquitto_pub", QStringList{"-h", "127.0.0.1", "-p", QString::number(port_), "-t", topic, "-r"} +
                                       (payload.isEmpty() ? QStringList{"-n"} : QStringList{"-m", payload}));
    QVERIFY(publish.waitForFinished(Patience));
  };
  publishRetained("sensor/abstand", "57");
  for (int start = 1; start <= 3; ++start) {
    publishRetained("pegulon/keller/zustand", {}); // the last run's state
    QVERIFY(StartBridge(QStringList{"--buch-alle", "1"} + version));
    QVERIFY(WaitForLog("verbunden mit", start));
    const QJsonObject state = StateOnceMeasured(57);
    QCOMPARE(state.value("behalten").toBool(false), true);
    QCOMPARE(state.value("hoehe_cm").toDouble(), 57.0);
    QCOMPARE(StopBridge(), 0);
  }
  QVERIFY(!log_.contains("Peilung eingetragen"));
  QCOMPARE(Object(Run({"--buch", "--json"})).value("eintraege").toArray().size(), 0);

  QVERIFY(StartBridge(QStringList{"--buch-alle", "1"} + version));
  QVERIFY(WaitForLog("verbunden mit", 4));
  publishRetained("sensor/abstand", "60");
  QCOMPARE(StateOnceMeasured(60).value("behalten").toBool(true), false);
  QVERIFY(WaitForLog("Peilung eingetragen (Keller)"));
  QCOMPARE(StopBridge(), 0);
  const QJsonArray entries = Object(Run({"--buch", "--json"})).value("eintraege").toArray();
  QCOMPARE(entries.size(), 1);
  QCOMPARE(entries[0].toObject().value("hoehe_cm").toDouble(), 60.0);
}

// One tank, one id: German letters spelt out, a name whose id another tank
// has refused naming it, and the state topics under a prefix of their own.
void MqttTest::idsOfTanks()
{
  int status = -1;
  Run({"--buch-tank", "keller", "2", "6,25"}, &status);
  QCOMPARE(status, 1);
  QVERIFY2(log_.contains("dieselbe Kennung „keller“ wie der Tank „Keller“"), qPrintable(log_));
  Run({"--buch-tank", "Öltank Süd", "2", "6,25"}, &status);
  QCOMPARE(status, 0);
  Run({"--buch-tank", "Oeltank Sued", "2", "6,25"}, &status);
  QCOMPARE(status, 1);
  QVERIFY(log_.contains("dieselbe Kennung „oeltank_sued“ wie der Tank „Öltank Süd“"));

  QVERIFY(StartBroker());
  QVERIFY(StartBridge({"--tank", "Öltank Süd", "--mqtt-praefix", "haus2"}));
  QVERIFY(WaitForLog("schreibt haus2/oeltank_sued/zustand"));
  Publish("80");
  QDeadlineTimer deadline(Patience);
  QJsonObject state;
  while (state.value("hoehe_cm").toDouble() != 80.0 && !deadline.hasExpired())
    state = Object(Retained("haus2/oeltank_sued/zustand"));
  QCOMPARE(state.value("hoehe_cm").toDouble(), 80.0);
  const QJsonObject config = Object(Retained("homeassistant/sensor/haus2_oeltank_sued/inhalt/config"));
  QCOMPARE(config.value("unique_id").toString(), "haus2_oeltank_sued_inhalt");
  QCOMPARE(config.value("default_entity_id").toString(), "sensor.haus2_oeltank_sued_inhalt");
  QCOMPARE(config.value("device").toObject().value("name").toString(), "Pegulon Öltank Süd");
  QCOMPARE(StopBridge(), 0);
  QCOMPARE(Retained("haus2/oeltank_sued/status"), QByteArray("offline"));
  QCOMPARE(Retained("pegulon/#"), QByteArray());
}

// What cannot work is refused at the start with the option named: a topic
// or prefix no broker takes, the bridge's own state as its sensor, and
// credentials or a CA file that are missing, foreign or no certificate.
void MqttTest::wrongStartRefused_data()
{
  QTest::addColumn<QString>("arguments"); // for sh: $D is the test's folder, $P a port nobody listens on
  QTest::addColumn<int>("status");
  QTest::addColumn<QString>("message");
  const QString start = "--mqtt 127.0.0.1:$P --thema sensor/abstand ";
  QTest::newRow("topic no UTF-8") << "--mqtt 127.0.0.1:$P --thema \"$(printf 'sensor/\\377')\"" << 2
                                  << "--thema „sensor/\\xff“: ist kein gültiges UTF-8";
  QTest::newRow("topic of 70 000 bytes")
      << "--mqtt 127.0.0.1:$P --thema \"sensor/$(head -c 70000 /dev/zero | tr '\\0' a)\"" << 2
      << "ist mit 70007 Bytes länger als die 65535, die MQTT erlaubt";
  QTest::newRow("discovery prefix with #")
      << start + "--ha-praefix 'ha/#'" << 2 << "--ha-praefix „ha/#“: darf weder + noch # enthalten";
  QTest::newRow("state prefix with +") << start + "--mqtt-praefix +" << 2 << "--mqtt-praefix „+“: darf weder";
  QTest::newRow("its own state as the sensor")
      << "--mqtt 127.0.0.1:$P --thema pegulon/keller/zustand --wert hoehe_cm" << 2
      << "--thema „pegulon/keller/zustand“: unter „pegulon/“ veröffentlicht Pegulon selbst";
  QTest::newRow("outside temperature on the level's topic")
      << start + "--aussentemperatur sensor/abstand" << 2
      << "--aussentemperatur „sensor/abstand“: ist schon --thema, das Topic des Füllstands";
  QTest::newRow("outside temperature under its own prefix")
      << start + "--aussentemperatur homeassistant/sensor/aussen/config" << 2
      << "--aussentemperatur „homeassistant/sensor/aussen/config“: unter „homeassistant/“ veröffentlicht Pegulon";
  QTest::newRow("outside temperature with #")
      << start + "--aussentemperatur 'wetter/#'" << 2 << "--aussentemperatur „wetter/#“: ein Topic für einen Sensor";
  QTest::newRow("no credentials file") << start + "--mqtt-zugang \"$D/fehlt\"" << 1
                                       << "/fehlt“: die Datei existiert nicht";
  QTest::newRow("credentials a folder") << start + "--mqtt-zugang \"$D\"" << 1 << "dort steht ein Ordner, keine Datei";
  QTest::newRow("symlink to an open file") << "--mqtt-zugang \"$D/verweis\" " + start << 1
                                           << "Gruppe oder andere dürfen auf die Datei zugreifen (Modus 0644)";
  QTest::newRow("no CA file") << start + "--mqtt-zugang \"$D/zugang-fehlt\"" << 1 << "/nicht-da“ existiert nicht";
  QTest::newRow("CA a folder") << start + "--mqtt-zugang \"$D/zugang-ordner\"" << 1 << "ist ein Ordner; gemeint ist";
  QTest::newRow("CA no certificate") << start + "--mqtt-zugang \"$D/zugang-kein-pem\"" << 1
                                     << "enthält kein Zertifikat im PEM-Format";
}

void MqttTest::wrongStartRefused()
{
  QFETCH(QString, arguments);
  QFETCH(int, status);
  QFETCH(QString, message);
  const auto write = [&](const QString& name, const QByteArray& text, int mode) {
    QFile file(dir_->filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    QVERIFY(::chmod(file.fileName().toLocal8Bit().constData(), static_cast<mode_t>(mode)) == 0);
  };
  write("offen", "benutzer = heizung\n", 0644);
  QVERIFY(QFile::link(dir_->filePath("offen"), dir_->filePath("verweis")));
  write("kein.pem", "keine CA\n", 0600);
  write("zugang-fehlt", "ca = " + dir_->filePath("nicht-da").toUtf8() + "\n", 0600);
  write("zugang-ordner", "ca = " + dir_->path().toUtf8() + "\n", 0600);
  write("zugang-kein-pem", "ca = " + dir_->filePath("kein.pem").toUtf8() + "\n", 0600);
  QProcess process;
  QProcessEnvironment environment = Environment();
  environment.insert("D", dir_->path());
  environment.insert("P", QString::number(port_));
  environment.insert("PEGULON", PEGULON_PROGRAM);
  process.setProcessEnvironment(environment);
  process.start("/bin/sh", {"-c", "exec \"$PEGULON\" " + arguments});
  QVERIFY(process.waitForFinished(Patience));
  const QString err = QString::fromUtf8(process.readAllStandardError());
  QVERIFY2(err.contains(message), qPrintable(err));
  QCOMPARE(process.exitCode(), status);
  QVERIFY(!err.contains("verbunden"));
}

// A publication the broker cannot take is said so, once for each topic: a
// broker that takes packets of at most 400 bytes under MQTT 5 gets the
// short status and state, and none of the discovery configs.
void MqttTest::refusedPublicationSaid()
{
  QVERIFY(StartBroker("allow_anonymous true\nmax_packet_size 400\n"));
  QVERIFY(StartBridge({"--mqtt-version", "5"}));
  QVERIFY(WaitForLog("verbunden mit"));
  QVERIFY(WaitForLog("/config lässt sich nicht veröffentlichen: die Nachricht ist größer, als der Broker annimmt", 7));
  Publish("80");
  QCOMPARE(StateOnceMeasured(80).value("hoehe_cm").toDouble(), 80.0);
  Publish("online", "homeassistant/status"); // asks for the configs again: no new lines
  Publish("81");
  QCOMPARE(StateOnceMeasured(81).value("hoehe_cm").toDouble(), 81.0);
  QCOMPARE(StopBridge(), 0);
  QCOMPARE(log_.count("lässt sich nicht veröffentlichen"), 7);
}

// SIGHUP, as when the terminal of a bridge in the foreground closes, ends
// it as SIGTERM does: the pending median is stored and "offline" said.
void MqttTest::hangUpKeepsMedian()
{
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({"--buch-alle", "60"}));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish("50");
  QVERIFY(WaitForLog("Peilung eingetragen (Keller)"));
  Publish("40");
  Publish("60");
  QVERIFY(!StateOnceMeasured(60).isEmpty());
  QCOMPARE(::kill(static_cast<pid_t>(bridge_->processId()), SIGHUP), 0);
  QVERIFY(bridge_->waitForFinished(Patience));
  log_ += QString::fromUtf8(bridge_->readAllStandardError());
  QCOMPARE(bridge_->exitStatus(), QProcess::NormalExit);
  QCOMPARE(bridge_->exitCode(), 0);
  QVERIFY2(log_.contains("Median aus 2 Messungen"), qPrintable(log_));
  QCOMPARE(Retained("pegulon/keller/status"), QByteArray("offline"));
  const QJsonArray entries = Object(Run({"--buch", "--json"})).value("eintraege").toArray();
  QCOMPARE(entries.size(), 2);
  QCOMPARE(entries[1].toObject().value("hoehe_cm").toDouble(), 50.0);
}

// A delivery entered by another process is in the next state's forecast,
// though the bridge itself stores nothing.
void MqttTest::forecastFollowsTankbuch()
{
  int status = -1;
  for (const auto& [days, height] : {std::pair{20, "180"}, {10, "170"}}) {
    Run({"--buch-peilung", height, "--zeit", QDateTime::currentDateTimeUtc().addDays(-days).toString(Qt::ISODate)},
        &status);
    QCOMPARE(status, 0);
  }
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({"--buch-alle", "0"}));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish("80");
  const QJsonObject before = StateOnceMeasured(80);
  QVERIFY(!before.value("datum").isNull());
  Run({"--buch-lieferung", "1000"}, &status);
  QCOMPARE(status, 0);
  const QJsonObject forecast = Object(Run({"--prognose", "--json"}));
  Publish("81");
  const QJsonObject after = StateOnceMeasured(81);
  QVERIFY(after.value("datum") != before.value("datum") || after.value("tage") != before.value("tage"));
  for (const char* field : {"datum", "tage", "bestellen_bis", "bestellmenge_l"})
    QCOMPARE(after.value(field), forecast.value(field));
  QCOMPARE(StopBridge(), 0);
}

// The deviation of the metered deliveries from the tank's description is
// in the state as soon as the Tankbuch has a delivery with a reading
// before and after it, as --buch-kalibrierung computes it.
void MqttTest::calibrationDeviationInState()
{
  int status = -1;
  const QDateTime delivered = QDateTime::currentDateTimeUtc().addDays(-10);
  Run({"--buch-peilung", "100", "--zeit", delivered.addSecs(-3600).toString(Qt::ISODate)}, &status);
  QCOMPARE(status, 0);
  QVERIFY(StartBroker());
  QVERIFY(StartBridge({"--buch-alle", "0"}));
  QVERIFY(WaitForLog("verbunden mit"));
  Publish("80");
  const QJsonObject before = StateOnceMeasured(80);
  QVERIFY2(before.contains("kalibrierung_abweichung_prozent"), qPrintable(QJsonDocument(before).toJson()));
  QVERIFY(before.value("kalibrierung_abweichung_prozent").isNull());
  QCOMPARE(before.value("kalibrierung_lieferungen").toInt(-1), 0);
  Run({"--buch-lieferung", "1200", "--zeit", delivered.toString(Qt::ISODate)}, &status);
  QCOMPARE(status, 0);
  Run({"--buch-peilung", "110", "--zeit", delivered.addSecs(3600).toString(Qt::ISODate)}, &status);
  QCOMPARE(status, 0);
  const QJsonObject report = Object(Run({"--buch-kalibrierung", "--json"}));
  const double rms = report.value("vorher_rms_prozent").toDouble();
  QVERIFY2(rms > 1.0, qPrintable(QString::number(rms)));
  Publish("81");
  const QJsonObject after = StateOnceMeasured(81);
  QCOMPARE(after.value("kalibrierung_abweichung_prozent").toDouble(), std::round(rms * 100.0) / 100.0);
  QCOMPARE(after.value("kalibrierung_lieferungen").toInt(), 1);
  QCOMPARE(StopBridge(), 0);
}

// An outside sensor's live value counts for the day's mean, a retained one
// is only shown; what is no temperature is refused. A whole day needs 18
// hours (outside_temperature_test): the stop says the day so far is too
// short and stores nothing.
void MqttTest::outsideTemperature_data()
{
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<QByteArray>("retained");
  QTest::addColumn<QByteArray>("live");
  QTest::newRow("a number") << QStringList{} << QByteArray("-2,5") << QByteArray("4.5");
  QTest::newRow("JSON") << QStringList{"--aussen-wert", "DS18B20.Temperature", "--mqtt-version", "5"}
                        << QByteArray(R"({"DS18B20":{"Temperature":-2.5}})")
                        << QByteArray(R"({"DS18B20":{"Temperature":4.5}})");
}

void MqttTest::outsideTemperature()
{
  QFETCH(QStringList, options);
  QFETCH(QByteArray, retained);
  QFETCH(QByteArray, live);
  QVERIFY(StartBroker());
  QProcess publish;
  publish.start("mosquitto_pub",
                {"-h", "127.0.0.1", "-p", QString::number(port_), "-t", "sensor/aussen", "-r", "-m", retained});
  QVERIFY(publish.waitForFinished(Patience));
  QVERIFY(StartBridge(QStringList{"--buch-alle", "0", "--aussentemperatur", "sensor/aussen"} + options));
  QVERIFY(WaitForLog("liest sensor/abstand und sensor/aussen, schreibt pegulon/keller/zustand"));
  Publish("80");
  const QJsonObject shown = StateOnce("aussentemperatur_c", -2.5);
  QCOMPARE(shown.value("aussentemperatur_c").toDouble(), -2.5);
  QCOMPARE(shown.value("aussentemperatur_stunden").toInt(-1), 0);
  Publish(live, "sensor/aussen");
  const QJsonObject counted = StateOnce("aussentemperatur_c", 4.5);
  QCOMPARE(counted.value("aussentemperatur_c").toDouble(), 4.5);
  QCOMPARE(counted.value("aussentemperatur_stunden").toInt(-1), 1);
  QCOMPARE(counted.value("hoehe_cm").toDouble(), 80.0);
  Publish("warm", "sensor/aussen");
  QVERIFY(WaitForLog("sensor/aussen: „warm“ verworfen: "));
  QCOMPARE(StopBridge(), 0);
  QVERIFY2(
      log_.contains(QRegularExpression("Außentemperatur vom [0-9.]+: nur 1 von 2[345] Stunden mit Wert, es braucht "
                                       "18; keine Gradtage eingetragen")),
      qPrintable(log_));
  QVERIFY(!log_.contains("Gradtage eingetragen ("));
}

// A stream of 30 000 readings into one open Tankbuch: its WAL is emptied
// into the database as it goes and never holds more than a few MB.
void MqttTest::streamKeepsWalSmall()
{
  constexpr int Readings = 30000;
  constexpr qint64 LargestWal = 16 << 20;
  QProcess stream;
  stream.setProcessEnvironment(Environment());
  stream.start(PEGULON_PROGRAM, {"--punkt", "--buch-alle", "1", "--buch-peilung", "-"});
  QVERIFY(stream.waitForStarted());
  const QString wal = dir_->filePath("pegulon/tankbuch.sqlite-wal");
  const QDateTime first = QDateTime::currentDateTimeUtc().addSecs(-600LL * Readings);
  qint64 largest = 0;
  int answered = 0;
  QDeadlineTimer deadline(6 * Patience);
  for (int sent = 0; sent < Readings && !deadline.hasExpired();) {
    QByteArray lines;
    for (const int end = sent + 1000; sent < end; ++sent)
      lines += first.addSecs(600LL * sent).toString(Qt::ISODate).toUtf8() + " " +
               QByteArray::number(161.0 - sent * 0.001, 'f', 3) + "\n";
    stream.write(lines);
    while (stream.bytesToWrite() > 0 && !deadline.hasExpired())
      stream.waitForBytesWritten(100);
    // Each stored reading is a line: the WAL is looked at once they are in,
    // all but the last, whose period the next one ends.
    while (answered < sent - 1 && !deadline.hasExpired()) {
      stream.waitForReadyRead(100);
      answered += static_cast<int>(stream.readAllStandardOutput().count('\n'));
    }
    largest = std::max(largest, QFileInfo(wal).size());
  }
  stream.closeWriteChannel();
  QVERIFY(stream.waitForFinished(Patience));
  answered += static_cast<int>(stream.readAllStandardOutput().count('\n'));
  QCOMPARE(stream.exitCode(), 0);
  QCOMPARE(answered, Readings);
  QVERIFY2(largest < LargestWal, qPrintable(QString::number(largest)));
}

// The guiless main sets up a QCoreApplication, enough for processes and timers, so no display is
// needed.
QTEST_GUILESS_MAIN(MqttTest)
#include "mqtt_test.moc"
