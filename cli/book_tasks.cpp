// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/book_tasks.h"

#include "cli/line_reader.h"
#include "cli/read_text_file.h"
#include "cli/value_reader.h"
#include "cli/window_program.h"
#include "files/safe_write.h"
#include "tankbuch/book_commands.h"
#include "tankbuch/calibration_report.h"
#include "tankbuch/degree_days.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch/log_listing.h"
#include "tankbuch/order_reminder.h"
#include "tankbuch/reading_thinner.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/tankbuch_path.h"
#include "tankbuch/task_book.h"
#include "tankbuch/time_text.h"
#include "text/blanks.h"
#include "text/outside_text.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace pegulon::cli {

namespace {

BookOutcome Failed(std::string error)
{
  return BookOutcome{.status = 1, .text = {}, .file = "-", .error = std::move(error), .notice = {}};
}

// lstat looks at the link itself, so a link whose target is gone still counts as present and
// Remind goes on to open the book instead of ending quietly.
bool Exists(const std::string& path)
{
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

// Holds either a book or the failure to return in its place, so every caller tests book before
// using it. The notice travels separately, and Finished puts it into the outcome.
struct OpenedBook {
  std::unique_ptr<Tankbuch> book;
  BookOutcome failure; // where there is no book
  std::string notice;
};

// One flag sets both the access and how much of the file is checked. Tasks that store a tank,
// readings, a delivery or degree days pass true, Report passes false, and Calibration decides by
// its flags.
OpenedBook OpenBook(const Request& request, bool writes)
{
  // One reading touches a few pages; the whole file is checked where the whole log is read.
  OpenOutcome opened = OpenTaskBook(request.bookFile, writes ? BookAccess::Writes : BookAccess::Reads,
                                    writes ? Tankbuch::Use::OneChange : Tankbuch::Use::WholeLog);
  if (!opened.book)
    return {.book = nullptr, .failure = Failed(opened.error), .notice = opened.notice};
  return {.book = std::move(opened.book), .failure = {}, .notice = opened.notice};
}

// Turns a command's reply into the outcome of the task and adds the notice from opening the book,
// on success and on failure. The file and the note count only for a reply that is ok.
BookOutcome Finished(const OpenedBook& opened, const BookReply& reply, std::string file = "-",
                     const std::string& note = {})
{
  BookOutcome outcome =
      reply.ok ? BookOutcome{.status = 0, .text = reply.text, .file = std::move(file), .error = {}, .notice = {}}
               : Failed(reply.error);
  outcome.notice = opened.notice;
  // A second message gets a line and a "pegulon: " of its own, so "A" and "B" become "A", a line
  // break and "pegulon: B". Without an earlier notice the note stands alone and the prefix is left
  // out.
  if (reply.ok && !note.empty())
    outcome.notice += (outcome.notice.empty() ? "" : "\npegulon: ") + note;
  return outcome;
}

// Checks everything typed before it opens the book, so a wrong value leaves the book untouched.
// CheckValues has made sure that values holds NAME and, without a maker's chart, D and for other
// forms than a sphere L.
BookOutcome SaveTank(const Request& request, bool point)
{
  const CountRead count = ReadCount(request.count);
  if (!count.error.empty())
    return Failed(count.error);
  std::optional<StoredChart> chart;
  // With a maker's chart only form and count are filled in. The request then has no D and L, so
  // values[1] and values[2] must not be read on that path.
  TankShape shape{.form = request.form, .count = count.count};
  ValueReader read(request.separator);
  if (!request.makerChart.empty()) {
    std::string error;
    std::optional<chart::MakerChart> rows = LoadMakerChart(request.makerChart, error);
    if (!rows)
      return Failed(error);
    // From standard input the chart has no file name to show.
    chart = StoredChart{.id = 0,
                        .source = request.makerChart == "-" ? "Standardeingabe" : request.makerChart,
                        .chart = std::move(*rows),
                        .count = count.count};
  } else {
    // A sphere has only D, so values[2] does not exist; the choice below sets the length to 0
    // without touching it, and the test against the ends is skipped too.
    const bool sphere = request.form == TankForm::Sphere;
    shape.diameter = read.Read("Tankdurchmesser D", request.values[1], Sign::Positive);
    shape.length = sphere ? 0.0 : read.Read(LengthName(request.form), request.values[2], Sign::Positive);
    shape.ends = request.ends;
    // The reader's error is asked for first, since the lengths mean nothing if one of them could
    // not be read. That error is then reported further down, together with those of the options.
    if (read.Error().empty() && !sphere && shape.length < ShortestLength(shape.diameter, shape.ends))
      return Failed(LengthName(request.form) + " " + QuotedText(request.values[2]) +
                    ": kürzer als die beiden Böden, die mindestens " +
                    chart::WriteMessageNumber(ShortestLength(shape.diameter, shape.ends), request.separator) +
                    " m lang sind");
  }
  // These stay without a value when not given, which is different from a typed 0. The difference
  // is needed below, where only given settings replace the stored ones.
  const std::optional<double> reserve = read.ReadIfGiven("--reserve", request.reserve, Sign::NotNegative);
  const std::optional<double> hotWater = read.ReadIfGiven("--warmwasser", request.hotWater, Sign::NotNegative);
  const std::optional<double> leadTime = read.ReadIfGiven("--lieferzeit", request.leadTime, Sign::NotNegative);
  if (!read.Error().empty())
    return Failed(read.Error());
  // use is assigned inside the condition below and stays empty when no word was given, so the
  // stored use is kept.
  std::optional<TankUse> use;
  if (!request.tankUse.empty() && !(use = UseFromName(request.tankUse)))
    return Failed("--nutzung " + QuotedText(request.tankUse) + ": erwartet heizung oder gleichmaessig");
  // Only the upper limit is left to test; negative numbers were already refused by
  // Sign::NotNegative.
  if (hotWater && *hotWater > LongestHotWaterPercent)
    return Failed("--warmwasser " + QuotedText(request.hotWater) + ": der Anteil muss zwischen 0 und 90 % liegen");
  // A number equals its floor only if it is whole: for 1,5 the floor is 1, so it is refused. This
  // also makes the later conversion to int exact.
  if (leadTime && (*leadTime != std::floor(*leadTime) || *leadTime > LongestLeadTimeDays))
    return Failed("--lieferzeit " + QuotedText(request.leadTime) + ": erwartet ganze Tage von 0 bis " +
                  std::to_string(LongestLeadTimeDays));
  OpenedBook opened = OpenBook(request, true);
  if (!opened.book)
    return opened.failure;
  TankInput tank{.name = request.values[0],
                 .shape = shape,
                 .reserveLitres = reserve,
                 .energyKwhPerLitre = {},
                 .forecast = {},
                 .chart = std::move(chart)};
  // The command line has no option for the energy: a value set in the window
  // stays, and so does every forecast setting not given.
  if (const Fetched<TankRecord> known = opened.book->FindTank(tank.name); known && !tank.name.empty()) {
    // The stored settings are copied first and the given options laid over them afterwards. In the
    // other order the old values would overwrite what was just typed.
    tank.energyKwhPerLitre = known.value->energyKwhPerLitre;
    tank.forecast = known.value->forecast;
  }
  if (use)
    tank.forecast.use = *use;
  if (hotWater)
    tank.forecast.hotWaterPercent = *hotWater;
  if (leadTime)
    tank.forecast.leadTimeDays = static_cast<int>(*leadTime);
  return Finished(opened, SaveTankCommand(*opened.book, tank, point));
}

BookOutcome AddReading(const Request& request, bool point)
{
  ValueReader read(request.separator);
  // With an offset, a distance from the top or clamping, the typed number is not yet the height,
  // so it may be negative: -2 with an offset of 5 gives 3. Without any of these a negative height
  // is refused while reading.
  const bool measured = request.fromTop || !request.offset.empty() || request.clamp;
  const double value = read.Read(request.fromTop ? "Abstand von oben H" : "Füllhöhe H", request.values[0],
                                 measured ? Sign::Any : Sign::NotNegative);
  // Without the option the offset is 0 and changes nothing. With an offset of 5, a height of 80
  // becomes 85, while a distance of 80 from the top becomes 75.
  const double offset = read.ReadIfGiven("--versatz", request.offset, Sign::Any).value_or(0.0);
  // The clock is read once, so the check of the time, the storing and the line about the delivery
  // all work with the same moment.
  const std::int64_t now = NowUtc();
  const std::int64_t time = read.Time(request.time, now);
  if (!read.Error().empty())
    return Failed(read.Error());
  // The offset as the sensor options take it: above the top inside from the
  // top, else the dipstick's zero above the bottom.
  ReadingInput reading{.timeUtc = time,
                       .heightCm = request.fromTop ? value - offset : value + offset,
                       .fromTop = request.fromTop,
                       .note = request.note};
  OpenedBook opened = OpenBook(request, true);
  if (!opened.book)
    return opened.failure;
  // Clamping needs the tank's dimensions, so it waits until the book is open. It works on the
  // reading with the offset already applied and must come before the reading is stored.
  if (request.clamp) {
    const Fetched<TankRecord> tank = opened.book->FindTank(request.tankName);
    if (!tank)
      return Finished(opened, BookReply{.ok = false, .text = {}, .error = tank.error});
    reading = ClampedReading(reading, ContentOf(*tank.value));
  }
  // This reply alone decides between success and failure. If the tank cannot be found again below,
  // only the additional line about the delivery is missing; the reading is still reported.
  BookReply reply = AddReadingCommand(*opened.book, request.tankName, reading, now, point);
  // The first reading after a delivery tells how well the delivery matched.
  if (const Fetched<TankRecord> tank = opened.book->FindTank(request.tankName); reply.ok && tank)
    if (const std::string line = CompletedDeliveryLine(*opened.book, tank.value->id, reading.timeUtc, now, point);
        !line.empty())
      reply.text += line + "\n";
  return Finished(opened, reply, "-", read.Note());
}

// --buch-peilung -: a sensor's readings, "WERT" or "ZEIT WERT" a line,
// thinned as the MQTT bridge thins them; each stored reading is reported
// as it is stored. Every reading is stored at the time of its own line (a
// period's median at that of its last line), or refused with the line's
// number; so a retry of any line finds it stored and stores nothing twice.
BookOutcome AddReadingStream(const Request& request, bool point)
{
  ValueReader read(request.separator);
  const double offset = read.ReadIfGiven("--versatz", request.offset, Sign::Any).value_or(0.0);
  if (!read.Error().empty())
    return Failed(read.Error());
  const std::optional<std::int64_t> period = PeriodSeconds(request.bookEvery);
  if (!period)
    return Failed("--buch-alle " + QuotedText(request.bookEvery) + PeriodError);
  // PeriodSeconds accepts 0 as a number, so it has to be refused here, where a period is needed.
  if (*period == 0)
    return Failed("--buch-alle 0 trägt nichts ein; mit --buch-peilung - ist mindestens 1 Minute nötig");
  OpenedBook opened = OpenBook(request, true);
  if (!opened.book)
    return opened.failure;
  // Looked up once before the first line, so a wrong tank name fails the whole call at once and
  // not each line by itself.
  const Fetched<TankRecord> tank = opened.book->FindTank(request.tankName);
  if (!tank)
    return Finished(opened, BookReply{.ok = false, .text = {}, .error = tank.error});
  // Printed at once because the input may go on for a long time; the outcome at the end carries a
  // notice of its own.
  if (!opened.notice.empty())
    std::fprintf(stderr, "pegulon: %s\n", opened.notice.c_str());
  opened.notice.clear();

  const bool measured = request.fromTop || !request.offset.empty() || request.clamp;
  const chart::ContentSource content = ContentOf(*tank.value);
  ReadingThinner thinner(*period, MedianTime::Own);
  bool started = false;                 // whether the thinner holds a first reading
  std::optional<std::int64_t> lastTime; // of the line before
  std::size_t periodLastLine = 0;       // the line whose time the running period's median carries
  std::size_t lineNumber = 0;
  std::size_t refused = 0;
  std::string outputError;
  // Stores one reading that the thinner has released and prints its confirmation. The line is
  // passed in because the reading may stand for several lines, and the caller knows which one to
  // name. The clock is read afresh, since much time may have passed since the start.
  const auto store = [&](const ThinnedReading& due, std::size_t line) {
    const ReadingInput reading{
        .timeUtc = due.timeUtc, .heightCm = due.value, .fromTop = request.fromTop, .note = request.note};
    const BookReply reply = AddReadingCommand(*opened.book, tank.value->name, reading, NowUtc(), point);
    if (!reply.ok) {
      // Counts lines, not readings: if a median of 5 lines cannot be stored, all 5 are missing
      // from the book and the sum at the end grows by 5.
      refused += due.count;
      const std::string median = due.count > 1 ? " (Median aus " + std::to_string(due.count) + " Zeilen)" : "";
      std::fprintf(stderr, "pegulon: Zeile %zu%s: die Peilung lässt sich nicht eintragen: %s\n", line, median.c_str(),
                   reply.error.c_str());
      return;
    }
    // A failing output does not stop the storing. Only the first reason is kept, for the notice at
    // the end.
    if (const WriteOutcome written = WriteFileSafely("-", reply.text); !written.written && outputError.empty())
      outputError = written.reason;
  };
  const auto add = [&](const ReadingInput& reading, std::size_t line) {
    // A line earlier than the one before ends the running period and starts
    // afresh from its own time, as a first reading does.
    if (lastTime && reading.timeUtc < *lastTime) {
      // The running period has to be flushed before the thinner is replaced, or its median would
      // be lost. With lines at 10:00, 10:20 and 9:30, the third ends what the first two began and
      // is then treated as a first reading.
      if (const std::optional<ThinnedReading> due = thinner.Flush())
        store(*due, periodLastLine);
      thinner = ReadingThinner(*period, MedianTime::Own);
      started = false;
    }
    lastTime = reading.timeUtc;
    // A first reading released at once is reported under its own line, as no earlier period exists
    // that it could belong to.
    if (!started) {
      started = true;
      if (const std::optional<ThinnedReading> first = thinner.Add(reading.timeUtc, reading.heightCm))
        store(*first, line);
      return;
    }
    // What is released here belongs to the period that has just ended, so its line is the one
    // before the current one. periodLastLine may therefore change only after the call to store;
    // otherwise messages would name a line of the next period.
    if (const std::optional<ThinnedReading> due = thinner.Add(reading.timeUtc, reading.heightCm))
      store(*due, periodLastLine);
    periodLastLine = line;
  };

  // Each path returns true, for a refused line as well, so one wrong line is counted and reported
  // but does not end the run.
  const int readError = ReadLines(STDIN_FILENO, [&](std::string_view line, bool tooLong) {
    ++lineNumber;
    if (tooLong) {
      ++refused;
      std::fprintf(stderr, "pegulon: Zeile %zu: die Zeile ist länger als %zu Bytes\n", lineNumber, LongestLine);
      return true;
    }
    const std::string_view text = TrimmedBlanks(line);
    // The last blank splits the line, so the time may contain blanks itself: "A B 82,5" gives the
    // value "82,5" and the time "A B". A line without a blank is a value alone.
    const std::size_t split = text.find_last_of(" \t");
    const std::string_view value = split == std::string_view::npos ? text : text.substr(split + 1);
    const std::string_view time =
        split == std::string_view::npos ? std::string_view() : TrimmedBlanks(text.substr(0, split));
    // A new reader for each line, so that its error speaks of this line only.
    ValueReader fields(request.separator);
    const std::int64_t now = NowUtc();
    const double number = fields.Read(request.fromTop ? "Abstand von oben H" : "Füllhöhe H", value,
                                      measured ? Sign::Any : Sign::NotNegative);
    // A line without a time counts as measured at the moment it is read, not when the program
    // started.
    const std::int64_t when = time.empty() ? now : fields.Time(std::string(time), now);
    ReadingInput reading{.timeUtc = when,
                         .heightCm = request.fromTop ? number - offset : number + offset,
                         .fromTop = request.fromTop,
                         .note = request.note};
    if (request.clamp)
      reading = ClampedReading(reading, content);
    // The empty line is asked for first, because the reader's complaint about a missing number
    // would say less about the cause.
    std::string wrong = text.empty() ? "die Zeile ist leer" : fields.Error();
    // Checked before the thinner gets the reading. Otherwise an impossible value would go into a
    // median, and a refusal would then hit all the lines of its period.
    if (wrong.empty())
      wrong = CheckReading(reading, *tank.value, now);
    if (!wrong.empty()) {
      ++refused;
      std::fprintf(stderr, "pegulon: Zeile %zu: %s\n", lineNumber, wrong.c_str());
      return true;
    }
    add(reading, lineNumber);
    return true;
  });
  // The end of the input ends the running period, whose readings would otherwise be lost. It must
  // come before the outcome is built, because store may still raise refused or set outputError.
  if (const std::optional<ThinnedReading> due = thinner.Flush())
    store(*due, periodLastLine);
  // As for one reading: what is stored is reported as stored, whether or
  // not its confirmation could be written.
  const std::string unconfirmed =
      outputError.empty() ? std::string() : "eingetragen; die Bestätigung lässt sich nicht ausgeben: " + outputError;
  BookOutcome outcome{.status = 0, .text = {}, .file = "-", .error = {}, .notice = unconfirmed};
  // A read error outranks refused lines, since after it the count of lines would not cover the
  // whole input.
  if (readError != 0)
    outcome = Failed("die Standardeingabe lässt sich nicht lesen: " + WriteFailureReason(readError) +
                     "; die Zeilen davor sind eingetragen, soweit nicht gemeldet");
  else if (refused > 0)
    outcome = Failed(std::to_string(refused) + " von " + std::to_string(lineNumber) + " Zeilen sind nicht eingetragen");
  // Replaces the wording set above, which begins with "eingetragen" and would contradict the error
  // in this case.
  if (outcome.status != 0 && !unconfirmed.empty())
    outcome.notice = "die Bestätigungen lassen sich nicht ausgeben: " + outputError;
  return outcome;
}

BookOutcome AddDelivery(const Request& request, bool point)
{
  ValueReader read(request.separator);
  const double litres = read.Read("Menge LITER", request.values[0], Sign::Positive);
  const std::optional<double> price = read.ReadIfGiven("--preis", request.price, Sign::NotNegative);
  const std::int64_t now = NowUtc();
  const std::int64_t time = read.Time(request.time, now);
  if (!read.Error().empty())
    return Failed(read.Error());
  OpenedBook opened = OpenBook(request, true);
  if (!opened.book)
    return opened.failure;
  const DeliveryInput delivery{.timeUtc = time, .litres = litres, .pricePer100Litres = price, .note = request.note};
  BookReply reply = AddDeliveryCommand(*opened.book, request.tankName, delivery, now, point, request.anyway);
  // The case is recognised by the wording of the command's error. If that wording changes there,
  // it has to change here too, or the hint at --trotzdem disappears.
  if (!reply.ok && reply.error.find("passt nicht in den Tank") != std::string::npos)
    reply.error += " Nichts wurde eingetragen; mit --trotzdem wird sie dennoch eingetragen.";
  return Finished(opened, reply, "-", read.Note());
}

// The file is read and checked to its end before the book is opened, so one wrong line means that
// nothing is stored.
BookOutcome AddDegreeDays(const Request& request)
{
  const std::string& file = request.values[0];
  const FileText read = ReadTextFile(file);
  if (!read.text)
    return Failed("--gradtage " + QuotedText(file) + ": die Datei lässt sich nicht lesen: " + read.reason);
  const DegreeDaysFile days = ReadDegreeDays(*read.text);
  // Lines count from 1, so 0 means that no line was wrong. A file without any day is a separate
  // case below, whose reason belongs to no line.
  if (days.wrongLine > 0)
    return Failed("--gradtage " + QuotedText(file) + ", Zeile " + std::to_string(days.wrongLine) + ": " + days.reason +
                  "; nichts wurde eingetragen");
  if (days.days.empty())
    return Failed("--gradtage " + QuotedText(file) + ": " + days.reason);
  OpenedBook opened = OpenBook(request, true);
  if (!opened.book)
    return opened.failure;
  return Finished(opened, AddDegreeDaysCommand(*opened.book, request.tankName, days.days, days.skippedDays));
}

BookOutcome Calibration(const Request& request, bool point)
{
  // The book is opened for writing only if one of the flags is set; a plain report just reads.
  // CheckCombinations lets at most one flag through, so the order of the two branches below makes
  // no difference.
  const bool changes = request.applyCalibration || request.takeBackCalibration;
  OpenedBook opened = OpenBook(request, changes);
  if (!opened.book)
    return opened.failure;
  const std::int64_t now = NowUtc();
  if (request.applyCalibration)
    return Finished(opened, ApplyCalibrationCommand(*opened.book, request.tankName, now, point));
  if (request.takeBackCalibration)
    return Finished(opened, TakeBackCalibrationCommand(*opened.book, request.tankName, now, point));
  return Finished(opened, CalibrationReport(*opened.book, request.tankName,
                                            request.json ? ReportFormat::Json : ReportFormat::Text, now, point));
}

// Prepares a listing or forecast and hands its text on as a stream, so a long log need not be held
// in memory as one text. The energy value is checked before the book is opened.
BookOutcome Report(const Request& request, bool point)
{
  ValueReader read(request.separator);
  const std::optional<double> energy = read.ReadIfGiven("--heizwert", request.energy, Sign::Positive);
  if (!read.Error().empty())
    return Failed(read.Error());
  OpenedBook opened = OpenBook(request, false);
  if (!opened.book)
    return opened.failure;
  const bool forecast = request.task == Task::Forecast;
  // A forecast is either JSON or text. For the log, JSON is asked for first, then CSV, and text is
  // what remains.
  const ListingKind kind = forecast       ? (request.json ? ListingKind::ForecastJson : ListingKind::ForecastText)
                           : request.json ? ListingKind::Json
                           : request.format == ChartFormat::Csv ? ListingKind::Csv
                                                                : ListingKind::Text;
  Fetched<ReportPlan> plan = PlanReport(*opened.book, request.tankName, kind, NowUtc(), point, energy);
  // text stays empty on success because the report arrives through the stream set below. Only the
  // log can go to a chosen file; the forecast uses standard output.
  BookOutcome outcome = Finished(opened, BookReply{.ok = plan.value.has_value(), .text = {}, .error = plan.error},
                                 forecast ? "-" : request.output);
  if (plan) {
    // Written as it is read, a page of readings at a time.
    auto book = std::shared_ptr<Tankbuch>(std::move(opened.book));
    // The closure below runs after this function has returned, so it has to keep both the plan and
    // the book alive. From here on opened.book is empty.
    auto ready = std::make_shared<ReportPlan>(std::move(*plan.value));
    outcome.stream = [book, ready](const ByteSink& sink) { return WriteReport(*book, *ready, sink); };
  }
  return outcome;
}

// --erinnern: each tank whose order day is near, told once per order day,
// and remembered only once the notification service took it.
BookOutcome Remind(const Request& request)
{
  // An empty path skips the test for the file, and OpenBook then deals with the missing name.
  const std::string path = request.bookFile.empty() ? DefaultTankbuchPath() : request.bookFile;
  if (!path.empty() && !Exists(path))
    return {.status = 0, .text = {}, .file = "-", .error = {}, .notice = {}}; // no Tankbuch, nothing to order
  OpenedBook opened = OpenBook(request, false);
  if (!opened.book)
    return opened.failure;
  const Fetched<std::vector<TankRecord>> tanks = opened.book->Tanks();
  if (!tanks)
    return Failed(tanks.error);
  const std::int64_t now = NowUtc();
  std::string told;
  std::string failures;
  // A failure with one tank is collected and the loop goes on, so the other tanks still get their
  // reminders.
  for (const TankRecord& tank : *tanks.value) {
    // The forecast needs the last year's readings only, not the whole log.
    const Fetched<ListingBasis> basis = PrepareListing(*opened.book, tank.id, now, std::nullopt);
    if (!basis) {
      failures += (failures.empty() ? "" : "; ") + basis.error;
      continue;
    }
    const std::optional<OrderReminder> reminder = ReminderFor(tank.name, basis.value->summary.forecast, now);
    if (!reminder)
      continue;
    // Asked for tank and order day together, so a forecast that moves to another day leads to a
    // new reminder.
    const Fetched<bool> sent = opened.book->ReminderSent(tank.id, reminder->orderDay);
    if (!sent) {
      failures += (failures.empty() ? "" : "; ") + sent.error;
      continue;
    }
    if (*sent.value)
      continue;
    std::string reason;
    // Leaving the loop early on failure skips RememberReminder, so this order day stays open and
    // the next call tries again.
    const int status = RunHelperProgram(NotifyProgramName, {reminder->title, reminder->text}, reason);
    if (status != 0) {
      failures += (failures.empty() ? "" : "; ") + EscapedText(tank.name) + ": nicht gesendet" +
                  (reason.empty() ? std::string() : " (" + reason + ")");
      continue;
    }
    // The message has gone out but the book does not know it, so the next call would send it
    // again. That is why this counts as a failure although the user was told.
    if (const Saved kept = opened.book->RememberReminder(tank.id, reminder->orderDay, now); !kept.saved) {
      failures += (failures.empty() ? "" : "; ") + EscapedText(tank.name) + ": gesendet, aber nicht vermerkt (" +
                  kept.error + ")";
      continue;
    }
    told += EscapedText(reminder->Line()) + "\n";
  }
  BookOutcome outcome{.status = 0, .text = told, .file = "-", .error = {}, .notice = opened.notice};
  if (!failures.empty()) {
    // The lines already collected in told stay in the outcome, so a partly failed run still
    // reports what was sent.
    outcome.status = 1;
    outcome.error = "Erinnerung: " + failures;
  }
  return outcome;
}

} // namespace

// The period of --buch-alle in seconds: whole minutes, 60 when not given.
std::optional<std::int64_t> PeriodSeconds(const std::string& text)
{
  // 60 minutes as seconds, the period when none is given. An empty text has to be caught here
  // because from_chars would report it as an error.
  if (text.empty())
    return 3600;
  std::int64_t minutes = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
  // The whole text must be a number, so "30" gives 1800 seconds while "30m" and "1,5" are refused.
  // The limit is 366 days of 1440 minutes; the product with 60 fits easily into 64 bits.
  if (error != std::errc() || end != text.data() + text.size() || minutes < 0 || minutes > 527040)
    return std::nullopt;
  return minutes * 60;
}

// Begins with a colon because callers append it directly to the quoted value.
const char* const PeriodError = ": eine ganze Zahl von Minuten von 0 bis 527040 (ein Jahr) erwartet";

// Expects a request that has passed ParseArguments: the functions called here read values by index
// and do not test how many there are.
BookOutcome RunBookTask(const Request& request)
{
  const bool point = request.separator == chart::Separator::Point;
  switch (request.task) {
  case Task::BookTank:
    return SaveTank(request, point);
  case Task::BookReading:
    return request.batch ? AddReadingStream(request, point) : AddReading(request, point);
  case Task::Mqtt:
    // The bridge is a program of its own (RunBridgeTask), so that no other
    // call loads libmosquitto and the TLS libraries it brings.
    return Failed("die MQTT-Brücke ist ein eigenes Programm, pegulon-mqtt");
  case Task::BookDelivery:
    return AddDelivery(request, point);
  case Task::DegreeDays:
    return AddDegreeDays(request);
  case Task::BookCalibration:
    return Calibration(request, point);
  case Task::Remind:
    return Remind(request);
  // BookLog and Forecast arrive here; Report tells them apart by the task. A new Tankbuch task
  // without a case above would also end up as a report.
  default:
    return Report(request, point);
  }
}

} // namespace pegulon::cli
