/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The content of a horizontal cylinder as the program computes it, in plain
   C for the baselines: the same operations, the same digits. */
#pragma once

#include <math.h>

/* Litres and percent at fill height h [cm] of a tank D, L [m]; 0 if more
   than full or not computable. */
static int formula_content(double h, double D, double L, double* litres, double* percent)
{
  const double f = h * 10.0, d = D * 1000.0, l = L * 1000.0;
  const double r0 = d / 2.0;
  const double fullVolume = 3.14159265358979 * r0 * r0 * l;
  if (f > d)
    return 0;
  const double r = d / 2.0;
  const double z = (r - f) / r;
  const double alpha = z == 1.0 ? 0.0 : 2.0 * atan(1.0) - atan(z / sqrt(1.0 - z * z));
  const double s = sqrt((r + r) * f - f * f);
  const double q = s / (r * r);
  const double w = (r - f) * q;
  double e = alpha - w;
  if (e < 0.0)
    e = 0.0;
  const double volume = r * r * l * e;
  *litres = pow(10.0, -6.0) * volume;
  *percent = volume / fullVolume * 100.0;
  return isfinite(*litres) && isfinite(*percent);
}

/* A number with the decimal comma, as the program reads it. */
static double formula_number(const char* text, char** end)
{
  char copy[64];
  size_t i = 0;
  for (; text[i] && text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && i < sizeof copy - 1; ++i)
    copy[i] = text[i] == ',' ? '.' : text[i];
  copy[i] = 0;
  char* stop = 0;
  const double value = strtod(copy, &stop);
  *end = (char*)text + (stop - copy);
  return value;
}
