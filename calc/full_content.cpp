// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/full_content.h"

#include "calc/cylinder_content.h"

#include <cmath>

namespace pegulon {

std::optional<double> FullContent(double D, double L)
{
  const double d = D * 1000.0;
  const double l = L * 1000.0;
  const double fullVolume = ((std::pow(d, 2.0) * Pi()) / 4.0) * l;
  const double litres = std::pow(10.0, -6.0) * fullVolume;
  if (!std::isfinite(litres))
    return std::nullopt;
  return litres;
}

} // namespace pegulon
