/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The baseline of one call: a static C program that reads h D L from its
   arguments, computes the content and prints it with %.15g. */
#include <stdio.h>
#include <stdlib.h>

#include "formula.h"

int main(int argc, char* argv[])
{
  if (argc != 4)
    return 2;
  char* end = 0;
  const double h = formula_number(argv[1], &end), D = formula_number(argv[2], &end), L = formula_number(argv[3], &end);
  double litres = 0.0, percent = 0.0;
  if (!formula_content(h, D, L, &litres, &percent))
    return 1;
  printf("%.15g\t%.15g\n", litres, percent);
  return 0;
}
