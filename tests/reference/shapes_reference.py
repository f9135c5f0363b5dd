#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference contents of upright tanks and spheres, to 40 digits.

Writes shapes_reference.tsv beside this script. Every volume is integrated
here with mpmath along the vertical axis: the liquid is the sum of the
horizontal circles of radius rho(y) from the lowest point up to the level,
split where the profile changes (the kink between crown and knuckle, the
ends of the shell) and at the level. The ends' profiles are those of
ends_reference.py. The program adds closed forms of crown caps and knuckle
slabs instead, so the two share no formula.

Run: python3 tests/reference/shapes_reference.py
"""

import os

from mpmath import mp, mpf, pi, quad

from ends_reference import End

mp.dps = 45


class Upright:
    """An upright tank: the bottom end on its apex at y = 0, the shell, the
    top end hanging from its apex at y = L."""

    def __init__(self, name, D, L):
        self.L = L
        self.R = D / 2
        self.end = None if name == "flach" else End(name, D)
        self.depth = mpf(0) if self.end is None else self.end.depth
        # A tank as long as its two ends in double precision may come out a
        # hair shorter: the shell never is.
        self.shell = max(L - 2 * self.depth, mpf(0))
        self.top = self.depth + self.shell

    def rho(self, y):
        if y < self.depth:
            return self.end.rho(self.depth - y)
        if y <= self.top:
            return self.R
        return self.end.rho(y - self.top)

    def breaks(self, h):
        points = [mpf(0), self.depth, self.top, self.L, h]
        if self.end is not None and self.end.kink is not None:
            points += [self.depth - self.end.kink, self.top + self.end.kink]
        return sorted(set(p for p in points if 0 <= p <= h))

    def volume(self, h):
        return quad(lambda y: pi * self.rho(y) ** 2, self.breaks(h))

    def kinks(self):
        """The heights where the profile changes, in cm."""
        points = [self.depth, self.top]
        if self.end is not None and self.end.kink is not None:
            points += [self.depth - self.end.kink, self.top + self.end.kink]
        return [float(p * 100) for p in points if 0 < p < self.L]


class Sphere:
    def __init__(self, D):
        self.R = D / 2
        self.L = D

    def volume(self, h):
        return quad(lambda y: pi * (self.R ** 2 - (y - self.R) ** 2), sorted(set([mpf(0), min(h, self.R), h])))

    def kinks(self):
        return [float(self.R * 100)]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []

    def add(form, name, tank, D, L, h):
        litres = tank.volume(mpf(h) / 100) * 1000
        full = tank.volume(tank.L) * 1000
        rows.append((form, name, repr(h), repr(D), repr(L), mp.nstr(litres, 40), mp.nstr(litres / full * 100, 40)))

    def heights(tank, top):
        listed = [1e-6, 0.01, 0.37, top * 0.5, top * 0.713, top - 0.01, top]
        for kink in tank.kinks():
            listed += [kink, kink * (1 - 1e-9), kink * (1 + 1e-9)]
        return sorted(set(listed))

    for name, D, L in [("flach", 1.6, 2.5), ("kloepper", 1.6, 2.5), ("korbbogen", 1.6, 2.5), ("halbkugel", 1.6, 2.5),
                       ("ellipse", 1.6, 2.5), ("1:0,06", 1.6, 2.5), ("30:0,1", 1.75, 2.0), ("0,5:0,2", 1.3, 3.0),
                       ("kloepper", 3.0, 8.0), ("kloepper", 0.3, 0.6), ("korbbogen", 0.3, None)]:
        if L is None:  # no shell: the two ends alone
            L = float(2 * End(name, mpf(D)).depth)
        tank = Upright(name, mpf(D), mpf(L))
        listed = heights(tank, L * 100)
        if D == 1.6:
            listed.append(120.0)
        for h in sorted(set(listed)):
            add("stehend", name, tank, D, L, h)

    for D in [2.0, 0.5, 10.0]:
        tank = Sphere(mpf(D))
        for h in heights(tank, D * 100) + [D * 40]:
            add("kugel", "-", tank, D, 0.0, h)

    with open(os.path.join(here, "shapes_reference.tsv"), "w", encoding="utf-8") as out:
        out.write("# SPDX-License-Identifier: GPL-3.0-or-later\n")
        out.write("# Made by shapes_reference.py: form, ends, h [cm], D [m], L [m], litres, percent\n")
        for row in rows:
            out.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
