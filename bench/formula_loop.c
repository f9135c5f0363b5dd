/* SPDX-License-Identifier: GPL-3.0-or-later */
/* The baseline of a batch: a plain C loop that reads "h D L" lines from
   standard input, computes each content and prints it with %.15g. */
#include <stdio.h>
#include <stdlib.h>

#include "formula.h"

int main(void)
{
  char line[256];
  int status = 0;
  while (fgets(line, sizeof line, stdin)) {
    char* p = line;
    double values[3];
    for (int i = 0; i < 3; ++i) {
      while (*p == ' ' || *p == '\t')
        ++p;
      values[i] = formula_number(p, &p);
    }
    double litres = 0.0, percent = 0.0;
    if (formula_content(values[0], values[1], values[2], &litres, &percent)) {
      printf("%.15g\t%.15g\n", litres, percent);
    } else {
      putchar('\n');
      status = 1;
    }
  }
  return status;
}
