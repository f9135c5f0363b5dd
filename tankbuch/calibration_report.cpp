// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/calibration_report.h"

#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/time_text.h"
#include "text/outside_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pegulon {

namespace {

// Turns what the deliveries say about a tank into German text or JSON, and runs the commands that
// show, apply and take back a fit. The report and the apply command load the tank's derived log
// and calibrate from it at once; the text builders then only format that result. A failed load or
// store ends as a refused reply with the error's own text. The two commands that change the book
// load it a second time afterwards, so that the last reading can be shown under both descriptions.
// Between calls nothing is kept but the book itself.
BookReply Refused(std::string error) { return BookReply{.ok = false, .text = {}, .error = std::move(error)}; }
BookReply Replied(std::string text) { return BookReply{.ok = true, .text = std::move(text), .error = {}}; }

// The sign is chosen from the rounded text, not from the value: 0.04 at one decimal becomes "0,0"
// and gets no plus, while 3.94 becomes "+3,9". A text made only of zeros and a separator counts as
// zero.
std::string Signed(double value, int decimals, bool decimalPoint)
{
  const std::string text = RoundedText(value, decimals, decimalPoint);
  return text.front() == '-' || text.find_first_not_of("0.,") == std::string::npos ? text : "+" + text;
}

// As in Signed, the rounded text decides, so a difference that rounds to 0 l stands without a
// sign.
std::string SignedLitres(double value)
{
  const std::string text = GroupedText(value);
  return text.front() == '-' || text == "0" ? text : "+" + text;
}

std::string PaddedLeft(const std::string& text, std::size_t width)
{
  // A text as wide as its column or wider comes back whole: a large number shifts its row to the
  // right but loses no digit. The test also keeps the unsigned subtraction from wrapping round.
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "2 %" from 1,5 % on, "0,8 %" below.
std::string AboutPercent(double percent, bool decimalPoint)
{
  return RoundedText(percent, percent >= 1.5 ? 0 : 1, decimalPoint) + " %";
}

// Millimetres for an uncertainty of a measure.
std::string PlusMinusMm(double metres, bool decimalPoint)
{
  // Small uncertainties keep a decimal: 0.0042 m gives "± 4,2 mm", 0.012 m gives "± 12 mm".
  const double mm = metres * 1000.0;
  return "± " + RoundedText(mm, mm < 10.0 ? 1 : 0, decimalPoint) + " mm";
}

std::string LitresAtLatest(const LoadedLog& loaded, bool decimalPoint)
{
  // Compares before it decrements, so the unsigned index reaches 0 and an empty log ends the loop
  // at once. The log's readings and the derived ones are matched by place and must be equally
  // long.
  for (std::size_t i = loaded.log.readings.size(); i-- > 0;)
    if (loaded.derived.readings[i].litres)
      return RoundedText(*loaded.derived.readings[i].litres, 1, decimalPoint) + " l";
  return {};
}

std::string LatestReadingText(const LoadedLog& before, const LoadedLog& after, bool decimalPoint)
{
  const std::string was = LitresAtLatest(before, decimalPoint);
  const std::string is = LitresAtLatest(after, decimalPoint);
  // Litres found in the second log mean that it holds a reading, which back() below depends on.
  if (was.empty() || is.empty())
    return {};
  return "Die letzte Peilung (" + LocalDateTimeText(after.log.readings.back().reading.timeUtc) + ") ergab " + was +
         ", jetzt " + is + ".\n";
}

} // namespace

std::string DeliveryCheckLine(const DeliveryCheck& check, bool decimalPoint)
{
  // The first six characters of the local time are day and month with their points, as in
  // "10.01.".
  return "Lieferung vom " + LocalDateTimeText(check.time).substr(0, 6) + ": " + GroupedText(check.delivered) +
         " l geliefert, gemessen " + GroupedText(check.measured) + " l (" +
         Signed(check.DeviationPercent(), 1, decimalPoint) + " %)";
}

// The order of the tests matters: no checks would give a deviation of 0 and so read as a
// confirmation. Only a deviation of 1 % or more goes on to the question whether the tank is off
// evenly or by height.
std::string CalibrationMeaning(const Calibration& calibration, bool decimalPoint)
{
  const char* says = calibration.chart ? "seine Peiltabelle sagt" : "seine Maße sagen";
  if (calibration.checks.empty())
    return "Keine Lieferung hat eine Peilung bis 48 Stunden davor und danach.";
  if (calibration.rmsBeforePercent < 1.0)
    return std::string("Die Lieferungen bestätigen, was ") + says + ": sie weichen um weniger als 1 % ab.";
  const double more = calibration.holdsMorePercent;
  // A shared error shows as an average near the root mean square, while errors of both signs
  // cancel. With 3.2 % before the fit the limit is 1.6 %: holding 2.0 % more is reported as "2 %
  // mehr", holding 0.9 % more falls through to the sentence about the form. As the deviation is at
  // least 1 % here, the figure named is never below 0.5 %.
  if (std::fabs(more) >= 0.5 * calibration.rmsBeforePercent)
    return "Der Tank fasst vermutlich etwa " + AboutPercent(std::fabs(more), decimalPoint) +
           (more > 0.0 ? " mehr" : " weniger") + ", als " + says + ".";
  return std::string("Die Abweichung wechselt mit der Füllhöhe: die Form des Tanks passt nicht ganz zu dem, was ") +
         says + ".";
}

std::string FittedText(const Calibration& calibration, bool decimalPoint)
{
  // A chart takes precedence: where one is present, the diameter and length are not looked at.
  if (calibration.chart)
    return "Peiltabelle korrigiert um bis zu " + Signed(calibration.largestCorrectionPercent, 1, decimalPoint) +
           " % ± " + RoundedText(calibration.largestCorrectionPlusMinus, 1, decimalPoint) + " % (bei " +
           RoundedText(calibration.largestCorrectionHeightCm, 0, decimalPoint) + " cm)";
  std::string text;
  if (calibration.diameter)
    text = "D = " + RoundedText(calibration.diameter->value, 3, decimalPoint) + " m " +
           PlusMinusMm(calibration.diameter->plusMinus, decimalPoint);
  // This part opens with a comma and so relies on the diameter being set whenever the length is.
  // An upright tank without a fitted length gets the note instead: its litres per cm follow from
  // the cross-section alone, about 31.4 l at a diameter of 2 m, so litres measured between two
  // heights say nothing about its height.
  if (calibration.length)
    text += ", L = " + RoundedText(calibration.length->value, 3, decimalPoint) + " m " +
            PlusMinusMm(calibration.length->plusMinus, decimalPoint) +
            " (D und L trennen sich nur über Lieferungen bei verschiedenen Füllhöhen)";
  else if (calibration.shape.form == TankForm::Upright)
    text += " (die Höhe ändert die Liter je cm nicht)";
  return text;
}

std::string CalibrationAsText(const TankLog& log, const Calibration& calibration, bool decimalPoint)
{
  std::string text = "Lieferungen als Messung des Tanks " + QuotedText(log.tank.name) + " (" +
                     TankMeasuresText(log.tank.shape, log.tank.chart, decimalPoint) + "):\n";
  if (!calibration.checks.empty()) {
    text += "Lieferung              geliefert     gemessen   Differenz\n";
    // The column widths belong to the heading above and have to change together with it. The
    // difference in litres and the one in percent share the heading "Differenz".
    for (const DeliveryCheck& check : calibration.checks)
      text += LocalDateTimeText(check.time) + PaddedLeft(GroupedText(check.delivered) + " l", 16) +
              PaddedLeft(GroupedText(check.measured) + " l", 13) +
              PaddedLeft(SignedLitres(check.measured - check.delivered) + " l", 10) +
              PaddedLeft(Signed(check.DeviationPercent(), 1, decimalPoint) + " %", 9) + "\n";
    text += "Abweichung (quadratisches Mittel): " + RoundedText(calibration.rmsBeforePercent, 1, decimalPoint) + " %\n";
  }
  text += CalibrationMeaning(calibration, decimalPoint) + "\n";
  // The checks and their meaning are shown in either case; only the fit's figures are held back,
  // because without an offer the calibration may carry the tank's own description.
  if (calibration.kind != CalibrationKind::Offered)
    return text + "Keine Anpassung: " + calibration.reason + "\n";
  return text + "Angepasst aus " + std::to_string(calibration.checks.size()) +
         " Lieferungen: " + FittedText(calibration, decimalPoint) + ".\nAbweichung damit " +
         RoundedText(calibration.rmsAfterPercent, 1, decimalPoint) + " %, jede Lieferung an einer Anpassung ohne sie " +
         "gemessen " + RoundedText(calibration.rmsLeaveOneOutPercent, 1, decimalPoint) +
         " %.\nÜbernehmen mit --buch-kalibrierung --uebernehmen.\n";
}

std::string CalibrationAsJson(const TankLog& log, const Calibration& calibration)
{
  using nlohmann::json;
  json deliveries = json::array();
  // Runs for calibrations without an offer too, so fittedMeasured must hold one value per check
  // whatever the kind; a shorter vector would be read past its end.
  for (std::size_t i = 0; i < calibration.checks.size(); ++i) {
    const DeliveryCheck& check = calibration.checks[i];
    deliveries.push_back({{"id", check.deliveryId},
                          {"zeit", UtcIsoText(check.time)},
                          {"geliefert_l", Rounded15(check.delivered)},
                          {"gemessen_l", Rounded15(check.measured)},
                          {"verbrauch_l", Rounded15(check.used)},
                          {"abweichung_l", Rounded15(check.measured - check.delivered)},
                          {"abweichung_prozent", Rounded15(check.DeviationPercent())},
                          {"angepasst_l", Rounded15(calibration.fittedMeasured[i])}});
  }
  // The keys that follow depend on the description: a chart brings its rows and largest
  // correction, a shape its form and measures. The number of tanks is taken from whichever of the
  // two applies.
  json tank = {{"anzahl", calibration.chart ? calibration.chart->count : calibration.shape.count}};
  if (calibration.chart) {
    json rows = json::array();
    for (const chart::MakerRow& row : calibration.chart->chart.rows)
      rows.push_back({Rounded15(row.height), Rounded15(row.litres)});
    tank["tabelle"] = std::move(rows);
    tank["groesste_korrektur_prozent"] = Rounded15(calibration.largestCorrectionPercent);
    tank["korrektur_unsicherheit_prozent"] = Rounded15(calibration.largestCorrectionPlusMinus);
    tank["korrektur_hoehe_cm"] = Rounded15(calibration.largestCorrectionHeightCm);
  } else {
    // A sphere has neither length nor ends. Their keys stay and hold null, so a reader finds the
    // same keys for every form.
    const bool sphere = calibration.shape.form == TankForm::Sphere;
    tank["form"] = FormName(calibration.shape.form);
    tank["d_m"] = Rounded15(calibration.shape.diameter);
    tank["l_m"] = sphere ? json(nullptr) : json(Rounded15(calibration.shape.length));
    tank["boden"] = sphere ? json(nullptr) : json(EndsName(calibration.shape.ends));
    // Null says that the fit did not set this measure; a 0 would read as an exact one.
    tank["d_unsicherheit_m"] = calibration.diameter ? json(Rounded15(calibration.diameter->plusMinus)) : json(nullptr);
    tank["l_unsicherheit_m"] = calibration.length ? json(Rounded15(calibration.length->plusMinus)) : json(nullptr);
  }
  const bool offered = calibration.kind == CalibrationKind::Offered;
  // The sentence in "bedeutung" takes the decimal point, like the numbers around it, since this
  // function has no setting for it.
  const json out = {{"name", log.tank.name},
                    {"lieferungen", std::move(deliveries)},
                    {"vorher_rms_prozent", Rounded15(calibration.rmsBeforePercent)},
                    {"nachher_rms_prozent", Rounded15(calibration.rmsAfterPercent)},
                    {"kreuzprobe_rms_prozent", Rounded15(calibration.rmsLeaveOneOutPercent)},
                    {"mehr_prozent", Rounded15(calibration.holdsMorePercent)},
                    {"bedeutung", CalibrationMeaning(calibration, true)},
                    {"angeboten", offered},
                    {"grund", offered ? json(nullptr) : json(calibration.reason)},
                    {"tank", std::move(tank)}};
  // Written on one line. The replace handler puts a substitute character where a text such as the
  // tank's name is not valid UTF-8; the default handler would throw.
  return out.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

BookReply CalibrationReport(Tankbuch& book, std::string_view tankName, ReportFormat format, std::int64_t now,
                            bool decimalPoint)
{
  const Fetched<LoadedLog> loaded = LoadDerived(book, tankName, now);
  if (!loaded)
    return Refused(loaded.error);
  // Calculated anew on each call and not stored, so the report follows the readings and deliveries
  // now in the book.
  const Calibration calibration = Calibrate(loaded.value->log, loaded.value->derived);
  if (format == ReportFormat::Json)
    return Replied(CalibrationAsJson(loaded.value->log, calibration));
  return Replied(CalibrationAsText(loaded.value->log, calibration, decimalPoint));
}

BookReply ApplyCalibrationCommand(Tankbuch& book, std::string_view tankName, std::int64_t now, bool decimalPoint)
{
  const Fetched<LoadedLog> loaded = LoadDerived(book, tankName, now);
  if (!loaded)
    return Refused(loaded.error);
  const TankLog& log = loaded.value->log;
  // Fits again from the book instead of taking figures from the caller, so what gets stored
  // belongs to the log as it is now, even if a report was shown earlier.
  const Calibration calibration = Calibrate(log, loaded.value->derived);
  // Without any check the meaning already says what is lacking, namely readings around a delivery;
  // otherwise the calibration's own reason is given.
  if (calibration.kind != CalibrationKind::Offered)
    return Refused("Nichts übernommen: " +
                   (calibration.checks.empty() ? CalibrationMeaning(calibration) : calibration.reason));
  const Saved saved = book.ApplyCalibration(log.tank, calibration.shape, calibration.chart, now);
  if (!saved.saved)
    return Refused(saved.error);
  // The log was loaded before the store, so its tank still gives the old measures for "vorher".
  std::string text = "Kalibrierung übernommen (" + log.tank.name + "): " + FittedText(calibration, decimalPoint) +
                     "; vorher " + TankMeasuresText(log.tank.shape, log.tank.chart, decimalPoint) + ".\n";
  // The fit is already stored here. If the second load fails, the reply only lacks the comparison
  // and still reports success.
  if (const Fetched<LoadedLog> after = LoadDerived(book, log.tank.name, now); after)
    text += LatestReadingText(*loaded.value, *after.value, decimalPoint);
  return Replied(text + "Zurücknehmen mit --buch-kalibrierung --zuruecknehmen.\n");
}

BookReply TakeBackCalibrationCommand(Tankbuch& book, std::string_view tankName, std::int64_t now, bool decimalPoint)
{
  const Fetched<LoadedLog> loaded = LoadDerived(book, tankName, now);
  if (!loaded)
    return Refused(loaded.error);
  // Goes by the id of the tank found, and the log loaded above keeps the litres under the
  // calibration for the comparison below.
  const Saved saved = book.TakeBackCalibration(loaded.value->log.tank.id);
  if (!saved.saved)
    return Refused(saved.error);
  const Fetched<LoadedLog> after = LoadDerived(book, loaded.value->log.tank.name, now);
  // The calibration is already taken back, so a failed reload shortens the reply and does not
  // refuse.
  if (!after)
    return Replied("Kalibrierung zurückgenommen (" + loaded.value->log.tank.name + ").\n");
  const TankRecord& tank = after.value->log.tank;
  return Replied("Kalibrierung zurückgenommen (" + tank.name + "): wieder " +
                 TankMeasuresText(tank.shape, tank.chart, decimalPoint) + ".\n" +
                 LatestReadingText(*loaded.value, *after.value, decimalPoint));
}

std::string CompletedDeliveryLine(Tankbuch& book, std::int64_t tankId, std::int64_t readingTime, std::int64_t now,
                                  bool decimalPoint)
{
  // This narrow query comes first so that most of the work is spared where no delivery is near.
  // Errors here and below give an empty line, as the text is only an extra to a reading already
  // stored.
  const Fetched<std::vector<DeliveryEntry>> near =
      book.DeliveriesBetween(tankId, readingTime - DeliveryPairSeconds, readingTime);
  if (!near || near.value->empty())
    return {};
  const Fetched<TankLog> log = book.Load(tankId);
  if (!log)
    return {};
  // One reading at a time: the one just stored.
  std::int64_t readingId = 0;
  for (const ReadingEntry& entry : log.value->readings)
    if (entry.reading.timeUtc == readingTime)
      readingId = entry.id;
  const DerivedLog derived = DeriveLog(*log.value, DeriveOptions{.now = now, .energyKwhPerLitre = std::nullopt});
  // A delivery within the window is not enough: the reading must be the first after it and have a
  // partner before it, so a second reading the next day brings no line.
  const std::optional<DeliveryCheck> check = CheckCompletedBy(*log.value, derived, readingId);
  return check ? DeliveryCheckLine(*check, decimalPoint) : std::string();
}

} // namespace pegulon
