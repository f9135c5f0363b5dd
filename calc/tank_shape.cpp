// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/tank_shape.h"

#include "calc/circle_segment.h"
#include "calc/ellipsoidal_end.h"
#include "calc/full_content.h"
#include "calc/number_text.h"
#include "calc/standing_end.h"
#include "calc/torispherical_end.h"

#include <cmath>

namespace pegulon {

namespace {

// A crown flatter than 1000 D is a flat end in all but the digits the
// crown's closed form would lose to it.
constexpr double FlattestCrown = 1000.0;

bool PossibleKnuckle(double knuckle) { return knuckle > 0.0 && knuckle < 0.5; }

bool PossibleCrown(double crown, double knuckle) { return crown >= 0.5 && crown > knuckle && crown <= FlattestCrown; }

bool Possible(const TankEnds& ends)
{
  if (ends.kind != EndKind::Torispherical)
    return true;
  return PossibleKnuckle(ends.knuckle) && PossibleCrown(ends.crown, ends.knuckle);
}

bool LostToUnderflow(double value) { return std::fpclassify(value) == FP_SUBNORMAL; }

// The volumes of a tank with dished ends in cubic millimetres, lying or
// upright; upright it may have flat ends as well.
class DishedTank {
public:
  // D and L in metres.
  DishedTank(const TankEnds& ends, double D, double L) : ends_(ends), d_(D * 1000.0), r_(d_ / 2.0), l_(L * 1000.0)
  {
    if (ends.kind == EndKind::Torispherical)
      torispherical_ = TorisphericalGeometry(ends.crown, ends.knuckle);
    const double fraction = ends.kind == EndKind::Torispherical ? torispherical_.depth : EndDepthFraction(ends);
    depth_ = fraction * d_;
    // The shell from the lengths in metres: a tank hardly longer than its
    // ends keeps the digits of L − 2·depth. One just as long as its ends
    // may come out a hair below zero.
    shell_ = std::fmax((L - 2.0 * fraction * D) * 1000.0, 0.0);
  }

  double Full() const
  {
    const double ends = ends_.kind == EndKind::Torispherical ? 2.0 * (d_ * d_ * d_) * torispherical_.fullVolume
                                                             : 4.0 / 3.0 * Pi() * depth_ * r_ * r_;
    return Pi() * r_ * r_ * shell_ + ends;
  }

  // 0 ≤ f < d
  double Partial(double f) const
  {
    const double shell = CircleSegment(r_, f, d_ - f) * shell_;
    if (ends_.kind != EndKind::Torispherical)
      return shell + EllipsoidalEndsVolume(f, r_, depth_);
    return shell + 2.0 * (d_ * d_ * d_) * TorisphericalEndVolume(torispherical_, f / d_, (d_ - f) / d_);
  }

  // Upright, 0 ≤ f < l: the bottom end, the shell above it, and the top end
  // as the full tank less its empty part, which keeps a nearly full tank's
  // digits.
  double Upright(double f) const
  {
    if (f <= depth_)
      return FromApex(f);
    if (f <= depth_ + shell_)
      return EndFull() + Pi() * r_ * r_ * (f - depth_);
    return Full() - FromApex(std::fmax(std::fmin(l_ - f, depth_), 0.0));
  }

private:
  // One end standing on its apex, filled to 0 ≤ y ≤ depth.
  double FromApex(double y) const
  {
    switch (ends_.kind) {
    case EndKind::Flat:
      return 0.0;
    case EndKind::Torispherical:
      return (d_ * d_ * d_) * StandingTorisphericalVolume(torispherical_, y / d_);
    case EndKind::Hemispherical:
    case EndKind::Ellipsoidal:
      return StandingEllipsoidalVolume(y, r_, depth_);
    }
    return 0.0;
  }

  double EndFull() const
  {
    if (ends_.kind == EndKind::Torispherical)
      return (d_ * d_ * d_) * torispherical_.fullVolume;
    return 2.0 / 3.0 * Pi() * depth_ * r_ * r_;
  }

  TankEnds ends_;
  double d_;
  double r_;
  double l_;
  double depth_ = 0.0;
  double shell_ = 0.0;
  TorisphericalEnd torispherical_;
};

// The depth of an end is irrational: a length that rounds to the shortest
// one, or just below it, is a tank of two ends and no shell.
bool TooShort(const TankShape& tank)
{
  if (!Possible(tank.ends))
    return true;
  const double shortest = ShortestLength(tank.diameter, tank.ends);
  return !(tank.length >= shortest - 1e-12 * std::fabs(shortest));
}

} // namespace

double EndDepthFraction(const TankEnds& ends)
{
  switch (ends.kind) {
  case EndKind::Flat:
    return 0.0;
  case EndKind::Hemispherical:
    return 0.5;
  case EndKind::Ellipsoidal:
    return 0.25;
  case EndKind::Torispherical:
    if (!Possible(ends))
      return std::nan("");
    return TorisphericalGeometry(ends.crown, ends.knuckle).depth;
  }
  return 0.0;
}

double ShortestLength(double D, const TankEnds& ends) { return 2.0 * EndDepthFraction(ends) * D; }

namespace {

bool Finite(double volume) { return std::isfinite(volume) && !LostToUnderflow(volume); }

// The result at millimetres f of a tank of height top whose full volume is
// full, with the volume below the top from partial; all in cubic
// millimetres.
template <typename Partial>
ContentResult ContentBelow(double f, double top, double radius, double full, const Partial& partial)
{
  if (f > top)
    return ContentResult{ContentKind::Overfull};
  if (!Finite(full))
    return ContentResult{};
  if (f == top)
    return ContentResult{ContentKind::Full, 1e-6 * full};
  if (!(f >= 0.0))
    return ContentResult{};
  const double volume = partial(f);
  const double litres = 1e-6 * volume;
  const double percent = (volume / full) * 100.0;
  if (!std::isfinite(litres) || !std::isfinite(percent) || LostToUnderflow(volume))
    return ContentResult{};
  return ContentResult{ContentKind::Partial, litres, percent, radius};
}

// A sphere is the cap π·f²·(3r − f)/3 at every fill: its factor 3r − f
// never falls below r, so nothing cancels even when nearly full.
double SphereVolume(double f, double r) { return Pi() * f * f * (3.0 * r - f) / 3.0; }

// An upright tank or a sphere of no size has no content to show, not even a
// full one.
bool Measured(const TankShape& tank)
{
  return tank.diameter > 0.0 && (tank.form == TankForm::Sphere || (tank.length > 0.0 && !TooShort(tank)));
}

// In millimetres, compared as the flat tank compares them.
ContentResult OneTankContent(double h, const TankShape& tank)
{
  const double f = h * 10.0;
  const double d = tank.diameter * 1000.0;
  switch (tank.form) {
  case TankForm::Lying: {
    if (tank.ends.kind == EndKind::Flat)
      return CylinderContent(h, tank.diameter, tank.length);
    if (TooShort(tank))
      return ContentResult{};
    if (f > d)
      return ContentResult{ContentKind::Overfull};
    const DishedTank dished(tank.ends, tank.diameter, tank.length);
    return ContentBelow(f, d, d / 2.0, dished.Full(), [&](double fill) { return dished.Partial(fill); });
  }
  case TankForm::Upright: {
    if (!Measured(tank))
      return ContentResult{};
    const DishedTank upright(tank.ends, tank.diameter, tank.length);
    return ContentBelow(f, tank.length * 1000.0, d / 2.0, upright.Full(),
                        [&](double fill) { return upright.Upright(fill); });
  }
  case TankForm::Sphere: {
    if (!Measured(tank))
      return ContentResult{};
    const double r = d / 2.0;
    return ContentBelow(f, d, r, SphereVolume(d, r), [r](double fill) { return SphereVolume(fill, r); });
  }
  }
  return ContentResult{};
}

std::optional<double> OneTankFull(const TankShape& tank)
{
  double full = 0.0;
  switch (tank.form) {
  case TankForm::Lying:
    if (tank.ends.kind == EndKind::Flat)
      return FullContent(tank.diameter, tank.length);
    if (TooShort(tank))
      return std::nullopt;
    full = DishedTank(tank.ends, tank.diameter, tank.length).Full();
    break;
  case TankForm::Upright:
    if (!Measured(tank))
      return std::nullopt;
    full = DishedTank(tank.ends, tank.diameter, tank.length).Full();
    break;
  case TankForm::Sphere:
    if (!Measured(tank))
      return std::nullopt;
    full = SphereVolume(tank.diameter * 1000.0, tank.diameter * 500.0);
    break;
  }
  if (!std::isfinite(1e-6 * full) || LostToUnderflow(full))
    return std::nullopt;
  return 1e-6 * full;
}

bool PossibleCount(int count) { return count >= 1; }

} // namespace

double TankHeight(const TankShape& tank) { return tank.form == TankForm::Upright ? tank.length : tank.diameter; }

ContentResult TankContent(double h, const TankShape& tank)
{
  if (!PossibleCount(tank.count))
    return ContentResult{};
  ContentResult result = OneTankContent(h, tank);
  if (tank.count == 1 || (result.kind != ContentKind::Full && result.kind != ContentKind::Partial))
    return result;
  result.litres *= tank.count;
  if (!std::isfinite(result.litres))
    return ContentResult{};
  return result;
}

std::optional<double> TankFullContent(const TankShape& tank)
{
  if (!PossibleCount(tank.count))
    return std::nullopt;
  const std::optional<double> one = OneTankFull(tank);
  if (!one || tank.count == 1)
    return one;
  const double all = *one * tank.count;
  if (!std::isfinite(all))
    return std::nullopt;
  return all;
}

std::optional<TankForm> FormFromName(std::string_view name)
{
  if (name == "liegend")
    return TankForm::Lying;
  if (name == "stehend")
    return TankForm::Upright;
  if (name == "kugel")
    return TankForm::Sphere;
  return std::nullopt;
}

std::string FormName(TankForm form)
{
  switch (form) {
  case TankForm::Lying:
    return "liegend";
  case TankForm::Upright:
    return "stehend";
  case TankForm::Sphere:
    return "kugel";
  }
  return "liegend";
}

std::string FormTitle(TankForm form)
{
  switch (form) {
  case TankForm::Lying:
    return "Liegender Tank";
  case TankForm::Upright:
    return "Stehender Tank";
  case TankForm::Sphere:
    return "Kugeltank";
  }
  return "Liegender Tank";
}

EndsParse EndsFromName(std::string_view name, bool decimalPoint)
{
  if (name == "flach")
    return {FlatEnds, {}};
  if (name == "kloepper")
    return {KloepperEnds, {}};
  if (name == "korbbogen")
    return {KorbbogenEnds, {}};
  if (name == "halbkugel")
    return {HemisphericalEnds, {}};
  if (name == "ellipse")
    return {EllipsoidalEnds, {}};
  const auto colon = name.find(':');
  if (colon == std::string_view::npos)
    return {};
  const auto number = [decimalPoint](std::string_view text) -> std::optional<double> {
    std::string written(text);
    if (decimalPoint) {
      if (written.find(',') != std::string::npos)
        return std::nullopt;
      for (char& c : written)
        if (c == '.')
          c = ',';
    }
    return NumberFromText(written);
  };
  const std::optional<double> crown = number(name.substr(0, colon));
  const std::optional<double> knuckle = number(name.substr(colon + 1));
  const char* example = decimalPoint ? "1:0.1" : "1:0,1";
  if (!crown || !knuckle)
    return {.ends = std::nullopt,
            .error = std::string("Bodenform F:K braucht zwei Zahlen, Wölbradius F und Krempenradius K als "
                                 "Vielfache des Durchmessers, z. B. ") +
                     example};
  const char* half = decimalPoint ? "0.5" : "0,5";
  if (!PossibleKnuckle(*knuckle))
    return {.ends = std::nullopt,
            .error = std::string("Krempenradius K muss größer als 0 und kleiner als ") + half + " sein"};
  if (!PossibleCrown(*crown, *knuckle))
    return {.ends = std::nullopt,
            .error = std::string("Wölbradius F muss mindestens ") + half + ", größer als K und höchstens 1000 sein"};
  return {.ends = TankEnds{.kind = EndKind::Torispherical, .crown = *crown, .knuckle = *knuckle}, .error = {}};
}

std::string EndsName(const TankEnds& ends)
{
  switch (ends.kind) {
  case EndKind::Flat:
    return "flach";
  case EndKind::Hemispherical:
    return "halbkugel";
  case EndKind::Ellipsoidal:
    return "ellipse";
  case EndKind::Torispherical:
    if (ends == KloepperEnds)
      return "kloepper";
    if (ends == KorbbogenEnds)
      return "korbbogen";
    return NumberToText(ends.crown) + ":" + NumberToText(ends.knuckle);
  }
  return "flach";
}

std::string EndsTitle(const TankEnds& ends)
{
  switch (ends.kind) {
  case EndKind::Flat:
    return "Flache Böden";
  case EndKind::Hemispherical:
    return "Halbkugelböden";
  case EndKind::Ellipsoidal:
    return "Elliptische Böden (2:1)";
  case EndKind::Torispherical:
    if (ends == KloepperEnds)
      return "Klöpperböden DIN 28011";
    if (ends == KorbbogenEnds)
      return "Korbbogenböden DIN 28013";
    return "Torisphärische Böden R = " + NumberToText(ends.crown) + " D, r = " + NumberToText(ends.knuckle) + " D";
  }
  return "Flache Böden";
}

} // namespace pegulon
