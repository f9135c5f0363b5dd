// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_line.h"

#include "chart/maker_chart.h"
#include "cli/arguments.h"
#include "cli/batch.h"
#include "cli/book_tasks.h"
#include "cli/help_text.h"
#include "cli/read_text_file.h"
#include "cli/readings.h"
#include "text/outside_text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace pegulon {

namespace {

using namespace cli;

// BookOutcome carries the same numbers as plain literals, and RunCommandLine compares them with
// these constants. A change here has to be made in the book and bridge tasks too.
constexpr int Done = 0;
constexpr int CannotCompute = 1;
constexpr int WrongCommandLine = 2;

// With --json a script reads every failure from standard output too, as
// {"fehler":"…"}; set once, where the arguments are known.
bool jsonErrors = false;

// Messages quote arguments, which may hold bytes that are not UTF-8. The library's default handler
// would throw on them; replace puts a substitute character there. The -1 keeps the object on one
// line, and false leaves umlauts unescaped.
std::string JsonError(const std::string& message)
{
  return nlohmann::json{{"fehler", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Hands the status back, so that a caller can report and leave in one return statement. The
// message goes to standard error with or without --json.
int Fail(int status, const std::string& message)
{
  // Calls WriteFileSafely directly, because Write reports its own failure through Fail: with
  // standard output closed, the two would call each other without end. The result is dropped, as
  // standard error and the status still tell of the failure.
  if (jsonErrors)
    WriteFileSafely("-", JsonError(message));
  std::fprintf(stderr, "pegulon: %s\n", message.c_str());
  if (status == WrongCommandLine)
    std::fputs("Weitere Informationen mit „pegulon --help“.\n", stderr);
  return status;
}

// The output of one call goes out in one piece, so that an error leaves
// it empty or whole; a full disk or a closed pipe is an error too.
int Write(const std::string& file, const std::string& text, std::string_view what)
{
  const WriteOutcome outcome = WriteFileSafely(file, text);
  if (outcome.written)
    return Done;
  // Standard output has no file name to quote, so what goes unused here, and callers that write
  // only to it pass an empty text.
  if (file == "-")
    return Fail(CannotCompute, "die Ausgabe lässt sich nicht schreiben: " + outcome.reason);
  return Fail(CannotCompute,
              std::string(what) + " " + QuotedText(file) + ": die Datei lässt sich nicht schreiben: " + outcome.reason);
}

// A listing made as it is written: to a file whole or not at all, to
// standard output as far as it came, and then its failure says so.
int WriteStreamed(const std::string& file, const ByteSource& produce)
{
  const WriteOutcome outcome = WriteFileStreamed(file, produce);
  if (outcome.written)
    return Done;
  // Comes before the messages about the target: here producing the bytes failed, not writing them,
  // so the source's reason is passed on without naming a file.
  if (outcome.sourceFailed)
    return Fail(CannotCompute, outcome.reason);
  if (file == "-")
    return Fail(CannotCompute, "die Ausgabe lässt sich nicht schreiben: " + outcome.reason);
  return Fail(CannotCompute, "--csv " + QuotedText(file) + ": die Datei lässt sich nicht schreiben: " + outcome.reason);
}

// A null maker means that no maker's chart was given. A failed setup is reported once, before a
// line of standard input is read or a value answered.
int RunReadings(const Request& request, const chart::MakerChart* maker)
{
  const ReadingAnswerer answerer(request, maker);
  if (!answerer.SetupError().empty())
    return Fail(CannotCompute, answerer.SetupError());
  // The first value is left out and the rest go along with the lines, so a batch request must hold
  // at least one value.
  if (request.batch)
    return AnswerLines(STDIN_FILENO, answerer, std::span(request.values).subspan(1));
  const std::vector<std::string_view> values(request.values.begin(), request.values.end());
  const Reply reply = answerer.Answer(values);
  if (!reply.answered)
    return Fail(CannotCompute, reply.error);
  return Write("-", reply.line + "\n", "");
}

std::optional<int> ReadDecimals(const std::string& text)
{
  int decimals = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), decimals);
  // The whole text must be a number: 2x stops early and is refused, an empty text is an error, and
  // -1 is read but falls out of range.
  if (error != std::errc() || end != text.data() + text.size() || decimals < 0 || decimals > chart::MaxDecimals)
    return std::nullopt;
  return decimals;
}

int RunChart(const Request& request, const chart::MakerChart* maker, const PdfWriter& writePdf)
{
  const chart::Separator separator = request.separator;
  double step = 1.0;
  if (!request.step.empty()) {
    const std::optional<double> read = chart::ReadNumber(request.step, separator);
    // Written as not greater than 0, so that a NaN would be refused as well. The message then
    // tells an unreadable text from a number that is too small.
    if (!read || !(*read > 0.0))
      return Fail(CannotCompute, "--schritt " + QuotedText(request.step) +
                                     (read ? ": der Wert muss größer als 0 sein" : ": keine gültige Zahl"));
    step = *read;
  }
  chart::ChartStyle style{.separator = separator, .decimals = 1};
  if (!request.decimals.empty()) {
    const std::optional<int> decimals = ReadDecimals(request.decimals);
    if (!decimals)
      return Fail(CannotCompute, "--stellen " + QuotedText(request.decimals) + ": eine ganze Zahl von 0 bis " +
                                     std::to_string(chart::MaxDecimals) + " erwartet");
    style.decimals = *decimals;
  }

  const CountRead count = ReadCount(request.count);
  if (!count.error.empty())
    return Fail(CannotCompute, count.error);
  chart::ContentSource source;
  chart::ChartHeading heading;
  // With a maker's chart the request's values are not looked at; the count of tanks applies either
  // way.
  if (maker) {
    source = chart::MakerSource(*maker, count.count);
    heading = chart::DescribeMakerChart(request.makerChart, count.count);
  } else {
    std::string error;
    // Keeps only the first error and returns 0.0 for an unreadable text, so that the tank can be
    // filled in completely before the error is looked at. Testing error.empty() first also keeps
    // *value from being read where there is none.
    const auto read = [&](std::string_view name, const std::string& text) {
      const std::optional<double> value = chart::ReadNumber(text, separator);
      if (error.empty() && !value)
        error = std::string(name) + " " + QuotedText(text) + ": keine gültige Zahl";
      else if (error.empty() && !(*value > 0.0))
        error = std::string(name) + " " + QuotedText(text) +
                (*value < 0.0 ? ": der Wert darf nicht negativ sein" : ": der Wert muss größer als 0 sein");
      return value.value_or(0.0);
    };
    const bool sphere = request.form == TankForm::Sphere;
    const std::string lengthName = LengthName(request.form);
    // Braced initializers run in order, so the diameter is read first: with 0 as diameter and x as
    // length, the message is about the diameter. A sphere has no length, and values[1] is not
    // touched for it.
    const TankShape tank{.form = request.form,
                         .diameter = read("Tankdurchmesser D", request.values[0]),
                         .length = sphere ? 0.0 : read(lengthName, request.values[1]),
                         .ends = request.ends,
                         .count = count.count};
    if (!error.empty())
      return Fail(CannotCompute, error);
    // A sphere is left out, since its length was set to 0.0 above and would fail the comparison.
    if (!sphere && tank.length < ShortestLength(tank.diameter, tank.ends))
      return Fail(CannotCompute,
                  lengthName + " " + QuotedText(request.values[1]) + ": kürzer als die beiden Böden, die mindestens " +
                      chart::WriteMessageNumber(ShortestLength(tank.diameter, tank.ends), separator) + " m lang sind");
    source = chart::GeometrySource(tank);
    heading = chart::DescribeTank(tank, separator);
  }

  const chart::DipChart chart = chart::MakeDipChart(source, step);
  switch (chart.problem) {
  case chart::ChartProblem::TooManyRows:
    // The 1 stands for the default step set at the top of this function; the two must change
    // together.
    return Fail(CannotCompute, "--schritt " + QuotedText(request.step.empty() ? "1" : request.step) + ": mehr als " +
                                   chart::WriteMessageNumber(chart::MaxChartRows, separator) +
                                   " Zeilen, bitte eine größere Schrittweite wählen");
  case chart::ChartProblem::CannotCompute:
    return Fail(CannotCompute, "Füllhöhe " + chart::WriteMessageNumber(chart.failedHeight, separator) +
                                   " cm: mit diesen Werten lässt sich kein Inhalt berechnen");
  case chart::ChartProblem::None:
    break;
  }
  switch (request.format) {
  case ChartFormat::Text:
    return Write(request.output, chart::ChartAsText(chart, heading, style), "--text");
  case ChartFormat::Csv:
    // CSV takes only the separator, so --stellen, though checked above, has no effect on it.
    return Write(request.output, chart::ChartAsCsv(chart, separator), "--csv");
  case ChartFormat::Pdf:
    // The caller's writer creates the file itself, so its outcome is reported here and not through
    // Write. In pegulon-mqtt this writer always refuses.
    if (const WriteOutcome outcome = writePdf(chart, heading, style, request.output); !outcome.written)
      return Fail(CannotCompute,
                  "--pdf " + QuotedText(request.output) + ": die Datei lässt sich nicht schreiben: " + outcome.reason);
    return Done;
  }
  return Done;
}

} // namespace

// True only if every argument is a window option, and so also for a call without arguments. The
// value after an option is skipped unexamined; if it is missing, the loop simply ends.
bool WantsWindow(int argc, char* argv[])
{
  for (int i = 1; i < argc; ++i) {
    bool takesValue = false;
    if (!IsWindowOption(argv[i], &takesValue))
      return false;
    if (takesValue)
      ++i;
  }
  return true;
}

int RunCommandLine(int argc, char* argv[], const PdfWriter& writePdf, BookTaskRunner runBookTask)
{
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const auto parsed = ParseArguments(arguments);
  // A wrong command line is told as JSON where --json stands anywhere in it.
  jsonErrors = std::find(arguments.begin(), arguments.end(), "--json") != arguments.end();
  if (const auto* error = std::get_if<UsageError>(&parsed))
    return Fail(WrongCommandLine, error->message);
  const Request& request = std::get<Request>(parsed);
  // From here on the parsed request decides, not the plain search through the arguments, which
  // also matches a --json standing as some other option's value.
  jsonErrors = request.json;
  if (request.task == Task::Help)
    return Write("-", HelpText(), "");
  if (request.task == Task::Version)
    return Write("-", VersionText(), "");

  if (IsBookTask(request.task)) {
    // A program that keeps no Tankbuch passes a null runner.
    if (!runBookTask)
      return Fail(WrongCommandLine, "das Tankbuch führt der Befehl pegulon, nicht dieses Fensterprogramm");
    const BookOutcome outcome = runBookTask(request);
    // Told before the status is looked at, so that it appears even when the task failed, and on
    // standard error, to keep it out of the listing.
    if (!outcome.notice.empty())
      std::fprintf(stderr, "pegulon: %s\n", outcome.notice.c_str());
    // An empty error means that the task has already reported its failure, as the bridge does;
    // only its status is passed on.
    if (outcome.status != Done)
      return outcome.error.empty() ? outcome.status : Fail(outcome.status, outcome.error);
    // What is stored is reported as stored, whether or not its
    // confirmation can be written: a cron job that retried would
    // otherwise count on nothing having been entered.
    if (IsBookChange(request)) {
      if (const WriteOutcome shown = WriteFileSafely("-", outcome.text); !shown.written)
        std::fprintf(stderr, "pegulon: eingetragen; die Bestätigung lässt sich nicht ausgeben: %s\n",
                     shown.reason.c_str());
      return Done;
    }
    if (outcome.stream)
      return WriteStreamed(outcome.file, outcome.stream);
    return Write(outcome.file, outcome.text, "--csv");
  }

  // Lives until the end of this function, because the calls below receive a pointer into it. Book
  // tasks have returned by now and never load a maker's chart.
  std::optional<chart::MakerChart> maker;
  if (!request.makerChart.empty()) {
    std::string error;
    maker = LoadMakerChart(request.makerChart, error);
    if (!maker)
      return Fail(CannotCompute, error);
  }
  if (request.task == Task::Chart)
    return RunChart(request, maker ? &*maker : nullptr, writePdf);
  return RunReadings(request, maker ? &*maker : nullptr);
}

} // namespace pegulon
