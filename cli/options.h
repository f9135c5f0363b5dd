// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string_view>

// Every option of the command line, once: the parser reads it, and --help
// and the manual page are written from it.

namespace pegulon::cli {

enum class OptionId {
  Content,
  Height,
  Chart,
  Ends,
  Form,
  Count,
  MakerChart,
  FromTop,
  Offset,
  Clamp,
  Json,
  Step,
  Csv,
  Text,
  Pdf,
  Decimals,
  Point,
  BookTank,
  Reserve,
  TankUse,
  HotWater,
  LeadTime,
  BookReading,
  Time,
  Note,
  BookDelivery,
  Price,
  Anyway,
  BookLog,
  Forecast,
  BookCalibration,
  ApplyCalibration,
  TakeBackCalibration,
  Remind,
  EnergyContent,
  DegreeDays,
  TankName,
  BookFile,
  Mqtt,
  Topic,
  Field,
  OutsideTopic,
  OutsideField,
  Unit,
  BookEvery,
  MqttAccess,
  MqttVersion,
  DiscoveryPrefix,
  StatePrefix,
  RemoveDiscovery,
  Help,
  Version
};

enum class OptionValue {
  None,
  Required,
  FileOrNothing // a file name where the next argument is one, else nothing
};

// The tasks an option goes with, as bits.
enum TaskMask : unsigned {
  ForContent = 1,
  ForHeight = 2,
  ForChart = 4,
  ForBookTank = 8,
  ForBookReading = 16,
  ForBookDelivery = 32,
  ForBookLog = 64,
  ForForecast = 128,
  ForDegreeDays = 256,
  ForMqtt = 512,
  ForBookCalibration = 1024,
  ForRemind = 2048,
  ForBookEntry = ForBookReading | ForBookDelivery,
  ForBook =
      ForBookTank | ForBookEntry | ForBookLog | ForForecast | ForDegreeDays | ForMqtt | ForBookCalibration | ForRemind,
  ForAll = ForContent | ForHeight | ForChart | ForBook
};

struct OptionSpec {
  OptionId id;
  std::string_view name;      // "--liter"
  std::string_view alias;     // "-h", or empty
  std::string_view arguments; // as help shows them: "H D L", "S", "[DATEI]"
  OptionValue value = OptionValue::None;
  unsigned tasks = ForAll;      // where it may be given
  std::string_view tasksText;   // "mit --peiltabelle", for the message where it may not
  std::string_view help;        // German, one paragraph
  std::string_view example;     // a command line from a sensor, a cron job or a print-out
  std::string_view exampleText; // what the example does
};

std::span<const OptionSpec> Options();
const OptionSpec& Option(OptionId id);
const OptionSpec* FindOption(std::string_view nameOrAlias);

// The task options, in the order help lists them.
inline constexpr std::string_view TaskNames =
    "--liter, --hoehe, --peiltabelle, --buch-tank, --buch-peilung, --buch-lieferung, --buch, --prognose, "
    "--erinnern, --gradtage oder --mqtt";

} // namespace pegulon::cli
