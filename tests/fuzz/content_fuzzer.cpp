// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the calculation as the three field texts h, D and
// L would reach it, for a tank with each shape of end, lying and upright, a
// sphere and linked tanks, and stops at the
// first result the program could not show. The text of L, or of h where it
// is no number, is also read as the name of the ends (F:K and the others).

#include "calc/cylinder_content.h"
#include "calc/fill_height.h"
#include "calc/number_text.h"
#include "calc/tank_shape.h"
#include "chart/content_source.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using pegulon::ContentKind;
using pegulon::ContentResult;

struct FieldTexts {
  std::string_view h;
  std::string_view D;
  std::string_view L;
};

bool IsSeparator(char c) { return c == '\0' || c == '\n'; }

// The first two separators end h and D; L keeps whatever follows, further
// separators included, so those bytes still reach the parser.
FieldTexts SplitFields(std::string_view bytes)
{
  std::string_view parts[3];
  for (int field = 0; field < 2; ++field) {
    std::size_t end = 0;
    while (end < bytes.size() && !IsSeparator(bytes[end]))
      ++end;
    parts[field] = bytes.substr(0, end);
    bytes.remove_prefix(end < bytes.size() ? end + 1 : end);
  }
  parts[2] = bytes;
  return {parts[0], parts[1], parts[2]};
}

[[noreturn]] void Fail(const char* what, double h, double D, double L, const ContentResult& result)
{
  std::fprintf(stderr,
               "check failed: %s\n  h=%.17g D=%.17g L=%.17g\n  kind=%d litres=%.17g percent=%.17g radius=%.17g\n", what,
               h, D, L, static_cast<int>(result.kind), result.litres, result.percent, result.radius);
  std::abort();
}

void CheckResult(double h, double D, double L, const ContentResult& result)
{
  if (result.kind != ContentKind::Full && result.kind != ContentKind::Partial)
    return;

  if (!std::isfinite(result.litres))
    Fail("litres not finite", h, D, L, result);
  if (result.kind == ContentKind::Partial) {
    if (!std::isfinite(result.percent) || !std::isfinite(result.radius))
      Fail("percent or radius not finite", h, D, L, result);
    // 4,03 m is stored a hair above 4030 mm, so a full tank may read a few
    // billionths above 100 %.
    if (h >= 0.0 && D > 0.0 && L > 0.0 && !(result.percent >= 0.0 && result.percent <= 100.0 + 1e-6))
      Fail("percent outside 0..100", h, D, L, result);
  }

  // The result field must hold a text the program itself reads back unchanged.
  const std::string text = pegulon::NumberToText(result.litres);
  const auto reread = pegulon::NumberFromText(text);
  if (!reread) {
    std::fprintf(stderr, "result text: \"%s\"\n", text.c_str());
    Fail("result text does not read back", h, D, L, result);
  }
  if (pegulon::NumberToText(*reread) != text) {
    std::fprintf(stderr, "result text: \"%s\", read back and written: \"%s\"\n", text.c_str(),
                 pegulon::NumberToText(*reread).c_str());
    Fail("result text changes when read back", h, D, L, result);
  }
}

// The same checks for every shape of end; flat ends must be the cylinder.
void CheckShapes(double h, double D, double L, std::string_view endsName)
{
  const ContentResult cylinder = pegulon::CylinderContent(h, D, L);
  CheckResult(h, D, L, cylinder);
  const ContentResult flat = pegulon::TankContent(h, {.diameter = D, .length = L, .ends = pegulon::FlatEnds});
  if (flat.kind != cylinder.kind || !(flat.litres == cylinder.litres || std::isnan(cylinder.litres)))
    Fail("flat ends differ from the cylinder", h, D, L, flat);
  const pegulon::TankEnds standard[] = {pegulon::KloepperEnds, pegulon::KorbbogenEnds, pegulon::HemisphericalEnds,
                                        pegulon::EllipsoidalEnds};
  for (const pegulon::TankEnds& ends : standard)
    CheckResult(h, D, L, pegulon::TankContent(h, {.diameter = D, .length = L, .ends = ends}));
  // Whatever the name, parsing it is safe; ends it names are computed too.
  const pegulon::EndsParse parsed = pegulon::EndsFromName(endsName);
  if (parsed.ends)
    CheckResult(h, D, L, pegulon::TankContent(h, {.diameter = D, .length = L, .ends = *parsed.ends}));
  // Upright with every end, L its height; the sphere of diameter D; and
  // three linked tanks, which hold three times one.
  for (const pegulon::TankEnds& ends : standard)
    CheckResult(
        h, D, L,
        pegulon::TankContent(h, {.form = pegulon::TankForm::Upright, .diameter = D, .length = L, .ends = ends}));
  CheckResult(h, D, L, pegulon::TankContent(h, {.form = pegulon::TankForm::Sphere, .diameter = D}));
  const ContentResult three = pegulon::TankContent(h, {.diameter = D, .length = L, .count = 3});
  CheckResult(h, D, L, three);
  if (three.kind != cylinder.kind || (three.kind == ContentKind::Partial && three.litres != 3.0 * cylinder.litres))
    Fail("three linked tanks are not three times one", h, D, L, three);
}

// The full tank as the command line computes it: --liter at 100 · D (the
// height of an upright tank) is full at exactly 100 %, and --hoehe of its
// litres gives that height back, as the dip chart's last row shows it.
void CheckFullHeight(const pegulon::TankShape& tank)
{
  const pegulon::chart::ContentSource source = pegulon::chart::GeometrySource(tank);
  // A tank too small to hold a litre that shows is empty and full at once.
  if (!source.fullLitres || !(*source.fullLitres > 0.0))
    return;
  const double H = pegulon::TankHeight(tank);
  const ContentResult full = source.content(100.0 * H);
  if (full.kind != ContentKind::Full || full.litres != *source.fullLitres || full.percent != 100.0)
    Fail("--liter at 100 · D is not the full tank", 100.0 * H, tank.diameter, tank.length, full);
  const ContentResult written = source.content(source.fullHeight);
  if (written.kind != ContentKind::Full || written.litres != full.litres)
    Fail("--liter at the height as written is not the full tank", source.fullHeight, tank.diameter, tank.length,
         written);
  const pegulon::HeightResult height = pegulon::FillHeight(*source.fullLitres, tank);
  if (height.kind != pegulon::HeightKind::Found || height.height != source.fullHeight) {
    std::fprintf(stderr, "--hoehe of the full content: kind=%d height=%.17g, full height %.17g\n",
                 static_cast<int>(height.kind), height.height, source.fullHeight);
    Fail("--hoehe of the full content is not the full height", 100.0 * H, tank.diameter, tank.length, full);
  }
}

void CheckFullHeights(double D, double L)
{
  if (!(D > 0.0 && L > 0.0))
    return;
  CheckFullHeight({.diameter = D, .length = L, .ends = pegulon::FlatEnds});
  if (L >= pegulon::ShortestLength(D, pegulon::KloepperEnds)) {
    CheckFullHeight({.diameter = D, .length = L, .ends = pegulon::KloepperEnds});
    CheckFullHeight({.form = pegulon::TankForm::Upright, .diameter = D, .length = L, .ends = pegulon::KloepperEnds});
  }
  if (L >= pegulon::ShortestLength(D, pegulon::EllipsoidalEnds))
    CheckFullHeight({.diameter = D, .length = L, .ends = pegulon::EllipsoidalEnds});
  CheckFullHeight({.form = pegulon::TankForm::Upright, .diameter = D, .length = L, .ends = pegulon::FlatEnds});
  CheckFullHeight({.form = pegulon::TankForm::Sphere, .diameter = D});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const FieldTexts fields = SplitFields(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto h = pegulon::NumberFromText(fields.h);
  const auto D = pegulon::NumberFromText(fields.D);
  const auto L = pegulon::NumberFromText(fields.L);
  if (D && L)
    CheckFullHeights(*D, *L);
  if (h && D && L)
    CheckShapes(*h, *D, *L, fields.L);
  else if (D && L)
    CheckShapes(*D * 50.0, *D, *L, fields.h); // half full, the first field read as the ends' name
  return 0;
}
