// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/fill_height.h"

#include "calc/cylinder_content.h"
#include "calc/full_content.h"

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

struct Candidate {
  double height = 0.0;
  int digits = 0;
};

// Decimals of 1 to 15 significant digits next to a height: its rounding at
// each length and the decimal one unit either side of it.
void AddDecimalsNear(double height, std::vector<Candidate>& candidates)
{
  for (int digits = 1; digits <= 15; ++digits) {
    char buffer[64];
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, height, std::chars_format::scientific, digits - 1);
    if (error != std::errc{})
      continue;
    // "d.ddde±x" as a whole number of `digits` digits and an exponent.
    const std::string text(buffer, end);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    if (const auto point = mantissa.find('.'); point != std::string::npos)
      mantissa.erase(point, 1);
    const long long whole = std::stoll(mantissa);
    const int exponent = std::stoi(text.substr(e + 1)) - (digits - 1);
    for (long long neighbour : {whole - 1, whole, whole + 1}) {
      if (neighbour < 0)
        continue;
      const std::string decimal = std::to_string(neighbour) + "e" + std::to_string(exponent);
      double value = 0.0;
      std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
      int significant = static_cast<int>(std::to_string(neighbour).size());
      for (long long rest = neighbour; rest != 0 && rest % 10 == 0; rest /= 10)
        --significant;
      candidates.push_back({.height = value, .digits = neighbour == 0 ? 1 : significant});
    }
  }
}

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
  // between neighbouring heights, so the nearest of a few short decimals
  // around the bracket, not the bracket itself, is what prints well and
  // computes back to LITER.
  std::vector<Candidate> candidates;
  AddDecimalsNear(std::bit_cast<double>(below), candidates);
  AddDecimalsNear(std::bit_cast<double>(above), candidates);
  std::optional<Candidate> best;
  double bestError = 0.0;
  for (const Candidate& candidate : candidates) {
    const std::optional<double> candidateLitres = LitresAt(candidate.height, D, L);
    if (!candidateLitres)
      continue;
    const double error = std::fabs(*candidateLitres - litres);
    const bool close = error <= tolerance;
    const bool bestClose = best && bestError <= tolerance;
    bool better = false;
    if (!best)
      better = true;
    else if (close != bestClose)
      better = close;
    else if (close && candidate.digits != best->digits)
      better = candidate.digits < best->digits;
    else
      better = error < bestError;
    if (better) {
      best = candidate;
      bestError = error;
    }
  }
  if (!best)
    return {};
  return {.kind = HeightKind::Found, .height = best->height};
}

} // namespace pegulon::cli
