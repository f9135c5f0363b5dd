// SPDX-License-Identifier: GPL-3.0-or-later
// The MQTT bridge against the broker alone, each on a broker of its own on
// the loopback started here: a publish until the bridge's state against a
// publish until a plain subscriber has it; 10 000 readings until the state
// of the last against mosquitto_sub writing them to /dev/null; the bridge's
// peak memory against that bare subscriber's; and the wake-ups of both while
// nothing is published; and the Tankbuch's WAL while a stream of readings
// keeps it open.
// Usage: mqtt_bench PEGULON [ROUNDS]
#include "statistics.h"

#include <mosquitto.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <netinet/in.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using pegulon::bench::Median;

int FreePort()
{
  const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(probe);
  return ntohs(address.sin_port);
}

pid_t Spawn(const std::vector<std::string>& arguments, const char* output = nullptr)
{
  std::vector<char*> argv;
  for (const std::string& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (output)
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
    pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void End(pid_t pid)
{
  if (pid <= 0)
    return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// A program started here, ended when the bench ends, also on a failure.
struct Running {
  explicit Running(pid_t started) : pid(started) {}
  ~Running() { End(pid); }
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;
  pid_t pid;
};

// A field of /proc/PID/status (or another file there), in kB or as a count.
long Status(pid_t pid, const std::string& field, const char* file = "status")
{
  std::ifstream status("/proc/" + std::to_string(pid) + "/" + file);
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

// The bench's own client: it publishes the readings and waits for what
// comes back on the topic it watches.
class Client {
public:
  Client(int port, const std::string& watched) : watched_(watched)
  {
    client_ = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(client_, [](mosquitto*, void* self, const mosquitto_message* message) {
      static_cast<Client*>(self)->Received(message);
    });
    mosquitto_connect_callback_set(client_, [](mosquitto* client, void* self, int) {
      mosquitto_subscribe(client, nullptr, static_cast<Client*>(self)->watched_.c_str(), 0);
    });
    mosquitto_subscribe_callback_set(
        client_, [](mosquitto*, void* self, int, int, const int*) { static_cast<Client*>(self)->Subscribed(); });
    mosquitto_connect(client_, "127.0.0.1", port, 60);
    mosquitto_loop_start(client_);
  }
  ~Client()
  {
    mosquitto_disconnect(client_);
    mosquitto_loop_stop(client_, false);
    mosquitto_destroy(client_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  void Publish(const std::string& topic, const std::string& payload)
  {
    mosquitto_publish(client_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 0, false);
  }
  // Until a message holding the text arrives (or the subscription, for an
  // empty text); false after 30 s.
  bool WaitFor(const std::string& text)
  {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, std::chrono::seconds(30),
                             [&] { return text.empty() ? subscribed_ : last_.find(text) != std::string::npos; });
  }

private:
  void Received(const mosquitto_message* message)
  {
    {
      const std::lock_guard lock(mutex_);
      last_.assign(static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
    }
    arrived_.notify_all();
  }
  void Subscribed()
  {
    {
      const std::lock_guard lock(mutex_);
      subscribed_ = true;
    }
    arrived_.notify_all();
  }

  mosquitto* client_ = nullptr;
  std::string watched_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string last_;
  bool subscribed_ = false;
};

struct Broker {
  explicit Broker(const std::string& folder) : port(FreePort())
  {
    const std::string config = folder + "/mosquitto-" + std::to_string(port) + ".conf";
    std::ofstream(config) << "listener " << port << " 127.0.0.1\nallow_anonymous true\n";
    pid = Spawn({"mosquitto", "-c", config});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ~Broker() { End(pid); }
  Broker(const Broker&) = delete;
  Broker& operator=(const Broker&) = delete;
  int port;
  pid_t pid;
};

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

} // namespace

int main(int argc, char* argv[])
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: mqtt_bench PEGULON [ROUNDS]\n");
    return 2;
  }
  const std::string pegulon = argv[1];
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  char folderTemplate[] = "/tmp/pegulon-mqtt-bench.XXXXXX";
  const std::string folder = ::mkdtemp(folderTemplate);
  const std::string book = folder + "/tankbuch.sqlite";
  mosquitto_lib_init();
  if (std::system(("'" + pegulon + "' --buch-datei '" + book + "' --buch-tank Bench 2 6,25 >/dev/null").c_str()) != 0) {
    std::fprintf(stderr, "mqtt_bench: the Tankbuch cannot be made\n");
    return 1;
  }

  const Broker broker(folder);
  const std::string port = std::to_string(broker.port);
  // No readings into the Tankbuch after the first: the state alone is timed.
  const Running bridgeProcess(Spawn(
      {pegulon, "--mqtt", "127.0.0.1:" + port, "--thema", "sensor/abstand", "--buch-datei", book, "--buch-alle", "0"}));
  const pid_t bridge = bridgeProcess.pid;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  // A publish until the reading comes back, through the bridge's state and
  // straight from the broker.
  std::vector<double> throughBridge;
  std::vector<double> throughBroker;
  {
    Client state(broker.port, "pegulon/bench/zustand");
    Client echo(broker.port, "sensor/abstand");
    state.WaitFor("");
    echo.WaitFor("");
    for (int i = 0; i < rounds; ++i) {
      const std::string value = std::to_string(50 + i % 100) + ".5"; // as the state writes it back
      const Clock::time_point start = Clock::now();
      echo.Publish("sensor/abstand", value);
      const bool echoed = echo.WaitFor(value);
      const Clock::time_point echoedAt = Clock::now();
      const bool answered = state.WaitFor("\"messwert_cm\":" + value);
      const Clock::time_point answeredAt = Clock::now();
      if (!echoed || !answered) {
        std::fprintf(stderr, "mqtt_bench: no answer to %s\n", value.c_str());
        return 1;
      }
      throughBroker.push_back(Milliseconds(echoedAt - start));
      throughBridge.push_back(Milliseconds(answeredAt - start));
    }
  }
  const double bridgeMs = Median(throughBridge);
  const double brokerMs = Median(throughBroker);
  std::printf("MQTT: publish until the state, median of %d: %.3f ms, until a plain subscriber has it %.3f ms "
              "(ratio %.2f; at most 5 ms asked)\n",
              rounds, bridgeMs, brokerMs, bridgeMs / brokerMs);

  // Idle: wake-ups in 10 s without a message, the bridge against a bare
  // subscriber connected with the same keepalive.
  const Running subscriberProcess(
      Spawn({"mosquitto_sub", "-h", "127.0.0.1", "-p", port, "-t", "sensor/abstand", "-k", "60"}, "/dev/null"));
  const pid_t subscriber = subscriberProcess.pid;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto switches = [](pid_t pid) {
    return Status(pid, "voluntary_ctxt_switches") + Status(pid, "nonvoluntary_ctxt_switches");
  };
  const long bridgeBefore = switches(bridge);
  const long subscriberBefore = switches(subscriber);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::printf("MQTT: wake-ups in 10 s without messages: bridge %ld, mosquitto_sub %ld\n",
              switches(bridge) - bridgeBefore, switches(subscriber) - subscriberBefore);

  // 10 000 readings at once: until the bridge's state shows the last, and
  // until mosquitto_sub has written all of them to /dev/null.
  constexpr int Burst = 10000;
  std::string lines;
  for (int i = 0; i < Burst; ++i)
    lines += std::to_string(50 + i % 100) + "." + std::to_string(i % 7) + "\n";
  lines += "42.125\n";
  const std::string file = folder + "/burst.txt";
  std::ofstream(file) << lines;
  const std::string publish = "mosquitto_pub -h 127.0.0.1 -p " + port + " -t sensor/abstand -l <" + file;
  double subscriberMs = 0.0;
  {
    Running counted(
        Spawn({"mosquitto_sub", "-h", "127.0.0.1", "-p", port, "-t", "sensor/abstand", "-C", std::to_string(Burst + 1)},
              "/dev/null"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const Clock::time_point start = Clock::now();
    if (std::system(publish.c_str()) != 0)
      return 1;
    ::waitpid(counted.pid, nullptr, 0);
    counted.pid = -1;
    subscriberMs = Milliseconds(Clock::now() - start);
  }
  double bridgeBurstMs = 0.0;
  {
    Client state(broker.port, "pegulon/bench/zustand");
    state.WaitFor("");
    const Clock::time_point start = Clock::now();
    if (std::system(publish.c_str()) != 0 || !state.WaitFor("\"messwert_cm\":42.125"))
      return 1;
    bridgeBurstMs = Milliseconds(Clock::now() - start);
  }
  std::printf("MQTT: %d readings until the last state %.0f ms, mosquitto_sub to /dev/null %.0f ms (ratio %.2f; "
              "under 2 s asked)\n",
              Burst + 1, bridgeBurstMs, subscriberMs, bridgeBurstMs / subscriberMs);
  const long bridgePeak = Status(bridge, "VmHWM");
  const long subscriberPeak = Status(subscriber, "VmHWM");
  std::printf("MQTT: peak resident memory bridge %ld kB, bare subscriber %ld kB (ratio %.2f; at most 2 asked)\n",
              bridgePeak, subscriberPeak, static_cast<double>(bridgePeak) / static_cast<double>(subscriberPeak));
  // Resident pages count the libraries' code shared with every other
  // program; what each process holds of its own is its private memory.
  const long bridgeOwn = Status(bridge, "Private_Dirty", "smaps_rollup");
  const long subscriberOwn = Status(subscriber, "Private_Dirty", "smaps_rollup");
  std::printf("MQTT: private memory bridge %ld kB, bare subscriber %ld kB (ratio %.2f)\n", bridgeOwn, subscriberOwn,
              static_cast<double>(bridgeOwn) / static_cast<double>(subscriberOwn));

  // The Tankbuch's WAL while a writer keeps it open: 30 000 readings
  // streamed into a Tankbuch of their own, its largest size against the
  // database's at the end.
  const std::string streamBook = folder + "/strom.sqlite";
  if (std::system(
          ("'" + pegulon + "' --buch-datei '" + streamBook + "' --buch-tank Strom 2 6,25 >/dev/null").c_str()) != 0)
    return 1;
  std::atomic<bool> streaming = true;
  std::atomic<long> walPeak = 0;
  std::thread watch([&] {
    while (streaming) {
      struct stat wal {};
      if (::stat((streamBook + "-wal").c_str(), &wal) == 0 && wal.st_size > walPeak)
        walPeak = wal.st_size;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  FILE* stream = ::popen(
      ("'" + pegulon + "' --buch-datei '" + streamBook + "' --punkt --buch-alle 1 --buch-peilung - >/dev/null").c_str(),
      "w");
  constexpr int Streamed = 30000;
  for (int i = 0; stream && i < Streamed; ++i) {
    const std::time_t when = std::time(nullptr) - 600L * (Streamed - i);
    char line[64];
    std::strftime(line, sizeof line, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&when));
    std::fprintf(stream, "%s %.3f\n", line, 161.0 - i * 0.001);
  }
  const int streamStatus = stream ? ::pclose(stream) : -1;
  streaming = false;
  watch.join();
  struct stat database {};
  ::stat(streamBook.c_str(), &database);
  std::printf("MQTT: %d readings streamed into one open Tankbuch: WAL at most %.1f MB beside a database of %.1f MB "
              "(ratio %.2f; under 16 MB asked)%s\n",
              Streamed, walPeak / 1048576.0, database.st_size / 1048576.0,
              static_cast<double>(walPeak) / static_cast<double>(database.st_size),
              streamStatus == 0 ? "" : ", the stream failed");
  mosquitto_lib_cleanup();
  if (std::system(("rm -rf '" + folder + "'").c_str()) != 0)
    std::fprintf(stderr, "mqtt_bench: %s is left behind\n", folder.c_str());
  return 0;
}
