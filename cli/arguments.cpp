// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include "cli/options.h"
#include "text/outside_text.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

namespace pegulon::cli {

namespace {

// A single dash followed by a digit, a comma or a point is a negative
// number, which is a value; "-" alone is standard input.
bool IsNegativeNumber(std::string_view argument)
{
  // The length test comes first, so that argument[1] is not read for "-" alone. "-5", "-,5" and
  // "-.5" pass as numbers; "-x" does not and stays an option.
  return argument.size() > 1 && argument[0] == '-' &&
         ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == ',' || argument[1] == '.');
}

// Run asks this for each argument that may still be an option. "-" alone and "-5" come out false
// and become values, "-x" and "--form" come out true. "--" would be true as well, which is why Run
// tests for it before calling this.
bool LooksLikeOption(std::string_view argument)
{
  return argument.size() > 1 && argument.front() == '-' && !IsNegativeNumber(argument);
}

// Both separators are tried because the option that asks for the point may stand later on the
// line, so the style is not yet known while TakeOption looks ahead. "1,5" and "1.5" both count as
// numbers here.
bool IsNumber(std::string_view text)
{
  return chart::ReadNumber(text, chart::Separator::Comma) || chart::ReadNumber(text, chart::Separator::Point);
}

// Apply calls this for the task options alone. Content has no case of its own and comes from the
// default, so a new task option that gets no case here would run as Content.
Task TaskOf(OptionId id)
{
  switch (id) {
  case OptionId::Height:
    return Task::Height;
  case OptionId::Chart:
    return Task::Chart;
  case OptionId::BookTank:
    return Task::BookTank;
  case OptionId::BookReading:
    return Task::BookReading;
  case OptionId::BookDelivery:
    return Task::BookDelivery;
  case OptionId::BookLog:
    return Task::BookLog;
  case OptionId::Forecast:
    return Task::Forecast;
  case OptionId::BookCalibration:
    return Task::BookCalibration;
  case OptionId::Remind:
    return Task::Remind;
  case OptionId::DegreeDays:
    return Task::DegreeDays;
  case OptionId::Mqtt:
    return Task::Mqtt;
  default:
    return Task::Content;
  }
}

// The result is a bit that CheckCombinations tests against the tasks an option allows. Help and
// Version have no bit of their own and leave the switch for ForAll, which IsBookTask relies on to
// keep them out. There is no default, so that a compiler can warn about a task without a case.
unsigned MaskOf(Task task)
{
  switch (task) {
  case Task::Content:
    return ForContent;
  case Task::Height:
    return ForHeight;
  case Task::Chart:
    return ForChart;
  case Task::BookTank:
    return ForBookTank;
  case Task::BookReading:
    return ForBookReading;
  case Task::BookDelivery:
    return ForBookDelivery;
  case Task::BookLog:
    return ForBookLog;
  case Task::Forecast:
    return ForForecast;
  case Task::BookCalibration:
    return ForBookCalibration;
  case Task::Remind:
    return ForRemind;
  case Task::DegreeDays:
    return ForDegreeDays;
  case Task::Mqtt:
    return ForMqtt;
  case Task::Help:
  case Task::Version:
    break;
  }
  return ForAll;
}

// One pass over the arguments collects options and values in any order; what depends on several of
// them is checked after the pass. The object keeps its place in the list and everything seen so
// far, so it serves for a single Run.
class Parser {
public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  std::variant<Request, UsageError> Run()
  {
    // Set by the first "--", after which "--form" or "-x" is a plain value. A second "--" is then
    // a value too, because the test below asks for onlyValues first.
    bool onlyValues = false;
    while (next_ < arguments_.size()) {
      // next_ moves on before the argument is looked at, so TakeOption finds it pointing at the
      // possible value of the option and can step over that value as well.
      const std::string& argument = arguments_[next_++];
      if (!onlyValues && argument == "--") {
        onlyValues = true;
        continue;
      }
      if (onlyValues || !LooksLikeOption(argument)) {
        request_.values.push_back(argument);
        continue;
      }
      if (auto error = TakeOption(argument))
        return *error;
    }
    // Help comes before the checks for task, values and combinations, so it is answered even where
    // those would fail, and it wins over Version. A mistake found by TakeOption inside the loop is
    // still reported first.
    if (Seen(OptionId::Help)) {
      request_.task = Task::Help;
      return request_;
    }
    if (Seen(OptionId::Version)) {
      request_.task = Task::Version;
      return request_;
    }
    // Must stand before CheckValues, which reads the task's name through task_; without a task
    // option that pointer is null.
    if (!task_)
      return UsageError{"keine Aufgabe angegeben: " + std::string(TaskNames)};
    // This order matters: CheckValues sets request_.batch, and CheckCombinations reads it.
    if (auto error = CheckValues())
      return *error;
    if (auto error = CheckCombinations())
      return *error;
    // The name of the ends is read only now because its numbers depend on the separator, and the
    // option for the point may follow --boden. With "1:0,1" the comma must already be known to be
    // the decimal sign. A name refused without a reason gets the list of possible names instead.
    if (!endsName_.empty()) {
      const EndsParse parsed = EndsFromName(endsName_, request_.separator == chart::Separator::Point);
      if (!parsed.ends) {
        if (!parsed.error.empty())
          return UsageError{"--boden " + QuotedText(endsName_) + ": " + parsed.error};
        return UsageError{"unbekannter Boden " + QuotedText(endsName_) +
                          ", möglich sind flach, kloepper, korbbogen, halbkugel, ellipse und F:K "
                          "(Wölbungs- und Krempenradius als Anteile von D, etwa 1:0,1)"};
      }
      request_.ends = *parsed.ends;
    }
    return request_;
  }

private:
  // Takes one option and, where it has one, its value, moving next_ past a value that stands as an
  // argument of its own. The views point into arguments_, which does not change during parsing.
  std::optional<UsageError> TakeOption(std::string_view argument)
  {
    std::optional<std::string_view> attached; // the value of "--name=value"
    // Only the first "=" splits, so "--notiz=a=b" has the value "a=b". The value is cut out before
    // argument is shortened to the name; the other way round it would be gone. An argument with a
    // single dash is left whole.
    if (const auto equals = argument.find('='); argument.starts_with("--") && equals != std::string_view::npos) {
      attached = argument.substr(equals + 1);
      argument = argument.substr(0, equals);
    }
    const OptionSpec* option = FindOption(argument);
    if (!option) {
      // IsWindowOption cuts off "=value" by itself, so "-style=x" is recognised although it was
      // not split above.
      if (IsWindowOption(argument))
        return UsageError{"die Fensteroption " + QuotedText(argument) +
                          " gilt nur ohne Aufgabe; mit einer Aufgabe rechnet pegulon ohne Fenster"};
      return UsageError{"unbekannte Option " + QuotedText(argument)};
    }
    // Compared by id, so it does not matter how the option was written or where its value stood.
    // Since a repeated option ends the parsing, seen_ holds each id once, in the order typed, and
    // no later value can silently replace an earlier one.
    if (Seen(option->id))
      return UsageError{"die Option " + std::string(option->name) + " ist mehrfach angegeben"};
    seen_.push_back(option->id);
    // attached is also set for "--json=" with nothing after the sign, so that is refused like
    // "--json=1".
    if (attached && option->value == OptionValue::None)
      return UsageError{"die Option " + std::string(option->name) + " erlaubt keinen Wert"};

    // Stays without a value when the option got none, which is different from an empty text: the
    // first is allowed where the option permits it, the second is refused below.
    std::optional<std::string> value;
    if (attached) {
      value = std::string(*attached);
    } else if (option->value == OptionValue::Required) {
      // An option where the value should be means the value is missing; a
      // negative number or "-" is a value.
      if (next_ >= arguments_.size() || arguments_[next_].starts_with("--"))
        return UsageError{"der Option " + std::string(option->name) + " fehlt der Wert " +
                          std::string(option->arguments)};
      // Only a leading "--" counts as a missing value, so "-2,5" and even "-x" are taken. A value
      // that itself begins with "--" has to be attached, as in "--notiz=--x".
      value = arguments_[next_++];
    } else if (option->value == OptionValue::FileOrNothing && next_ < arguments_.size()) {
      // For an optional file the next argument is taken only if it can be neither an option nor a
      // number. Followed by "1,6", the option stays without a file and 1,6 remains a value of the
      // task. A file whose name is a number has to be attached with "=".
      const std::string& candidate = arguments_[next_];
      if (candidate == "-" || (!candidate.starts_with('-') && !IsNumber(candidate)))
        value = arguments_[next_++];
    }
    // Because of this an empty text in the request means that the option was not given, and Apply
    // sees an empty value only for an option without one.
    if (value && value->empty())
      return UsageError{"der Wert der Option " + std::string(option->name) + " ist leer"};
    return Apply(*option, value ? *value : std::string());
  }

  // Stores the value as typed; only the words for the use and the form are checked here, since
  // they need no other option. What depends on a second option waits for CheckValues,
  // CheckCombinations or the end of Run.
  std::optional<UsageError> Apply(const OptionSpec& option, const std::string& value)
  {
    switch (option.id) {
    case OptionId::Content:
    case OptionId::Height:
    case OptionId::Chart:
    case OptionId::BookTank:
    case OptionId::BookReading:
    case OptionId::BookDelivery:
    case OptionId::BookLog:
    case OptionId::Forecast:
    case OptionId::BookCalibration:
    case OptionId::Remind:
    case OptionId::DegreeDays:
    case OptionId::Mqtt:
      // Two different task options have different ids, so the test for repeated options lets them
      // through and this one stops them. The kept pointer later supplies the task's name for
      // messages.
      if (task_)
        return UsageError{"nur eine der Optionen " + std::string(TaskNames) + " ist möglich"};
      task_ = &option;
      request_.task = TaskOf(option.id);
      break;
    case OptionId::Reserve:
      request_.reserve = value;
      break;
    case OptionId::Time:
      request_.time = value;
      break;
    case OptionId::Note:
      request_.note = value;
      break;
    case OptionId::Price:
      request_.price = value;
      break;
    case OptionId::TankUse:
      // A wrong word is a wrong command line, as a wrong --form is.
      if (value != "heizung" && value != "gleichmaessig")
        return UsageError{"--nutzung " + QuotedText(value) + ": erwartet heizung oder gleichmaessig"};
      request_.tankUse = value;
      break;
    case OptionId::HotWater:
      request_.hotWater = value;
      break;
    case OptionId::LeadTime:
      request_.leadTime = value;
      break;
    case OptionId::EnergyContent:
      request_.energy = value;
      break;
    case OptionId::Anyway:
      request_.anyway = true;
      break;
    case OptionId::ApplyCalibration:
      request_.applyCalibration = true;
      break;
    case OptionId::TakeBackCalibration:
      request_.takeBackCalibration = true;
      break;
    case OptionId::TankName:
      request_.tankName = value;
      break;
    case OptionId::BookFile:
      request_.bookFile = value;
      break;
    case OptionId::Ends:
      endsName_ = value;
      break;
    case OptionId::Form:
      if (const std::optional<TankForm> form = FormFromName(value))
        request_.form = *form;
      else
        return UsageError{"unbekannte Form " + QuotedText(value) + ", möglich sind liegend, stehend und kugel"};
      break;
    case OptionId::Count:
      request_.count = value;
      break;
    case OptionId::MakerChart:
      request_.makerChart = value;
      break;
    case OptionId::FromTop:
      request_.fromTop = true;
      break;
    case OptionId::Offset:
      request_.offset = value;
      break;
    case OptionId::Clamp:
      request_.clamp = true;
      break;
    case OptionId::Json:
      request_.json = true;
      break;
    case OptionId::Step:
      request_.step = value;
      break;
    case OptionId::Csv:
      // Without a file, output keeps its default "-", which is standard output. The order of the
      // format options does not matter, because CheckCombinations refuses any two of Csv, Text and
      // Pdf together.
      request_.format = ChartFormat::Csv;
      if (!value.empty())
        request_.output = value;
      break;
    case OptionId::Text:
      request_.output = value;
      break;
    case OptionId::Pdf:
      request_.format = ChartFormat::Pdf;
      request_.output = value;
      break;
    case OptionId::Decimals:
      request_.decimals = value;
      break;
    case OptionId::Point:
      request_.separator = chart::Separator::Point;
      break;
    case OptionId::BookEvery:
      request_.bookEvery = value;
      break;
    case OptionId::Topic:
      request_.topic = value;
      break;
    case OptionId::Field:
      request_.field = value;
      break;
    case OptionId::OutsideTopic:
      request_.outsideTopic = value;
      break;
    case OptionId::OutsideField:
      request_.outsideField = value;
      break;
    case OptionId::Unit:
      request_.unit = value;
      break;
    case OptionId::MqttAccess:
      request_.mqttAccess = value;
      break;
    case OptionId::MqttVersion:
      request_.mqttVersion = value;
      break;
    case OptionId::DiscoveryPrefix:
      request_.discoveryPrefix = value;
      break;
    case OptionId::StatePrefix:
      request_.statePrefix = value;
      break;
    case OptionId::RemoveDiscovery:
      request_.removeDiscovery = true;
      break;
    // Nothing to store: Run finds these two through Seen.
    case OptionId::Help:
    case OptionId::Version:
      break;
    }
    return std::nullopt;
  }

  // The task's values, wherever they stand: its own after it, or "-".
  std::optional<UsageError> CheckValues()
  {
    const bool maker = !request_.makerChart.empty();
    const std::size_t tankValues = TankValueCount(request_);
    const std::string tank =
        request_.form == TankForm::Sphere ? "Tankdurchmesser D" : "Tankdurchmesser D und " + LengthName(request_.form);
    // How many values the task needs, its own and the tank's. Content for a lying tank needs 1 + 2
    // = 3 (H D L), for a sphere 1 + 1 = 2, and with a maker's chart 1 + 0 = 1.
    std::size_t wanted = 0;
    std::string names;
    switch (request_.task) {
    case Task::Content:
      wanted = 1 + tankValues;
      names = maker ? "mit --tabelle nur die Füllhöhe H" : "Füllhöhe H und " + tank;
      break;
    case Task::Height:
      wanted = 1 + tankValues;
      names = maker ? "mit --tabelle nur die Menge LITER" : "Menge LITER und " + tank;
      break;
    case Task::Chart:
      wanted = tankValues;
      names = tank;
      break;
    case Task::BookTank:
      wanted = 1 + tankValues;
      names = maker ? "mit --tabelle nur den Namen NAME" : "den Namen NAME und " + tank;
      break;
    case Task::BookReading:
      wanted = 1;
      names = "die Füllhöhe H";
      break;
    case Task::BookDelivery:
      wanted = 1;
      names = "die Menge LITER";
      break;
    case Task::DegreeDays:
      wanted = 1;
      names = "die Datei DATEI";
      break;
    case Task::Mqtt:
      wanted = 1;
      names = "den Broker HOST oder HOST:PORT";
      break;
    // wanted stays 0 for these, so a value given to them is reported as surplus below.
    case Task::BookLog:
    case Task::Forecast:
    case Task::BookCalibration:
    case Task::Remind:
      break;
    case Task::Help:
    case Task::Version:
      break;
    }
    const std::vector<std::string>& values = request_.values;
    const bool batchable = request_.task == Task::Content || request_.task == Task::Height;
    // "-" alone, or "-" for H with the tank's D and L after it.
    if ((batchable || request_.task == Task::BookReading) && !values.empty() && values[0] == "-" &&
        (values.size() == 1 || (batchable && !maker && values.size() == wanted))) {
      // For a lying tank "- 1,6 3" has the 3 wanted values and is a batch with D and L given once;
      // "-" alone is one whose lines bring everything. "- 1,6" matches neither and falls through
      // to the message about missing values. With a maker's chart, and for a Tankbuch reading,
      // only "-" alone counts.
      request_.batch = true;
      return std::nullopt;
    }
    if (values.size() < wanted) {
      std::string message = std::string(task_->name) + " braucht " + names;
      if (batchable)
        message += ", oder „-“ für eine Messung je Zeile der Standardeingabe";
      return UsageError{message};
    }
    if (values.size() > wanted) {
      // wanted is 0 here as well, so this must come before the general message for tasks without
      // values, which would not mention the chart as the cause.
      if (maker && request_.task == Task::Chart)
        return UsageError{"--peiltabelle braucht mit --tabelle keine Werte, überzählig ist " + QuotedText(values[0])};
      if (wanted == 0)
        return UsageError{std::string(task_->name) + " braucht keine Werte, überzählig ist " + QuotedText(values[0])};
      // The first value too many: with 3 wanted and 4 given it is values[3]. The size test above
      // makes this index valid.
      return UsageError{"überzähliges Argument " + QuotedText(values[wanted])};
    }
    return std::nullopt;
  }

  std::optional<UsageError> CheckCombinations()
  {
    // Every option given, the task's own included, must allow the chosen task. seen_ keeps the
    // typed order, so the first unfitting option on the line is the one reported.
    const unsigned task = MaskOf(request_.task);
    for (OptionId id : seen_) {
      const OptionSpec& option = Option(id);
      if ((option.tasks & task) == 0)
        return UsageError{std::string(option.name) + " gilt nur " + std::string(option.tasksText)};
    }
    const std::array<OptionId, 3> outputs = {OptionId::Csv, OptionId::Text, OptionId::Pdf};
    // j starts behind i, so each of the three pairs is tried once and no option is compared with
    // itself.
    for (std::size_t i = 0; i < outputs.size(); ++i) {
      for (std::size_t j = i + 1; j < outputs.size(); ++j) {
        if (Seen(outputs[i]) && Seen(outputs[j]))
          return UsageError{std::string(Option(outputs[i]).name) + " und " + std::string(Option(outputs[j]).name) +
                            " schließen einander aus"};
      }
    }
    if (Seen(OptionId::Json) && Seen(OptionId::Csv))
      return UsageError{"--json und --csv schließen einander aus"};
    if (Seen(OptionId::Decimals) && Seen(OptionId::Csv))
      return UsageError{"--stellen gilt nicht für --csv, die alle Stellen behält"};
    if (request_.batch && request_.makerChart == "-")
      return UsageError{"die Messungen und --tabelle können nicht beide von der Standardeingabe kommen"};
    // An empty topic means that none was given, since empty values are refused. Removing the
    // discovery entries is the one use that needs no sensor topic.
    if (request_.task == Task::Mqtt && request_.topic.empty() && !request_.removeDiscovery)
      return UsageError{"--mqtt braucht --thema, das Topic des Sensors"};
    if (Seen(OptionId::OutsideField) && !Seen(OptionId::OutsideTopic))
      return UsageError{"--aussen-wert gilt nur mit --aussentemperatur"};
    // The task is part of the test so that another task allowing this option is not asked for "-".
    if (request_.task == Task::BookReading && Seen(OptionId::BookEvery) && !request_.batch)
      return UsageError{"--buch-alle gilt nur mit --buch-peilung -"};
    if (request_.batch && Seen(OptionId::Time))
      return UsageError{"--zeit gilt nicht mit „-“: jede Zeile trägt ihre eigene Zeit („ZEIT WERT“)"};
    if (request_.applyCalibration && request_.takeBackCalibration)
      return UsageError{"--uebernehmen und --zuruecknehmen schließen einander aus"};
    if (request_.takeBackCalibration && request_.json)
      return UsageError{"--json gilt nicht mit --zuruecknehmen"};
    // Asks whether the option was given, not what request_.ends holds: the ends are read after
    // these checks, and a default there would look the same as a given value.
    if (Seen(OptionId::Ends) && Seen(OptionId::MakerChart))
      return UsageError{"--boden und --tabelle schließen einander aus: die Tabelle ersetzt die Form"};
    if (Seen(OptionId::Form) && Seen(OptionId::MakerChart))
      return UsageError{"--form und --tabelle schließen einander aus: die Tabelle ersetzt die Form"};
    if (Seen(OptionId::Ends) && request_.form == TankForm::Sphere)
      return UsageError{"--boden gilt nicht für --form kugel: eine Kugel hat keine Böden"};
    return std::nullopt;
  }

  bool Seen(OptionId id) const
  {
    for (OptionId seen : seen_) {
      if (seen == id)
        return true;
    }
    return false;
  }

  // A reference, so the list must outlive the parser. The request copies its texts and does not
  // depend on the list afterwards.
  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Request request_;
  const OptionSpec* task_ = nullptr;
  std::string endsName_;
  std::vector<OptionId> seen_;
};

} // namespace

// Leaves out the task's own value, which CheckValues adds. The maker's chart is asked for first
// because it replaces the dimensions whatever the form is.
std::size_t TankValueCount(const Request& request)
{
  if (!request.makerChart.empty())
    return 0;
  return request.form == TankForm::Sphere ? 1 : 2;
}

// A form other than Upright gets "Tanklänge L"; a sphere has no L, so callers with a sphere have
// to leave this name out.
std::string LengthName(TankForm form) { return form == TankForm::Upright ? "Tankhöhe L" : "Tanklänge L"; }

CountRead ReadCount(const std::string& text)
{
  if (text.empty())
    return {};
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  // from_chars accepts no leading blank or plus sign and reports a number too large for int.
  // Comparing end refuses trailing characters, so "3" is read while "3x" and "2,5" are not. On
  // failure count stays 1, so callers have to look at error.
  if (error != std::errc() || end != text.data() + text.size() || count < 1 || count > MaxTankCount)
    return {.count = 1,
            .error = "--anzahl " + QuotedText(text) + ": eine ganze Zahl von 1 bis " + std::to_string(MaxTankCount) +
                     " erwartet"};
  return {.count = count, .error = {}};
}

// Help and Version get ForAll from MaskOf; the second test keeps them out whatever bits ForAll
// shares with ForBook.
bool IsBookTask(Task task) { return (MaskOf(task) & ForBook) != 0 && MaskOf(task) != ForAll; }

// BookCalibration is missing because it only reports unless a flag asks for more; the overload for
// a whole request looks at those flags.
bool IsBookChange(Task task)
{
  return task == Task::BookTank || task == Task::BookReading || task == Task::BookDelivery || task == Task::DegreeDays;
}

bool IsBookChange(const Request& request)
{
  return IsBookChange(request.task) || request.applyCalibration || request.takeBackCalibration;
}

std::variant<Request, UsageError> ParseArguments(const std::vector<std::string>& arguments)
{
  return Parser(arguments).Run();
}

// takesValue is written only when the name is known; on false it keeps what the caller put there.
// It may be null, as in TakeOption's call.
bool IsWindowOption(std::string_view argument, bool* takesValue)
{
  struct WindowOption {
    std::string_view name;
    bool value;
  };
  // Qt's options for every program, its X11 ones and the widget ones.
  static constexpr WindowOption windowOptions[] = {
      {"-platform", true},
      {"-platformpluginpath", true},
      {"-platformtheme", true},
      {"-plugin", true},
      {"-qwindowgeometry", true},
      {"-geometry", true},
      {"-qwindowicon", true},
      {"-icon", true},
      {"-qwindowtitle", true},
      {"-title", true},
      {"-session", true},
      {"-style", true},
      {"-stylesheet", true},
      {"-display", true},
      {"-name", true},
      {"-visual", true},
      {"-reverse", false},
      {"-widgetcount", false},
      {"-nograb", false},
      {"-dograb", false},
      {"-sync", false},
      {"-testability", false},
  };
  const std::string_view name = argument.substr(0, argument.find('='));
  for (const WindowOption& option : windowOptions) {
    if (option.name == name) {
      // True only when the value is still to come as the next argument. "-style" has the same
      // length as its name, so a value follows; in "-style=fusion" the name has 6 of 13
      // characters, so the value is already there.
      if (takesValue)
        *takesValue = option.value && name.size() == argument.size();
      return true;
    }
  }
  return false;
}

} // namespace pegulon::cli
