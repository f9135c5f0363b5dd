// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/fill_height.h"

#include "calc/number_text.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/tools/toms748_solve.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace pegulon {

namespace {

std::optional<double> LitresAt(double height, const TankShape& tank)
{
  const ContentResult result = TankContent(height, tank);
  if (result.kind == ContentKind::Partial || result.kind == ContentKind::Full)
    return result.litres;
  return std::nullopt;
}

// Half a unit in the 14th significant digit.
double Tolerance(double litres)
{
  const double unit = std::pow(10.0, std::floor(std::log10(litres)) - 13.0);
  return unit / 2.0;
}

// The greatest height the calculation still takes as inside the tank: its
// millimetres do not exceed the tank's height's (H in metres).
double TopHeight(double H)
{
  const double d = H * 1000.0;
  double height = d / 10.0;
  while (height > 0.0 && height * 10.0 > d)
    height = std::nextafter(height, 0.0);
  while (std::nextafter(height, std::numeric_limits<double>::infinity()) * 10.0 <= d)
    height = std::nextafter(height, std::numeric_limits<double>::infinity());
  return height;
}

// A decimal of at most 15 significant digits: whole × 10^exponent.
struct Decimal {
  long long whole = 0;
  int exponent = 0;

  double Value() const
  {
    const std::string text = std::to_string(whole) + "e" + std::to_string(exponent);
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
  }

  int Digits() const
  {
    int digits = static_cast<int>(std::to_string(whole).size());
    for (long long rest = whole; rest != 0 && rest % 10 == 0; rest /= 10)
      --digits;
    return whole == 0 ? 1 : digits;
  }
};

Decimal Rounded(double value, int digits)
{
  char buffer[64];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, digits - 1).ptr;
  // "d.ddde±x"
  const std::string text(buffer, end);
  const auto e = text.find('e');
  std::string mantissa = text.substr(0, e);
  if (const auto point = mantissa.find('.'); point != std::string::npos)
    mantissa.erase(point, 1);
  return {.whole = std::stoll(mantissa), .exponent = std::stoi(text.substr(e + 1)) - (digits - 1)};
}

// Picks the height to print among candidates: one whose litres read back as
// exactly the text of LITER, else one within 14 digits, the shorter first;
// failing both the closest.
class HeightChoice {
public:
  HeightChoice(double litres, const TankShape& tank)
      : litres_(litres), tank_(tank), litresText_(NumberToText(litres)), tolerance_(Tolerance(litres))
  {
  }

  void Consider(const Decimal& decimal)
  {
    if (decimal.whole < 0)
      return;
    const double height = decimal.Value();
    const std::optional<double> content = LitresAt(height, tank_);
    if (!content)
      return;
    // The litres as --liter prints them, not as computed.
    const std::string shown = NumberToText(*content);
    const double error = std::fabs(NumberFromText(shown).value_or(*content) - litres_);
    const int rank = shown == litresText_ ? 0 : error <= tolerance_ ? 1 : 2;
    const int digits = decimal.Digits();
    const bool better = !found_ || rank < rank_ || (rank == rank_ && rank < 2 && digits < digits_) ||
                        (rank == rank_ && (rank == 2 || digits == digits_) && error < error_);
    if (better) {
      found_ = true;
      height_ = height;
      rank_ = rank;
      digits_ = digits;
      error_ = error;
    }
  }

  bool Found() const { return found_; }
  bool Close() const { return found_ && rank_ < 2; }
  double Height() const { return height_; }

private:
  double litres_;
  TankShape tank_;
  std::string litresText_;
  double tolerance_;
  bool found_ = false;
  double height_ = 0.0;
  int rank_ = 2;
  int digits_ = 0;
  double error_ = 0.0;
};

// Two neighbouring heights, the first holding less than LITER, the second
// not, or the same height twice where it holds exactly LITER. The content
// rises with the height for every shape, so TOMS 748 brackets its one
// crossing; it stops at neighbouring doubles, which it reaches within a few
// dozen steps, bisecting where the interpolation stalls.
struct Bracket {
  double below = 0.0;
  double above = 0.0;
};

Bracket Crossing(double litres, const TankShape& tank, double top, double topLitres)
{
  // A shallow fill whose volume underflows holds next to nothing.
  const auto excess = [&](double height) { return LitresAt(height, tank).value_or(0.0) - litres; };
  const auto neighbours = [](double a, double b) { return b <= std::nextafter(a, b); };
  using namespace boost::math::policies;
  const policy<domain_error<ignore_error>, evaluation_error<ignore_error>> quiet;
  std::uintmax_t steps = 500;
  const auto [below, above] =
      boost::math::tools::toms748_solve(excess, 0.0, top, -litres, topLitres - litres, neighbours, steps, quiet);
  if (below == above)
    return {.below = std::nextafter(above, 0.0), .above = above};
  return {.below = below, .above = above};
}

} // namespace

HeightResult FillHeight(double litres, const TankShape& tank)
{
  const std::optional<double> full = TankFullContent(tank);
  if (!full || !std::isfinite(litres))
    return {};
  if (litres == 0.0)
    return {.kind = HeightKind::Found, .height = 0.0};
  const double tolerance = Tolerance(litres);
  if (litres > *full + tolerance)
    return {.kind = HeightKind::MoreThanFull, .fullLitres = *full};
  const double H = TankHeight(tank);
  // The full tank is its height, as the dip chart's last row shows it.
  if (litres >= *full - tolerance)
    return {.kind = HeightKind::Found, .height = NumberFromText(NumberToText(H * 100.0)).value_or(H * 100.0)};

  const double top = TopHeight(H);
  const std::optional<double> topLitres = LitresAt(top, tank);
  if (!topLitres)
    return {};
  // Between the highest fill computed and the full tank, the top itself.
  const Bracket bracket = *topLitres >= litres ? Crossing(litres, tank, top, *topLitres) : Bracket{top, top};
  // Measures so far beyond any tank that the contents overflow leave the
  // solver without a crossing: no height can be given then.
  if (!std::isfinite(bracket.below) || !std::isfinite(bracket.above))
    return {};

  // Near the bottom the rounding of the formula makes the content jump
  // between neighbouring heights by more than the 14th digit, so the
  // bracket itself may not compute back to LITER. Short decimals around it
  // come first, as they print well; then the 15-digit decimals on either
  // side, where the jumps leave some that do. Very shallow fills in a big
  // flat tank (0,2 l in a 3 m tank) stay out of reach: there its formula
  // cancels to so few digits that the contents it can give lie further
  // apart than the 14th digit, and the closest is taken.
  HeightChoice choice(litres, tank);
  for (const double end : {bracket.below, bracket.above}) {
    for (int digits = 1; digits <= 15; ++digits) {
      const Decimal nearest = Rounded(end, digits);
      for (const long long step : {-1LL, 0LL, 1LL})
        choice.Consider({.whole = nearest.whole + step, .exponent = nearest.exponent});
    }
  }
  const Decimal middle = Rounded(bracket.above, 15);
  for (long long step = 2; step <= 2000 && !choice.Close(); ++step) {
    choice.Consider({.whole = middle.whole - step, .exponent = middle.exponent});
    choice.Consider({.whole = middle.whole + step, .exponent = middle.exponent});
  }
  if (!choice.Found())
    return {};
  return {.kind = HeightKind::Found, .height = choice.Height()};
}

} // namespace pegulon
