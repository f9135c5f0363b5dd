// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/readings.h"

#include "calc/fill_height.h"
#include "calc/number_text.h"
#include "chart/content_source.h"
#include "text/outside_text.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace pegulon::cli {

using chart::Separator;

namespace {

// A reading a little beyond full or empty that --begrenzen takes as such.
constexpr double ClampShare = 0.05;

// Whole numbers as JSON integers ("hoehe_cm": 80, not 80.0); every other
// number with the digits that read back as the same double.
nlohmann::ordered_json JsonNumber(double value)
{
  // The bound keeps the cast inside the range of a 64-bit integer. Infinity equals its own floor
  // but fails the bound, and NaN fails the first test, so both are returned as doubles below; 80.0
  // becomes 80, while 80.5 stays as it is.
  if (value == std::floor(value) && std::fabs(value) < 9007199254740992.0)
    return static_cast<std::int64_t>(value);
  return value;
}

// Which tank an answer is for: the maker's chart it was read from, or,
// where there is none, the form, the measures and the ends; and how many.
void AddTank(nlohmann::ordered_json& object, const std::string& makerChart, const TankShape* shape, int count)
{
  // A null shape means the answer was read from a maker's chart, so the object then holds no
  // measures.
  if (!shape) {
    object["tabelle"] = makerChart;
  } else {
    object["d_m"] = JsonNumber(shape->diameter);
    // A sphere has no length or ends to report: Answer() sets its length to 0.0 without reading
    // one.
    if (shape->form != TankForm::Sphere) {
      object["l_m"] = JsonNumber(shape->length);
      object["boden"] = EndsName(shape->ends);
    }
    object["form"] = FormName(shape->form);
  }
  object["anzahl"] = count;
}

// On one line; a byte that is no UTF-8 (a garbled line from a sensor)
// becomes U+FFFD instead of an exception.
std::string Dumped(const nlohmann::ordered_json& object)
{
  return object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Reads the values of one reading before judging any, as the window does.
class Values {
public:
  explicit Values(Separator separator) : separator_(separator) {}

  // Zero passes NotNegative but not Positive; AnySign refuses only text that is no number.
  enum class Rule { NotNegative, Positive, AnySign };

  // Returns a number even when it refuses one: the value as read, or 0.0 where the text is none. A
  // caller must therefore look at Error() before it relies on any result.
  double Read(std::string_view name, std::string_view text, Rule rule)
  {
    const std::optional<double> number = chart::ReadNumber(text, separator_);
    const bool negative = number && rule != Rule::AnySign && *number < 0.0;
    const bool zero = number && rule == Rule::Positive && *number == 0.0;
    // Once an error is set, later values are still parsed but cannot replace it, so the message
    // names the first bad value in reading order.
    if (!error_.empty() || (number && !negative && !zero))
      return number.value_or(0.0);
    // Quoted only for a message: a batch's good lines need no quoting.
    const std::string about = std::string(name) + " " + QuotedText(text) + ": ";
    if (!number) {
      error_ = about + "keine gültige Zahl";
      // The hint appears only where the text contains the other separator, as "1.5" may when the
      // comma is expected.
      if (separator_ == Separator::Comma && text.find('.') != std::string_view::npos)
        error_ += " (Dezimalkomma verwenden, oder --punkt für den Dezimalpunkt)";
      else if (separator_ == Separator::Point && text.find(',') != std::string_view::npos)
        error_ += " (mit --punkt gilt der Dezimalpunkt)";
    } else if (negative) {
      error_ = about + "der Wert darf nicht negativ sein";
    } else {
      error_ = about + "der Wert muss größer als 0 sein";
    }
    return number.value_or(0.0);
  }

  const std::string& Error() const { return error_; }

private:
  Separator separator_;
  std::string error_;
};

} // namespace

// The measures and content source for one answer. The source is borrowed from makerSource_ or
// lastGeometry_, so a Tank must not outlive the call that filled it.
struct ReadingAnswerer::Tank {
  TankShape shape;                    // the geometry, where no maker's chart
  const chart::ContentSource* source; // the maker's chart, or the geometry's
  double fullHeight = 0.0;            // cm
};

// Reads what stays the same for all readings. The first failure stays in setupError_: the offset
// is not even read when the count was refused.
ReadingAnswerer::ReadingAnswerer(const Request& request, const chart::MakerChart* maker)
    : request_(request), maker_(maker)
{
  const CountRead count = ReadCount(request_.count);
  count_ = count.count;
  setupError_ = count.error;
  if (maker_)
    makerSource_ = chart::MakerSource(*maker_, count_);
  if (!request_.offset.empty() && setupError_.empty()) {
    Values values(request_.separator);
    // An offset may correct either way, so a negative one is accepted.
    offset_ = values.Read("--versatz", request_.offset, Values::Rule::AnySign);
    setupError_ = values.Error();
  }
}

const char* ReadingAnswerer::ReadingName() const { return request_.fromTop ? "Abstand von oben H" : "Füllhöhe H"; }

Reply ReadingAnswerer::Refused(std::string message) const
{
  Reply reply{.answered = false, .line = {}, .error = std::move(message)};
  // Built from reply.error, because message has already been moved from.
  if (request_.json)
    reply.line = Dumped(nlohmann::ordered_json{{"fehler", reply.error}});
  return reply;
}

Reply ReadingAnswerer::Answer(std::span<const std::string_view> values) const
{
  Reply reply;
  Answer(values, reply);
  return reply;
}

// Keeps the source of the last shape, so that a run of readings for one tank builds it once. The
// reference holds only until a call with another shape replaces it, and because this const method
// writes lastGeometry_, one answerer must not be used from several threads at once.
const chart::ContentSource& ReadingAnswerer::Geometry(const TankShape& shape) const
{
  const auto same = [&shape](const TankShape& last) {
    return last.form == shape.form && last.diameter == shape.diameter && last.length == shape.length &&
           last.ends == shape.ends && last.count == shape.count;
  };
  if (!lastGeometry_ || !same(lastGeometry_->shape))
    lastGeometry_ = LastGeometry{.shape = shape, .source = chart::GeometrySource(shape)};
  return lastGeometry_->source;
}

// values[0] is the reading or the litres, values[1] the diameter and values[2] the length. The
// caller must pass one value with a maker's chart, two for a sphere and three for other forms,
// since the span is indexed without a size check.
void ReadingAnswerer::Answer(std::span<const std::string_view> values, Reply& reply) const
{
  const bool content = request_.task == Task::Content;
  Values read(request_.separator);
  // A raw reading below zero can still mean a valid height: -2 with an offset of 3 is 1 cm. With
  // clamping, an offset or a reading from the top the sign is therefore left to Content(), which
  // judges the resulting height.
  const double first = read.Read(content ? ReadingName() : "Menge LITER", values[0],
                                 content && (request_.clamp || request_.fromTop || !request_.offset.empty())
                                     ? Values::Rule::AnySign
                                     : Values::Rule::NotNegative);
  Tank tank{};
  if (maker_) {
    tank.source = &*makerSource_;
  } else {
    const bool sphere = request_.form == TankForm::Sphere;
    // Braced initializers run in order, so the diameter is read before the length and its error is
    // the one kept.
    tank.shape = {.form = request_.form,
                  .diameter = read.Read("Tankdurchmesser D", values[1], Values::Rule::Positive),
                  .length = sphere ? 0.0 : read.Read(LengthName(request_.form), values[2], Values::Rule::Positive),
                  .ends = request_.ends,
                  .count = count_};
    // Checked only when everything was readable, because a refused value may have come back as 0.0
    // and would give a misleading message.
    if (read.Error().empty() && !sphere && tank.shape.length < ShortestLength(tank.shape.diameter, tank.shape.ends))
      return Refuse(reply, LengthName(request_.form) + " " + QuotedText(values[2]) +
                               ": kürzer als die beiden Böden, die mindestens " +
                               chart::WriteMessageNumber(ShortestLength(tank.shape.diameter, tank.shape.ends),
                                                         request_.separator) +
                               " m lang sind");
    // The source stays null after an error; the check below must return before it is used.
    if (read.Error().empty())
      tank.source = &Geometry(tank.shape);
  }
  if (!read.Error().empty())
    return Refuse(reply, read.Error());
  tank.fullHeight = tank.source->fullHeight;
  if (content)
    Content(first, tank, values[0], reply);
  else
    Height(first, tank, values[0], reply);
}

void ReadingAnswerer::Content(double reading, const Tank& tank, std::string_view typed, Reply& reply) const
{
  // The offset first, then the reading from the top turned into a height.
  const bool measured = request_.fromTop || !request_.offset.empty();
  // A positive offset raises the height in both cases. With a full height of 200, an offset of 3
  // and a reading of 50, the result is 200 - (50 - 3) = 153 from the top, and 50 + 3 = 53
  // otherwise.
  const double height = request_.fromTop ? tank.fullHeight - (reading - offset_) : reading + offset_;
  // Quoted only for a message: a batch's good lines need no quoting.
  const auto about = [&] {
    std::string text = std::string(ReadingName()) + " " + QuotedText(typed);
    if (measured)
      text += " ergibt die Füllhöhe " + chart::WriteMessageNumber(height, request_.separator) + " cm";
    return text;
  };
  // For a full height of 200 cm the margin is 10 cm, so clamping takes -10 as empty and 210 as
  // full; anything beyond is refused.
  const double margin = ClampShare * tank.fullHeight;

  if (height < 0.0 && !(request_.clamp && height >= -margin)) {
    return Refuse(reply, about() + ": unter dem leeren Tank" + (request_.clamp ? ", auch mit --begrenzen" : ""));
  }
  double used = std::max(height, 0.0); // the height the content is of
  ContentResult result = tank.source->content(used);
  // The full tank's height may lie a hair above the diameter in double
  // precision (2,01 m); from the top, a gap of 0 is the full tank.
  if (result.kind == ContentKind::Overfull &&
      ((request_.clamp && height <= tank.fullHeight + margin) || (request_.fromTop && height <= tank.fullHeight))) {
    // The source gave no usable content for a height above its top, so the full tank's values are
    // put in, and the reported height is lowered to match.
    result = {.kind = ContentKind::Full, .litres = tank.source->fullLitres.value_or(0.0), .percent = 100.0};
    used = tank.fullHeight;
  }
  switch (result.kind) {
  case ContentKind::Overfull:
    return Refuse(reply, about() +
                             (maker_                                 ? ": höher als die letzte Zeile der Tabelle ("
                              : tank.shape.form == TankForm::Upright ? ": größer als die Tankhöhe ("
                                                                     : ": größer als der Tankdurchmesser (") +
                             chart::WriteMessageNumber(tank.fullHeight, request_.separator) + " cm)" +
                             (request_.clamp ? ", auch mit --begrenzen" : ""));
  // With a chart this is a height under its first row. Clamping does not prevent it, since it
  // raises a height only to 0, which may itself lie under that row.
  case ContentKind::CannotCompute:
    if (maker_)
      return Refuse(reply, about() + ": unter der ersten Zeile der Tabelle (" +
                               chart::WriteMessageNumber(tank.source->firstHeight, request_.separator) + " cm)");
    return Refuse(reply, about() + ": mit diesen Werten lässt sich kein Inhalt berechnen");
  case ContentKind::Full:
    result.percent = 100.0;
    break;
  case ContentKind::Partial:
    break;
  }
  // The caller may hand in the same reply again, so what an earlier refusal left in it has to be
  // reset.
  reply.answered = true;
  reply.error.clear();
  if (!request_.json) {
    // AppendNumber adds to the end, so the previous answer must go first.
    reply.line.clear();
    chart::AppendNumber(reply.line, result.litres, request_.separator);
    reply.line += '\t';
    chart::AppendNumber(reply.line, result.percent, request_.separator);
    return;
  }
  // Reports the height the content was computed for, which after clamping differs from the
  // measured one.
  nlohmann::ordered_json object{
      {"liter", JsonNumber(result.litres)}, {"prozent", JsonNumber(result.percent)}, {"hoehe_cm", JsonNumber(used)}};
  AddTank(object, request_.makerChart, maker_ ? nullptr : &tank.shape, count_);
  if (measured || request_.clamp) // the reading as it came, before it was turned or clamped
    object["messwert_cm"] = JsonNumber(reading);
  reply.line = Dumped(object);
}

void ReadingAnswerer::Height(double litres, const Tank& tank, std::string_view typed, Reply& reply) const
{
  double height = 0.0;
  const auto about = [typed] { return "Menge LITER " + QuotedText(typed); };
  if (maker_) {
    // On refusal, found.litres carries the limit that was missed: the full content, or that of the
    // first row.
    const chart::MakerHeight found = chart::MakerHeightFor(*maker_, litres, count_);
    if (found.kind == chart::MakerHeightKind::MoreThanFull)
      return Refuse(reply, about() + ": der volle Tank fasst nach der Tabelle nur " +
                               chart::WriteMessageNumber(found.litres, request_.separator) + " l");
    if (found.kind == chart::MakerHeightKind::BelowChart)
      return Refuse(reply, about() + ": weniger als die erste Zeile der Tabelle (" +
                               chart::WriteMessageNumber(found.litres, request_.separator) + " l)");
    height = found.height;
  } else {
    const HeightResult result = FillHeight(litres, tank.shape);
    switch (result.kind) {
    case HeightKind::MoreThanFull:
      return Refuse(reply, about() + ": der volle Tank fasst nur " +
                               chart::WriteMessageNumber(result.fullLitres, request_.separator) + " l");
    case HeightKind::CannotCompute:
      return Refuse(reply, about() + ": mit diesen Werten lässt sich keine Füllhöhe berechnen");
    case HeightKind::Found:
      break;
    }
    height = result.height;
  }
  // As the instrument would read it: from the top, and with its offset.
  const bool measured = request_.fromTop || !request_.offset.empty();
  // Undoes the conversion in Content(): a height of 153 gives 200 - 153 + 3 = 50 from the top, and
  // 53 gives 53 - 3 = 50 otherwise. The result may be negative, for example a height of 1 with an
  // offset of 3.
  const double reading = request_.fromTop ? tank.fullHeight - height + offset_ : height - offset_;
  reply.answered = true;
  reply.error.clear();
  if (!request_.json) {
    reply.line.clear();
    // The plain line holds the instrument's reading, not the height; JSON gives the height and
    // adds the reading where the two can differ.
    chart::AppendNumber(reply.line, reading, request_.separator);
    return;
  }
  nlohmann::ordered_json object{{"hoehe_cm", JsonNumber(height)}, {"liter", JsonNumber(litres)}};
  AddTank(object, request_.makerChart, maker_ ? nullptr : &tank.shape, count_);
  if (measured)
    object["messwert_cm"] = JsonNumber(reading);
  reply.line = Dumped(object);
}

} // namespace pegulon::cli
