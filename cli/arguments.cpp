// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/arguments.h"

#include <optional>
#include <string_view>

namespace pegulon::cli {

namespace {

struct TaskOption {
  std::string_view name;
  Task task;
  std::size_t valueCount;
  std::string_view valueNames; // as the message for a missing value names them
};

constexpr TaskOption taskOptions[] = {
    {"--liter", Task::Content, 3, "Füllhöhe H, Tankdurchmesser D und Tanklänge L"},
    {"--peiltabelle", Task::Chart, 2, "Tankdurchmesser D und Tanklänge L"},
    {"--hoehe", Task::Height, 3, "Menge LITER, Tankdurchmesser D und Tanklänge L"},
};

const TaskOption* FindTaskOption(std::string_view name)
{
  for (const TaskOption& option : taskOptions) {
    if (option.name == name)
      return &option;
  }
  return nullptr;
}

std::string Quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

// An argument that begins with "--" is always an option; a single dash
// followed by a digit or a comma is a negative number, which is a value.
bool LooksLikeOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

bool IsNegativeNumber(std::string_view argument)
{
  return argument.size() > 1 && argument[0] == '-' &&
         ((argument[1] >= '0' && argument[1] <= '9') || argument[1] == ',' || argument[1] == '.');
}

class Parser {
public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  std::variant<Request, UsageError> Run()
  {
    while (next_ < arguments_.size()) {
      if (auto error = TakeArgument())
        return *error;
    }
    if (help_) {
      request_.task = Task::Help;
      return request_;
    }
    if (version_) {
      request_.task = Task::Version;
      return request_;
    }
    if (!taskOption_)
      return UsageError{"keine Aufgabe angegeben: --liter, --peiltabelle oder --hoehe"};
    if (request_.task != Task::Chart) {
      for (std::string_view chartOnly : {"--schritt", "--csv", "--pdf"}) {
        if (seen(chartOnly))
          return UsageError{std::string(chartOnly) + " gilt nur mit --peiltabelle"};
      }
    }
    if (seen("--csv") && seen("--pdf"))
      return UsageError{"--csv und --pdf schließen einander aus"};
    return request_;
  }

private:
  std::optional<UsageError> TakeArgument()
  {
    std::string_view argument = arguments_[next_++];
    std::optional<std::string_view> attached; // the value of "--name=value"
    if (argument.starts_with("--")) {
      if (const auto equals = argument.find('='); equals != std::string_view::npos) {
        attached = argument.substr(equals + 1);
        argument = argument.substr(0, equals);
      }
    }
    const bool takesValue = argument == "--schritt" || argument == "--pdf";
    if (attached && !takesValue && (argument.starts_with("--") && IsKnown(argument)))
      return UsageError{"die Option " + std::string(argument) + " erlaubt keinen Wert"};

    if (argument == "--help") {
      help_ = true;
      return std::nullopt;
    }
    if (argument == "--version") {
      version_ = true;
      return std::nullopt;
    }
    if (const TaskOption* option = FindTaskOption(argument))
      return TakeTask(*option);
    if (!IsKnown(argument)) {
      if (LooksLikeOption(argument) && !IsNegativeNumber(argument))
        return UsageError{"unbekannte Option " + Quoted(argument)};
      return UsageError{"überzähliges Argument " + Quoted(argument)};
    }
    if (seen(argument))
      return UsageError{"die Option " + std::string(argument) + " ist mehrfach angegeben"};
    seen_.push_back(std::string(argument));

    if (argument == "--punkt") {
      request_.separator = Separator::Point;
    } else if (argument == "--csv") {
      request_.format = ChartFormat::Csv;
    } else {
      std::string value;
      if (attached) {
        value = std::string(*attached);
      } else if (next_ < arguments_.size() && !arguments_[next_].starts_with("--")) {
        value = arguments_[next_++];
      } else {
        const char* what = argument == "--pdf" ? "einen Dateinamen" : "die Schrittweite S in cm";
        return UsageError{"der Option " + std::string(argument) + " fehlt " + what};
      }
      if (value.empty())
        return UsageError{"der Wert der Option " + std::string(argument) + " ist leer"};
      if (argument == "--pdf") {
        request_.format = ChartFormat::Pdf;
        request_.pdfFile = value;
      } else {
        request_.step = value;
      }
    }
    return std::nullopt;
  }

  std::optional<UsageError> TakeTask(const TaskOption& option)
  {
    if (taskOption_) {
      if (taskOption_ == &option)
        return UsageError{"die Option " + std::string(option.name) + " ist mehrfach angegeben"};
      return UsageError{"nur eine der Optionen --liter, --peiltabelle und --hoehe ist möglich"};
    }
    taskOption_ = &option;
    request_.task = option.task;
    for (std::size_t i = 0; i < option.valueCount; ++i) {
      // An option where a value should be means the value is missing.
      if (next_ >= arguments_.size() || arguments_[next_].starts_with("--"))
        return UsageError{std::string(option.name) + " braucht " + std::string(option.valueNames)};
      request_.values.push_back(arguments_[next_++]);
    }
    return std::nullopt;
  }

  static bool IsKnown(std::string_view argument)
  {
    return argument == "--help" || argument == "--version" || argument == "--punkt" || argument == "--csv" ||
           argument == "--schritt" || argument == "--pdf" || FindTaskOption(argument) != nullptr;
  }

  bool seen(std::string_view option) const
  {
    for (const std::string& name : seen_) {
      if (name == option)
        return true;
    }
    return false;
  }

  const std::vector<std::string>& arguments_;
  std::size_t next_ = 0;
  Request request_;
  const TaskOption* taskOption_ = nullptr;
  bool help_ = false;
  bool version_ = false;
  std::vector<std::string> seen_;
};

} // namespace

std::variant<Request, UsageError> ParseArguments(const std::vector<std::string>& arguments)
{
  return Parser(arguments).Run();
}

} // namespace pegulon::cli
