// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fill_height.h"

#include "calc/cylinder_content.h"
#include "calc/full_content.h"
#include "calc/number_text.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace pegulon::cli {

namespace {

std::optional<double> LitresAt(double height, double D, double L)
{
  const ContentResult result = CylinderContent(height, D, L);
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
// millimetres do not exceed the diameter's.
double TopHeight(double D)
{
  const double d = D * 1000.0;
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
  HeightChoice(double litres, double D, double L)
      : litres_(litres), D_(D), L_(L), litresText_(NumberToText(litres)), tolerance_(Tolerance(litres))
  {
  }

  void Consider(const Decimal& decimal)
  {
    if (decimal.whole < 0)
      return;
    const double height = decimal.Value();
    const std::optional<double> content = LitresAt(height, D_, L_);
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
  double D_;
  double L_;
  std::string litresText_;
  double tolerance_;
  bool found_ = false;
  double height_ = 0.0;
  int rank_ = 2;
  int digits_ = 0;
  double error_ = 0.0;
};

} // namespace

HeightResult FillHeight(double litres, double D, double L)
{
  const std::optional<double> full = FullContent(D, L);
  if (!full || !std::isfinite(litres))
    return {};
  if (litres == 0.0)
    return {.kind = HeightKind::Found, .height = 0.0};
  const double tolerance = Tolerance(litres);
  if (litres > *full + tolerance)
    return {.kind = HeightKind::MoreThanFull, .fullLitres = *full};
  // The full tank is the diameter, as the dip chart's last row shows it.
  if (litres >= *full - tolerance)
    return {.kind = HeightKind::Found, .height = NumberFromText(NumberToText(D * 100.0)).value_or(D * 100.0)};

  // Bisection over the doubles themselves, which for positive values are
  // ordered as their bit patterns: at most 64 halvings down to two
  // neighbouring doubles, the first holding less than LITER, the second not.
  const double top = TopHeight(D);
  const std::optional<double> topLitres = LitresAt(top, D, L);
  if (!topLitres)
    return {};
  std::uint64_t below = std::bit_cast<std::uint64_t>(0.0);
  std::uint64_t above = std::bit_cast<std::uint64_t>(top);
  if (*topLitres >= litres) {
    while (above - below > 1) {
      const std::uint64_t middle = below + (above - below) / 2;
      const std::optional<double> middleLitres = LitresAt(std::bit_cast<double>(middle), D, L);
      // A shallow fill whose volume underflows holds next to nothing.
      if (!middleLitres || *middleLitres < litres)
        below = middle;
      else
        above = middle;
    }
  } else {
    below = above; // between the highest fill computed and the full tank
  }

  // Near the bottom the rounding of the formula makes the content jump
  // between neighbouring heights by more than the 14th digit, so the
  // bracket itself may not compute back to LITER. Short decimals around it
  // come first, as they print well; then the 15-digit decimals on either
  // side, where the jumps leave some that do. Very shallow fills in a big
  // tank (0,2 l in a 3 m tank) stay out of reach: there alpha and w cancel
  // to so few digits that the contents the formula can give lie further
  // apart than the 14th digit, and the closest is taken.
  HeightChoice choice(litres, D, L);
  for (const double end : {std::bit_cast<double>(below), std::bit_cast<double>(above)}) {
    for (int digits = 1; digits <= 15; ++digits) {
      const Decimal nearest = Rounded(end, digits);
      for (const long long step : {-1LL, 0LL, 1LL})
        choice.Consider({.whole = nearest.whole + step, .exponent = nearest.exponent});
    }
  }
  const Decimal middle = Rounded(std::bit_cast<double>(above), 15);
  for (long long step = 2; step <= 2000 && !choice.Close(); ++step) {
    choice.Consider({.whole = middle.whole - step, .exponent = middle.exponent});
    choice.Consider({.whole = middle.whole + step, .exponent = middle.exponent});
  }
  if (!choice.Found())
    return {};
  return {.kind = HeightKind::Found, .height = choice.Height()};
}

} // namespace pegulon::cli
