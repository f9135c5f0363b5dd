// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/bridge.h"

#include "mqtt/access_file.h"
#include "mqtt/ca_file.h"
#include "mqtt/event_log.h"
#include "mqtt/outside_temperature.h"
#include "mqtt/refusal_log.h"
#include "mqtt/tank_topics.h"
#include "mqtt/topic_checks.h"
#include "tankbuch/book_commands.h"
#include "tankbuch/calibration.h"
#include "tankbuch/delivery_pairs.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/forecast_text.h"
#include "tankbuch/log_listing.h"
#include "tankbuch/reading_thinner.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/task_book.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <unistd.h>

namespace pegulon::mqtt {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int KeepaliveSeconds = 60;
constexpr seconds AnswerTimeout{10}; // for the broker's CONNACK
constexpr seconds FirstRetry{1};
constexpr seconds LongestRetry{30};
constexpr milliseconds StopFlushTime{800}; // what is left of the second a stop may take
constexpr seconds BookLook{60};            // how often, without messages, the Tankbuch is asked whether it changed

// A signal only writes a byte into this pipe, which the loop polls beside
// the broker's socket: nothing is missed between a check and the wait.
int wakeWrite = -1;

// Runs in a signal handler, so it is limited to write, which may be called there. If the pipe is
// full the write fails without blocking, and nothing is lost, as bytes are already waiting to wake
// the loop.
void OnStopSignal(int)
{
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(wakeWrite, &byte, 1);
}

class StopSignals {
public:
  StopSignals()
  {
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0)
      return;
    wakeWrite = pipe_[1];
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a blocking connect ends on the signal
    ::sigaction(SIGTERM, &action, &oldTerm_);
    ::sigaction(SIGINT, &action, &oldInt_);
    // A closed terminal is a stop like any other: the pending median is kept.
    ::sigaction(SIGHUP, &action, &oldHup_);
    std::signal(SIGPIPE, SIG_IGN);
  }
  ~StopSignals()
  {
    if (pipe_[0] < 0)
      return;
    ::sigaction(SIGTERM, &oldTerm_, nullptr);
    ::sigaction(SIGINT, &oldInt_, nullptr);
    ::sigaction(SIGHUP, &oldHup_, nullptr);
    wakeWrite = -1;
    ::close(pipe_[0]);
    ::close(pipe_[1]);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  bool Ready() const { return pipe_[0] >= 0; }
  int Fd() const { return pipe_[0]; }
  bool Raised() const
  {
    char byte = 0;
    return ::read(pipe_[0], &byte, 1) == 1;
  }

private:
  int pipe_[2] = {-1, -1};
  struct sigaction oldTerm_ {};
  struct sigaction oldInt_ {};
  struct sigaction oldHup_ {};
};

// MQTT 3.1.1 and MQTT 5 number their refusals differently, so both sets of codes lead to the same
// texts. Other codes are shown with their number and the library's words.
std::string RefusalText(int code)
{
  switch (code) {
  // Brokers answer a wrong password with either.
  case CONNACK_REFUSED_BAD_USERNAME_PASSWORD:
  case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
  case CONNACK_REFUSED_NOT_AUTHORIZED:
  case MQTT_RC_NOT_AUTHORIZED:
    return "Benutzer oder Passwort falsch, oder der Benutzer darf nicht (--mqtt-zugang)";
  case CONNACK_REFUSED_PROTOCOL_VERSION:
  case MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION:
    return "diese MQTT-Version kennt der Broker nicht (--mqtt-version)";
  default:
    return "Code " + std::to_string(code) + " (" + mosquitto_connack_string(code) + ")";
  }
}

constexpr const char* TlsFailure =
    "TLS scheitert: das Zertifikat des Brokers ist nicht von der CA aus --mqtt-zugang oder nennt einen anderen Namen";

// The library tells why TLS failed only in its log, OpenSSL's words.
std::string TlsFailureText(const std::string& libraryLog)
{
  if (libraryLog.find("certificate verify failed") != std::string::npos || libraryLog.empty())
    return TlsFailure;
  for (const char* plain : {"wrong version number", "unexpected eof", "packet length too long", "record layer failure",
                            "http request", "Connection reset"})
    if (libraryLog.find(plain) != std::string::npos)
      return "TLS scheitert: an diesem Port antwortet kein TLS (ein Broker ohne TLS, meist Port 1883?)";
  return "TLS scheitert: " + EscapedText(libraryLog);
}

std::string SecondsText(seconds wait)
{
  return std::to_string(wait.count()) + (wait.count() == 1 ? " Sekunde" : " Sekunden");
}

class Bridge {
public:
  Bridge(const BridgeSettings& settings, Tankbuch& book, TankRecord tank, mosquitto* client)
      : settings_(settings), book_(book), tank_(std::move(tank)), content_(ContentOf(tank_)), client_(client),
        topics_(TopicsFor(tank_.topicId, settings.statePrefix)), thinner_(settings.bookPeriodSeconds),
        where_(EscapedText(settings.host) + ":" + std::to_string(settings.port))
  {
    mosquitto_user_data_set(client_, this);
    mosquitto_connect_callback_set(client_, [](mosquitto*, void* self, int code) { Self(self).OnConnect(code); });
    mosquitto_disconnect_callback_set(client_, [](mosquitto*, void* self, int code) { Self(self).OnDisconnect(code); });
    mosquitto_message_callback_set(
        client_, [](mosquitto*, void* self, const mosquitto_message* message) { Self(self).OnMessage(*message); });
    mosquitto_publish_v5_callback_set(client_, [](mosquitto*, void* self, int mid, int reason,
                                                  const mosquitto_property*) { Self(self).OnPublished(mid, reason); });
    mosquitto_log_callback_set(client_, [](mosquitto*, void* self, int level, const char* text) {
      if (level == MOSQ_LOG_ERR && text)
        Self(self).libraryError_ = text;
    });
    mosquitto_subscribe_callback_set(client_, [](mosquitto*, void* self, int mid, int count, const int* granted) {
      Self(self).OnSubscribed(mid, count, granted);
    });
    haStatus_ = settings_.discoveryPrefix + "/status";
    if (!settings_.removeDiscovery) {
      bookVersion_ = book_.OthersChanges();
      RefreshForecast();
    }
  }

  int Run(const StopSignals& signals);

private:
  // Answering means that the connection is made but the broker has not yet accepted it; answerBy_
  // counts in this state alone, nextAttempt_ in Down alone.
  enum class Link { Down, Answering, Up };

  static Bridge& Self(void* self) { return *static_cast<Bridge*>(self); }

  void Attempt();
  void Retry(const std::string& why);
  void OnConnect(int code);
  void OnDisconnect(int code);
  void OnMessage(const mosquitto_message& message);
  void OnOutsideTemperature(std::string_view payload, bool retained);
  void StoreDays(const std::vector<ClosedDay>& days);
  void OnPublished(int mid, int reason);
  void OnSubscribed(int mid, int count, const int* granted);
  void Subscribe(const std::string& topic);
  void PublishDiscovery();
  void Publish(const std::string& topic, const std::string& payload, int qos);
  void Store(const ThinnedReading& due);
  void RefreshForecast();
  void LookAtBook();
  void PublishState();
  void Stop();
  int WaitMilliseconds() const;

  const BridgeSettings& settings_;
  Tankbuch& book_;
  TankRecord tank_;
  chart::ContentSource content_; // the stored tank's one content, whatever its form
  mosquitto* client_;
  TankTopics topics_;
  ReadingThinner thinner_;
  std::string where_;    // host:port, for the log
  std::string haStatus_; // Home Assistant's own status: "online" after its restart
  nlohmann::json forecast_ = nlohmann::json::object();
  std::optional<StateReading> lastReading_; // published again after a reconnect or with a new forecast
  std::string lastState_;                   // the JSON of it
  std::int64_t bookVersion_ = -1;           // the Tankbuch's OthersChanges when last looked at
  Clock::time_point nextBookLook_ = Clock::now() + BookLook;
  Link link_ = Link::Down;
  Clock::time_point nextAttempt_ = Clock::now();
  Clock::time_point answerBy_{};
  seconds retry_ = FirstRetry;
  bool leaving_ = false;                     // our own disconnect: no retry
  bool storeFailed_ = false;                 // a reading due for the Tankbuch is not in it
  bool removed_ = false;                     // --ha-entfernen: every removal acknowledged
  bool removeFailed_ = false;                // --ha-entfernen: the broker cannot be reached
  std::vector<int> awaited_;                 // the removals not yet acknowledged
  std::map<int, std::string> subscribing_;   // message id: topic, until the broker answers
  std::map<std::string, int> publishFailed_; // topic: the library's code, said once until it works again
  bool listening_ = false;                   // the broker took the sensor's subscription
  RefusalLog refusals_;
  DailyTemperature outside_;                 // the outside sensor's day so far
  std::optional<double> lastOutsideCelsius_; // for the state, retained or live
  std::string libraryError_;                 // the library's last error line, OpenSSL's reason for a failed handshake
};

void Bridge::Attempt()
{
  mosquitto_property* properties = nullptr;
  // A payload beyond what a sensor sends is not even sent to us: MQTT 5
  // lets the broker drop it. MQTT 3.1.1 has no such limit, and the
  // library reads a packet whole before it is refused.
  if (settings_.version == ProtocolVersion::V5)
    mosquitto_property_add_int32(&properties, MQTT_PROP_MAXIMUM_PACKET_SIZE,
                                 static_cast<std::uint32_t>(LargestPayload + 1024));
  errno = 0;
  libraryError_.clear();
  const int code =
      mosquitto_connect_bind_v5(client_, settings_.host.c_str(), settings_.port, KeepaliveSeconds, nullptr, properties);
  mosquitto_property_free_all(&properties);
  if (code == MOSQ_ERR_SUCCESS) {
    link_ = Link::Answering;
    answerBy_ = Clock::now() + AnswerTimeout;
    return;
  }
  std::string why = code == MOSQ_ERR_ERRNO ? std::strerror(errno) : "Fehler " + std::to_string(code);
  if (code == MOSQ_ERR_EAI)
    why = "der Name ist unbekannt";
  else if (code == MOSQ_ERR_TLS)
    why = TlsFailureText(libraryError_);
  else if (code == MOSQ_ERR_ERRNO && errno == ECONNREFUSED)
    why = "niemand nimmt die Verbindung an";
  Retry("der Broker " + where_ + " ist nicht erreichbar: " + why);
}

// The common end of failed and lost connections. It writes the reason and sets the time of the
// next attempt; the pause logged is the current one, and it is doubled afterwards. When removing,
// there is no second attempt: removeFailed_ ends Run.
void Bridge::Retry(const std::string& why)
{
  // Set here so that a disconnect callback for the same failure finds Down and does not call Retry
  // a second time.
  link_ = Link::Down;
  if (settings_.removeDiscovery) {
    LogEvent(why);
    removeFailed_ = true;
    return;
  }
  LogEvent(why + "; neuer Versuch in " + SecondsText(retry_));
  nextAttempt_ = Clock::now() + retry_;
  retry_ = std::min(retry_ * 2, LongestRetry);
}

void Bridge::OnConnect(int code)
{
  if (code != 0) {
    Retry("der Broker " + where_ + " lehnt die Verbindung ab: " + RefusalText(code));
    return;
  }
  link_ = Link::Up;
  retry_ = FirstRetry;
  if (settings_.removeDiscovery) {
    std::vector<Publication> removals = DiscoveryConfigs(topics_, tank_.name, settings_.discoveryPrefix);
    removals.push_back({.topic = topics_.state, .payload = {}});
    removals.push_back({.topic = topics_.status, .payload = {}});
    for (const Publication& removal : removals) {
      int mid = 0;
      if (mosquitto_publish(client_, &mid, removal.topic.c_str(), 0, nullptr, 1, true) == MOSQ_ERR_SUCCESS)
        awaited_.push_back(mid);
    }
    return;
  }
  // "verbunden" is said once the broker has taken the sensor's subscription.
  listening_ = false;
  subscribing_.clear();
  Subscribe(settings_.topic);
  if (!settings_.outsideTopic.empty())
    Subscribe(settings_.outsideTopic);
  Subscribe(haStatus_);
  PublishDiscovery();
  Publish(topics_.status, "online", 1);
  if (!lastState_.empty())
    Publish(topics_.state, lastState_, 0);
}

void Bridge::Subscribe(const std::string& topic)
{
  int mid = 0;
  // Options 0: no Retain-As-Published under MQTT 5, so that a sensor that
  // publishes retained arrives unflagged while we listen, and the flag
  // marks only what the broker kept from before.
  const int code = mosquitto_subscribe_v5(client_, &mid, topic.c_str(), 0, 0, nullptr);
  if (code != MOSQ_ERR_SUCCESS) {
    LogEvent("das Abonnement von " + EscapedText(topic) + " lässt sich nicht senden: " + LibraryErrorText(code));
    return;
  }
  subscribing_[mid] = topic;
}

void Bridge::OnSubscribed(int mid, int count, const int* granted)
{
  const auto found = subscribing_.find(mid);
  if (found == subscribing_.end())
    return;
  const std::string topic = std::move(found->second);
  subscribing_.erase(found);
  // QoS 0x80 under MQTT 3.1.1, a reason code from 0x80 on under 5.
  if (count < 1 || granted[0] >= 0x80) {
    const int code = count < 1 ? -1 : granted[0];
    LogEvent("der Broker " + where_ + " verweigert das Abonnement von " + EscapedText(topic) +
             (code == MQTT_RC_NOT_AUTHORIZED ? ": nicht erlaubt"
                                             : " (Code " + std::to_string(code) + "); es kommen keine Messwerte an"));
    return;
  }
  if (topic == settings_.topic && !listening_) {
    listening_ = true;
    const std::string outside =
        settings_.outsideTopic.empty() ? std::string() : " und " + EscapedText(settings_.outsideTopic);
    LogEvent("verbunden mit " + where_ + ", liest " + EscapedText(settings_.topic) + outside + ", schreibt " +
             EscapedText(topics_.state));
  }
}

void Bridge::OnDisconnect(int code)
{
  if (leaving_ || link_ == Link::Down)
    return;
  const bool answered = link_ == Link::Up;
  // The library's reasons are English; ours says what the user needs.
  if (code == MOSQ_ERR_TLS)
    Retry("der Broker " + where_ + " ist nicht erreichbar: " + TlsFailureText(libraryError_));
  else
    Retry(answered ? "die Verbindung zum Broker " + where_ + " ist getrennt"
                   : "der Broker " + where_ + " hat die Verbindung ohne Antwort geschlossen");
}

void Bridge::OnPublished(int mid, int reason)
{
  // Under MQTT 5 a broker may refuse a publication of QoS 1 (not allowed,
  // too large); under 3.1.1 it drops it without a word.
  if (reason >= 0x80 && !settings_.removeDiscovery)
    LogEvent("der Broker " + where_ + " nimmt eine Nachricht nicht an (Code " + std::to_string(reason) + ")");
  std::erase(awaited_, mid);
  if (settings_.removeDiscovery && link_ == Link::Up && awaited_.empty())
    removed_ = true;
}

void Bridge::Publish(const std::string& topic, const std::string& payload, int qos)
{
  const int code =
      mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, true);
  const auto failed = publishFailed_.find(topic);
  if (code == MOSQ_ERR_SUCCESS) {
    if (failed != publishFailed_.end())
      publishFailed_.erase(failed);
    return;
  }
  if (failed != publishFailed_.end() && failed->second == code)
    return;
  publishFailed_[topic] = code;
  LogEvent(EscapedText(topic) + " lässt sich nicht veröffentlichen: " + LibraryErrorText(code));
}

void Bridge::PublishDiscovery()
{
  for (const Publication& config : DiscoveryConfigs(topics_, tank_.name, settings_.discoveryPrefix))
    Publish(config.topic, config.payload, 1);
}

void Bridge::OnMessage(const mosquitto_message& message)
{
  const std::string_view payload(static_cast<const char*>(message.payload),
                                 static_cast<std::size_t>(std::max(message.payloadlen, 0)));
  if (haStatus_ == message.topic) {
    if (payload == "online") // Home Assistant restarted and asks for its configs again
      PublishDiscovery();
    return;
  }
  if (!settings_.outsideTopic.empty() && settings_.outsideTopic == message.topic) {
    OnOutsideTemperature(payload, message.retain);
    return;
  }
  LookAtBook();
  const std::int64_t now = NowUtc();
  const std::string about = EscapedText(message.topic) + ": " + QuotedPayload(payload) + " verworfen: ";
  const auto Refused = [&](const std::string& line) { refusals_.Refused(message.topic, line, Clock::now()); };
  const PayloadValue value = ReadPayload(payload, settings_.field, settings_.unit);
  if (!value.cm) {
    Refused(about + value.error);
    return;
  }
  // A retained message is what the sensor said at some time before, not a
  // measurement now: it gives the state a value at once, the Tankbuch nothing.
  const bool retained = message.retain;
  ReadingInput reading{.timeUtc = now,
                       .heightCm = settings_.fromTop ? *value.cm - settings_.offsetCm : *value.cm + settings_.offsetCm,
                       .fromTop = settings_.fromTop,
                       .note = {}};
  if (settings_.clamp)
    reading = ClampedReading(reading, content_);
  if (const std::string wrong = CheckReading(reading, tank_, now); !wrong.empty()) {
    Refused(about + wrong);
    return;
  }
  const double fill = FillHeightCm(reading, content_);
  const ContentResult content = ReadingContent(reading, content_);
  if (content.kind != ContentKind::Partial && content.kind != ContentKind::Full) {
    Refused(about + "mit den Maßen des Tanks lässt sich kein Inhalt berechnen");
    return;
  }
  // The Tankbuch first, so that the state carries the forecast with this reading.
  if (!retained)
    if (const std::optional<ThinnedReading> due = thinner_.Add(now, reading.heightCm))
      Store(*due);
  lastReading_ = StateReading{.litres = content.litres,
                              .percent = content.kind == ContentKind::Full ? 100.0 : content.percent,
                              .fillHeightCm = fill,
                              .measuredCm = *value.cm,
                              .time = LocalIsoText(now),
                              .retained = retained};
  PublishState();
}

void Bridge::OnOutsideTemperature(std::string_view payload, bool retained)
{
  const std::int64_t now = NowUtc();
  const TemperatureValue value = ReadTemperature(payload, settings_.outsideField);
  if (!value.celsius) {
    if (!retained)
      outside_.Interrupt(now);
    refusals_.Refused(settings_.outsideTopic,
                      EscapedText(settings_.outsideTopic) + ": " + QuotedPayload(payload) +
                          " verworfen: " + value.error,
                      Clock::now());
    return;
  }
  // As with the level: a retained value is what the sensor said at some
  // time before; the state shows it, the day's mean takes only live ones.
  if (!retained)
    outside_.Add(now, *value.celsius);
  lastOutsideCelsius_ = *value.celsius;
  StoreDays(outside_.Due(now));
  if (lastReading_)
    PublishState();
}

void Bridge::StoreDays(const std::vector<ClosedDay>& days)
{
  bool stored = false;
  for (const ClosedDay& day : days) {
    const std::string date = day.date.substr(8, 2) + "." + day.date.substr(5, 2) + "." + day.date.substr(0, 4);
    if (!day.counts) {
      LogEvent("Außentemperatur vom " + date + ": nur " + std::to_string(day.hours) + " von " +
               std::to_string(day.hoursOfDay) + " Stunden mit Wert, es braucht " + std::to_string(LeastHoursOfDay) +
               "; keine Gradtage eingetragen");
      continue;
    }
    const double kelvinDays = std::round(day.KelvinDays() * 100.0) / 100.0;
    const Saved saved = book_.AddDegreeDays(tank_.id, {{.period = day.date, .value = kelvinDays}});
    if (!saved.saved) {
      storeFailed_ = true;
      LogEvent("die Gradtage vom " + date + " lassen sich nicht ins Tankbuch eintragen: " + saved.error);
      continue;
    }
    LogEvent("Gradtage eingetragen (" + tank_.name + "): " + date + ", " +
             RoundedText(kelvinDays, 1, settings_.decimalPoint) + " Kd aus dem Mittel von " +
             RoundedText(day.meanCelsius, 1, settings_.decimalPoint) + " °C über " + std::to_string(day.hours) +
             " von " + std::to_string(day.hoursOfDay) + " Stunden");
    stored = true;
  }
  if (stored)
    RefreshForecast();
}

void Bridge::PublishState()
{
  nlohmann::json fields = forecast_;
  if (!settings_.outsideTopic.empty()) {
    fields["aussentemperatur_c"] = lastOutsideCelsius_ ? nlohmann::json(*lastOutsideCelsius_) : nlohmann::json(nullptr);
    fields["aussentemperatur_stunden"] = outside_.HoursSoFar();
  }
  lastState_ = StateJson(*lastReading_, fields);
  Publish(topics_.state, lastState_, 0);
}

// A delivery or a reading entered elsewhere changes the forecast: the
// state carries the new one at the next message, and within a minute
// without one.
void Bridge::LookAtBook()
{
  nextBookLook_ = Clock::now() + BookLook;
  const std::int64_t version = book_.OthersChanges();
  if (version == bookVersion_)
    return;
  bookVersion_ = version;
  RefreshForecast();
}

// Enters a thinned reading under the time the thinner gives it, which need not be now. A failure
// is remembered until the end and makes Run return 1, even if later entries succeed.
void Bridge::Store(const ThinnedReading& due)
{
  const ReadingInput reading{.timeUtc = due.timeUtc, .heightCm = due.value, .fromTop = settings_.fromTop, .note = {}};
  const BookReply reply = AddReadingCommand(book_, tank_.name, reading, NowUtc(), settings_.decimalPoint);
  if (!reply.ok) {
    storeFailed_ = true;
    LogEvent("die Peilung lässt sich nicht ins Tankbuch eintragen: " + reply.error);
    return;
  }
  // The reply's first line is enough for the log; without a line break the whole text is taken.
  std::string text = reply.text.substr(0, reply.text.find('\n'));
  if (due.count > 1)
    text += ", Median aus " + std::to_string(due.count) + " Messungen";
  LogEvent(text);
  // The new reading can move the forecast, and OnMessage builds its state after this.
  RefreshForecast();
}

// From the last year's readings and those beside each delivery, not the
// whole log: this runs at every reading stored and every change of the
// Tankbuch, for years, on machines with little memory.
void Bridge::RefreshForecast()
{
  const Fetched<TankRecord> tank = book_.FindTank(tank_.name);
  if (!tank)
    return; // the state goes out without the forecast
  const Fetched<ListingBasis> basis = PrepareListing(book_, tank.value->id, NowUtc(), std::nullopt);
  if (!basis)
    return;
  const Fetched<std::vector<DeliveryCheck>> paired = PairedDeliveries(book_, *basis.value);
  if (!paired)
    return;
  // A tank changed in the window meanwhile (measures, a new chart) counts
  // from here on.
  tank_ = basis.value->head.tank;
  content_ = ContentOf(tank_);
  // The fields taken need no heating season.
  const nlohmann::json all =
      nlohmann::json::parse(ForecastAsJson(basis.value->head, basis.value->summary, {}), nullptr, false);
  nlohmann::json fields = nlohmann::json::object();
  for (const char* key : {"datum", "tage", "bestellen_bis", "bestellmenge_l"})
    if (all.is_object() && all.contains(key))
      fields[key] = all[key];
  // How far the tank's description is off by its metered deliveries; the
  // pairs only, no fit.
  const std::vector<DeliveryCheck>& checks = *paired.value;
  fields["kalibrierung_abweichung_prozent"] =
      checks.empty() ? nlohmann::json(nullptr)
                     : nlohmann::json(std::round(RmsDeviationPercent(checks) * 100.0) / 100.0);
  fields["kalibrierung_lieferungen"] = checks.size();
  forecast_ = std::move(fields);
}

int Bridge::WaitMilliseconds() const
{
  const auto until = [](Clock::time_point when) {
    return static_cast<int>(std::clamp<std::int64_t>(
        std::chrono::duration_cast<milliseconds>(when - Clock::now()).count() + 1, 0, 3600 * 1000));
  };
  int wait = KeepaliveSeconds * 1000 / 3; // the keepalive's ping, sent by the library's housekeeping
  wait = std::min(wait, until(nextBookLook_));
  if (const std::optional<Clock::time_point> line = refusals_.NextLine())
    wait = std::min(wait, until(*line));
  if (link_ == Link::Down)
    wait = until(nextAttempt_);
  else if (link_ == Link::Answering)
    wait = std::min(wait, until(answerBy_));
  for (const std::optional<std::int64_t> end : {thinner_.PendingEnd(), outside_.PendingEnd()})
    if (end)
      wait = std::min<std::int64_t>(wait, std::max<std::int64_t>(0, (*end - NowUtc()) * 1000 + 1));
  return wait;
}

void Bridge::Stop()
{
  refusals_.Flush();
  if (const std::optional<ThinnedReading> due = thinner_.Flush())
    Store(*due);
  // A day not yet over is stored only where it already has its hours.
  StoreDays(outside_.Flush(NowUtc()));
  leaving_ = true;
  const bool announced = link_ == Link::Up && !settings_.removeDiscovery;
  if (announced)
    Publish(topics_.status, "offline", 1);
  if (link_ != Link::Down) {
    mosquitto_disconnect(client_);
    // What is still queued goes out within the rest of the second.
    const Clock::time_point until = Clock::now() + StopFlushTime;
    while (mosquitto_want_write(client_) && mosquitto_socket(client_) >= 0 && Clock::now() < until) {
      pollfd out{.fd = mosquitto_socket(client_), .events = POLLOUT, .revents = 0};
      if (::poll(&out, 1, 100) > 0 && mosquitto_loop_write(client_, 1) != MOSQ_ERR_SUCCESS)
        break;
    }
  }
  if (!settings_.removeDiscovery)
    LogEvent(announced ? "beendet, „offline“ gemeldet" : "beendet, ohne Verbindung zum Broker");
}

int Bridge::Run(const StopSignals& signals)
{
  for (;;) {
    if (settings_.removeDiscovery && (removed_ || removeFailed_))
      break;
    if (link_ == Link::Down && Clock::now() >= nextAttempt_)
      Attempt();
    if (link_ == Link::Answering && Clock::now() >= answerBy_) {
      leaving_ = true; // our own disconnect is no lost connection
      mosquitto_disconnect(client_);
      leaving_ = false;
      Retry("der Broker " + where_ + " antwortet nicht");
    }
    if (link_ != Link::Down) {
      mosquitto_loop_misc(client_);
      if (mosquitto_socket(client_) < 0 && link_ != Link::Down)
        Retry(link_ == Link::Up ? "die Verbindung zum Broker " + where_ + " ist getrennt"
                                : "der Broker " + where_ + " hat die Verbindung ohne Antwort geschlossen");
    }
    if (const std::optional<ThinnedReading> due = thinner_.Due(NowUtc()))
      Store(*due);
    if (outside_.PendingEnd()) {
      const std::vector<ClosedDay> days = outside_.Due(NowUtc());
      StoreDays(days);
      if (!days.empty() && lastReading_ && link_ == Link::Up)
        PublishState();
    }
    refusals_.Tick(Clock::now());
    if (!settings_.removeDiscovery && Clock::now() >= nextBookLook_) {
      const nlohmann::json before = forecast_;
      LookAtBook();
      if (forecast_ != before && lastReading_ && link_ == Link::Up)
        PublishState();
    }
    if (settings_.removeDiscovery && (removed_ || removeFailed_))
      break;

    pollfd fds[2] = {{.fd = signals.Fd(), .events = POLLIN, .revents = 0}, {.fd = -1, .events = 0, .revents = 0}};
    const int socket = link_ == Link::Down ? -1 : mosquitto_socket(client_);
    if (socket >= 0)
      fds[1] = {.fd = socket,
                .events = static_cast<short>(POLLIN | (mosquitto_want_write(client_) ? POLLOUT : 0)),
                .revents = 0};
    const int ready = ::poll(fds, 2, WaitMilliseconds());
    if (ready < 0 && errno != EINTR) {
      LogEvent(std::string("Warten auf den Broker fehlgeschlagen: ") + std::strerror(errno));
      break;
    }
    if ((fds[0].revents & POLLIN) != 0 && signals.Raised())
      break;
    int code = MOSQ_ERR_SUCCESS;
    if (socket >= 0 && (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0)
      code = mosquitto_loop_read(client_, 1);
    if (code == MOSQ_ERR_SUCCESS && link_ != Link::Down && mosquitto_socket(client_) >= 0 &&
        mosquitto_want_write(client_))
      code = mosquitto_loop_write(client_, 1);
    // A failed TLS handshake closes the socket without a word.
    if (code == MOSQ_ERR_TLS && link_ != Link::Down)
      Retry("der Broker " + where_ + " ist nicht erreichbar: " + TlsFailureText(libraryError_));
  }
  Stop();
  if (settings_.removeDiscovery) {
    if (!removed_)
      return 1;
    LogEvent("Home-Assistant-Konfiguration und Zustand von " + QuotedText(tank_.name) + " entfernt");
    return 0;
  }
  return storeFailed_ ? 1 : 0;
}

// Pairs the library's set-up with its clean-up. RunBridge creates it before the client, so it is
// destroyed after it.
struct Library {
  Library() { mosquitto_lib_init(); }
  ~Library() { mosquitto_lib_cleanup(); }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
};

// Destroys the client on each way out of RunBridge; a null pointer from a failed creation is left
// alone.
struct Client {
  mosquitto* client;
  ~Client()
  {
    if (client)
      mosquitto_destroy(client);
  }
};

} // namespace

int RunBridge(const BridgeSettings& settings)
{
  Access access;
  if (!settings.accessFile.empty()) {
    AccessRead read = ReadAccessFile(settings.accessFile);
    if (!read.access) {
      LogEvent(read.error);
      return 1;
    }
    access = std::move(*read.access);
  }
  OpenOutcome opened = OpenTaskBook(settings.bookFile, BookAccess::Writes, Tankbuch::Use::OneChange);
  if (!opened.notice.empty())
    LogEvent(opened.notice);
  if (!opened.book) {
    LogEvent(opened.error);
    return 1;
  }
  Fetched<TankRecord> tank = opened.book->FindTank(settings.tankName);
  if (!tank) {
    LogEvent(tank.error);
    return 1;
  }

  BridgeSettings chosen = settings;
  if (chosen.port == 0)
    chosen.port = access.caFile.empty() ? 1883 : 8883;
  const Library library;
  // Two tanks of one id (made before ids were checked) would take turns in
  // one state, and one bridge's end would say "offline" for the other.
  if (Fetched<std::vector<TankRecord>> tanks = opened.book->Tanks(); tanks) {
    for (const TankRecord& other : *tanks.value)
      if (other.id != tank.value->id && other.topicId == tank.value->topicId) {
        LogEvent("die Tanks " + QuotedText(tank.value->name) + " und " + QuotedText(other.name) +
                 " haben für MQTT dieselbe Kennung " + QuotedText(tank.value->topicId) +
                 "; einer von beiden braucht einen eigenen Namen (--buch-tank)");
        return 1;
      }
  }
  const TankTopics topics = TopicsFor(tank.value->topicId, settings.statePrefix);
  const std::string id = "pegulon-" + topics.id.substr(0, 8) + "-" + std::to_string(::getpid());
  const Client client{mosquitto_new(id.c_str(), true, nullptr)};
  if (!client.client) {
    LogEvent("die MQTT-Bibliothek lässt sich nicht einrichten");
    return 1;
  }
  mosquitto_int_option(client.client, MOSQ_OPT_PROTOCOL_VERSION,
                       settings.version == ProtocolVersion::V5 ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
  if (!settings.removeDiscovery)
    mosquitto_will_set(client.client, topics.status.c_str(), 7, "offline", 1, true);
  if (!access.user.empty())
    mosquitto_username_pw_set(client.client, access.user.c_str(),
                              access.password.empty() ? nullptr : access.password.c_str());
  if (!access.caFile.empty()) {
    if (const std::string wrong = CaFileError(access.caFile); !wrong.empty()) {
      LogEvent(wrong);
      return 1;
    }
    if (const int code = mosquitto_tls_set(client.client, access.caFile.c_str(), nullptr, nullptr, nullptr, nullptr);
        code != MOSQ_ERR_SUCCESS) {
      LogEvent("--mqtt-zugang: die CA-Datei " + QuotedText(access.caFile) + " lässt sich nicht lesen (Fehler " +
               std::to_string(code) + ")");
      return 1;
    }
  }
  const StopSignals signals;
  if (!signals.Ready()) {
    LogEvent(std::string("die Signale lassen sich nicht einrichten: ") + std::strerror(errno));
    return 1;
  }
  Bridge bridge(chosen, *opened.book, std::move(*tank.value), client.client);
  return bridge.Run(signals);
}

} // namespace pegulon::mqtt
