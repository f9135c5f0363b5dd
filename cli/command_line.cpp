// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "calc/cylinder_content.h"
#include "cli/arguments.h"
#include "cli/chart_pdf.h"
#include "cli/chart_text.h"
#include "cli/dip_chart.h"
#include "cli/fill_height.h"
#include "cli/help_text.h"
#include "cli/number_style.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pegulon {

namespace {

using namespace cli;

constexpr int Done = 0;
constexpr int CannotCompute = 1;
constexpr int WrongCommandLine = 2;

// The texts of the window's messages.
constexpr const char* OverfullMessage = "Die Füllhöhe ist größer als der Tankdurchmesser ! Bitte erneut eingeben !";
constexpr const char* NoContentMessage = "Mit diesen Werten lässt sich kein Inhalt berechnen ! Bitte erneut eingeben !";

std::string Quoted(std::string_view text) { return "„" + std::string(text) + "“"; }

int Fail(int status, const std::string& message)
{
  std::fprintf(stderr, "pegulon: %s\n", message.c_str());
  if (status == WrongCommandLine)
    std::fputs("Weitere Informationen mit „pegulon --help“.\n", stderr);
  return status;
}

// All output goes out in one piece at the end, so that an error leaves
// stdout empty; a full disk or a closed pipe is an error too.
int Print(const std::string& text)
{
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
    return Fail(CannotCompute, "die Ausgabe lässt sich nicht schreiben");
  return Done;
}

struct Value {
  std::string_view name; // "Füllhöhe H"
  std::string_view text;
};

// Reads every value before judging any, as the window does. A fill height
// or a volume may be 0; the tank's measures and the step may not be
// negative, and the step must be more than 0.
class Values {
public:
  explicit Values(Separator separator) : separator_(separator) {}

  std::optional<double> Read(const Value& value, bool positive = false)
  {
    const std::optional<double> number = ReadNumber(value.text, separator_);
    if (!error_.empty())
      return number;
    std::string about = std::string(value.name) + " " + Quoted(value.text) + ": ";
    if (!number) {
      about += "keine gültige Zahl";
      const bool pointWithoutOption = separator_ == Separator::Comma && value.text.find('.') != std::string::npos;
      const bool commaWithPoint = separator_ == Separator::Point && value.text.find(',') != std::string::npos;
      if (pointWithoutOption)
        about += " (Dezimalkomma verwenden, oder --punkt für den Dezimalpunkt)";
      else if (commaWithPoint)
        about += " (mit --punkt gilt der Dezimalpunkt)";
      error_ = about;
    } else if (*number < 0.0) {
      error_ = about + "der Wert darf nicht negativ sein";
    } else if (positive && *number == 0.0) {
      error_ = about + "der Wert muss größer als 0 sein";
    }
    return number;
  }

  const std::string& Error() const { return error_; }

private:
  Separator separator_;
  std::string error_;
};

int RunContent(const Request& request)
{
  Values values(request.separator);
  const auto h = values.Read({"Füllhöhe H", request.values[0]});
  const auto D = values.Read({"Tankdurchmesser D", request.values[1]});
  const auto L = values.Read({"Tanklänge L", request.values[2]});
  if (!values.Error().empty())
    return Fail(CannotCompute, values.Error());

  const ContentResult result = CylinderContent(*h, *D, *L);
  switch (result.kind) {
  case ContentKind::Overfull:
    return Fail(CannotCompute, "Füllhöhe H " + Quoted(request.values[0]) + ": " + OverfullMessage);
  case ContentKind::CannotCompute:
    return Fail(CannotCompute, "--liter " + request.values[0] + " " + request.values[1] + " " + request.values[2] +
                                   ": " + NoContentMessage);
  case ContentKind::Full:
  case ContentKind::Partial:
    break;
  }
  const double percent = result.kind == ContentKind::Full ? 100.0 : result.percent;
  return Print(WriteNumber(result.litres, request.separator) + "\t" + WriteNumber(percent, request.separator) + "\n");
}

int RunChart(const Request& request)
{
  Values values(request.separator);
  const auto D = values.Read({"Tankdurchmesser D", request.values[0]});
  const auto L = values.Read({"Tanklänge L", request.values[1]});
  const auto step = request.step.empty() ? std::optional<double>(1.0) : values.Read({"--schritt", request.step}, true);
  if (!values.Error().empty())
    return Fail(CannotCompute, values.Error());

  const DipChart chart = MakeDipChart(*D, *L, *step);
  switch (chart.problem) {
  case ChartProblem::TooManyRows:
    return Fail(CannotCompute, "--schritt " + Quoted(request.step.empty() ? "1" : request.step) + ": mehr als " +
                                   WriteNumber(MaxChartRows, request.separator) +
                                   " Zeilen, bitte eine größere Schrittweite wählen");
  case ChartProblem::CannotCompute:
    return Fail(CannotCompute,
                "Füllhöhe " + WriteNumber(chart.failedHeight, request.separator) + " cm: " + NoContentMessage);
  case ChartProblem::None:
    break;
  }
  const ChartTitle title{.diameter = *D, .length = *L, .separator = request.separator};
  switch (request.format) {
  case ChartFormat::Text:
    return Print(ChartAsText(chart, title));
  case ChartFormat::Csv:
    return Print(ChartAsCsv(chart, request.separator));
  case ChartFormat::Pdf:
    if (!WriteChartPdf(chart, title, request.pdfFile))
      return Fail(CannotCompute, "--pdf " + Quoted(request.pdfFile) + ": die Datei lässt sich nicht schreiben");
    return Done;
  }
  return Done;
}

int RunHeight(const Request& request)
{
  Values values(request.separator);
  const auto litres = values.Read({"Menge LITER", request.values[0]});
  const auto D = values.Read({"Tankdurchmesser D", request.values[1]});
  const auto L = values.Read({"Tanklänge L", request.values[2]});
  if (!values.Error().empty())
    return Fail(CannotCompute, values.Error());

  const HeightResult result = FillHeight(*litres, *D, *L);
  switch (result.kind) {
  case HeightKind::MoreThanFull:
    return Fail(CannotCompute, "Menge LITER " + Quoted(request.values[0]) + ": der volle Tank fasst nur " +
                                   WriteNumber(result.fullLitres, request.separator) + " l");
  case HeightKind::CannotCompute:
    return Fail(CannotCompute, "--hoehe " + request.values[0] + " " + request.values[1] + " " + request.values[2] +
                                   ": " + NoContentMessage);
  case HeightKind::Found:
    break;
  }
  return Print(WriteNumber(result.height, request.separator) + "\n");
}

// Options of the toolkit itself that a desktop or session manager passes
// when it (re)starts the window.
bool IsWindowOption(std::string_view argument)
{
  for (std::string_view option : {"-session", "-platform", "-platformtheme", "-style", "-display", "-qwindowgeometry",
                                  "-qwindowtitle", "-qwindowicon", "-reverse"}) {
    if (argument == option)
      return true;
  }
  return false;
}

} // namespace

bool WantsWindow(int argc, char* argv[]) { return argc <= 1 || IsWindowOption(argv[1]); }

int RunCommandLine(int argc, char* argv[])
{
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = ParseArguments(arguments);
  if (const auto* error = std::get_if<UsageError>(&parsed))
    return Fail(WrongCommandLine, error->message);
  const Request& request = std::get<Request>(parsed);
  switch (request.task) {
  case Task::Help:
    return Print(HelpText);
  case Task::Version:
    return Print(VersionText);
  case Task::Content:
    return RunContent(request);
  case Task::Chart:
    return RunChart(request);
  case Task::Height:
    return RunHeight(request);
  }
  return WrongCommandLine;
}

} // namespace pegulon
