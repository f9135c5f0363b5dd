// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "calc/tank_shape.h"
#include "chart/number_style.h"

#include <string>
#include <variant>
#include <vector>

// What the command line asks for, checked for its form only: the numbers
// stay texts until the task reads them, so that a value that is no number
// is an input error, not a wrong command line.

namespace pegulon::cli {

enum class Task {
  Help,
  Version,
  Content,
  Height,
  Chart,
  BookTank,
  BookReading,
  BookDelivery,
  BookLog,
  Forecast,
  BookCalibration,
  Remind,
  DegreeDays,
  Mqtt
};

// The tasks that use the Tankbuch.
bool IsBookTask(Task task);
// A Tankbuch task that stores something: a tank, a reading, a delivery or
// degree days.
bool IsBookChange(Task task);
enum class ChartFormat { Text, Csv, Pdf };

struct Request {
  Task task = Task::Help;
  std::vector<std::string> values; // H D L, LITER D L or D L as typed; fewer with a maker's chart
  bool batch = false;              // "-": one reading per line of standard input (D L may follow it)
  chart::Separator separator = chart::Separator::Comma;
  TankEnds ends;                   // --boden
  TankForm form = TankForm::Lying; // --form
  std::string count;               // --anzahl as typed, empty for one tank
  std::string makerChart;          // --tabelle, empty for the geometry
  bool fromTop = false;            // --von-oben
  std::string offset;              // --versatz, empty for none
  bool clamp = false;              // --begrenzen
  bool json = false;               // --json
  std::string step;                // --schritt, empty for the default
  ChartFormat format = ChartFormat::Text;
  std::string output = "-"; // the chart's file, "-" for standard output
  std::string decimals;     // --stellen, empty for the default
  // The Tankbuch's tasks; empty for none or the default.
  std::string bookFile;             // --buch-datei
  std::string tankName;             // --tank
  std::string reserve;              // --reserve
  std::string time;                 // --zeit
  std::string note;                 // --notiz
  std::string price;                // --preis
  std::string tankUse;              // --nutzung
  std::string hotWater;             // --warmwasser
  std::string leadTime;             // --lieferzeit
  std::string energy;               // --heizwert
  bool anyway = false;              // --trotzdem
  bool applyCalibration = false;    // --uebernehmen
  bool takeBackCalibration = false; // --zuruecknehmen
  std::string bookEvery;            // --buch-alle
  // The MQTT bridge; empty for none or the default.
  std::string topic;            // --thema
  std::string field;            // --wert
  std::string outsideTopic;     // --aussentemperatur
  std::string outsideField;     // --aussen-wert
  std::string unit;             // --einheit
  std::string mqttAccess;       // --mqtt-zugang
  std::string mqttVersion;      // --mqtt-version
  std::string discoveryPrefix;  // --ha-praefix
  std::string statePrefix;      // --mqtt-praefix
  bool removeDiscovery = false; // --ha-entfernen
};

struct UsageError {
  std::string message; // German, without the program name
};

std::variant<Request, UsageError> ParseArguments(const std::vector<std::string>& arguments);

// IsBookChange for the whole request: also a calibration applied or taken back.
bool IsBookChange(const Request& request);

// How many values after the task's own name the tank: D L, D alone for a
// sphere, none with a maker's chart.
std::size_t TankValueCount(const Request& request);

// What L is called: "Tanklänge L", for an upright tank "Tankhöhe L".
std::string LengthName(TankForm form);

// The number of linked tanks of --anzahl, 1 where it is not given.
struct CountRead {
  int count = 1;
  std::string error; // German, for a count that is no whole number from 1 to 20
};
CountRead ReadCount(const std::string& text);

// The toolkit's own window options, with which a desktop or session
// manager starts the window; the value they take follows them or is
// attached with "=".
bool IsWindowOption(std::string_view argument, bool* takesValue = nullptr);

} // namespace pegulon::cli
