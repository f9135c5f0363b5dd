// SPDX-License-Identifier: GPL-3.0-or-later
#include "gauge/gauge.h"

#include "calc/cylinder_content.h"
#include "calc/number_text.h"
#include "surface/step_timer.h"
#include "surface/twips_line.h"
#include "surface/twips_picture.h"

#include <QLabel>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace pegulon {

std::optional<TwipsPoint> NeedleTip(double X, const WindowState& state)
{
  // Rounds halves to the even neighbour in the default rounding mode.
  const double rounded = std::nearbyint(X);
  if (!(rounded >= std::numeric_limits<std::int16_t>::min() && rounded <= std::numeric_limits<std::int16_t>::max()))
    return std::nullopt;
  const auto u = static_cast<std::int16_t>(rounded);
  const double theta = Pi() / 180.0 * 6.0 * u;
  const double x = std::floor(state.NeedleRadius * std::sin(theta)) + state.NeedleCentreX;
  const double y = state.NeedleCentreY - std::floor(state.NeedleRadius * std::cos(theta));
  return TwipsPoint{static_cast<float>(x), static_cast<float>(y)};
}

bool Drehen(double X, const WindowState& state, TwipsLine& SecZ)
{
  const auto tip = NeedleTip(X, state);
  if (!tip)
    return false;
  SecZ.SetEnd(*tip);
  return true;
}

void TurnToZeroMark(const WindowState& state, TwipsLine& SecZ)
{
  const double X = (state.FillPercent - 41.66) / 100.0 * 60.0 - 60.0;
  Drehen(X, state, SecZ);
}

namespace {

// The number written out without an exponent, with the decimal comma.
std::string PositionalText(double value)
{
  char buffer[512]; // room for the largest double's 309 digits
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (error != std::errc{})
    return {};
  std::string text(buffer, end);
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

} // namespace

QString FillLabelText(double fillPercent)
{
  std::string text = NumberToText(fillPercent);
  // Four characters of 5,36E-06 would read "5,36 %"; of the positional form
  // they read "0,00 %", which is what the tank holds.
  if (text.find('E') != std::string::npos)
    text = PositionalText(fillPercent);
  // The percentage text is plain ASCII, so four bytes are four characters.
  return QString::fromStdString(text.substr(0, 4)) + QStringLiteral(" % voll");
}

void Timer1Tick(WindowState& state, const GaugeControls& controls)
{
  // The sweep stops long before 32767 ticks; should ticks go on, the count
  // stays there instead of wrapping round.
  if (state.TickCount < std::numeric_limits<std::int16_t>::max())
    ++state.TickCount;
  const QString label = FillLabelText(state.FillPercent);
  controls.lbl_MEM.setText(label);
  if (static_cast<double>(state.TickCount) >= state.FillPercent) {
    controls.Timer1.SetEnabled(false);
    controls.clip.show();
    controls.Image2.SetAccessibleValue(label, state.FillPercent);
    return;
  }
  const int count = state.TickCount;
  const double X = ((count - 100) - 41.66) / 100.0 * 60.0 - 60.0 - count / 10.0;
  Drehen(X, state, controls.SecZ);
}

} // namespace pegulon
