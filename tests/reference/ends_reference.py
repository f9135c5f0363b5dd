#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference contents of horizontal tanks with dished ends, to 40 digits.

Writes ends_reference.tsv beside this script. Every volume is integrated
here with mpmath from the geometry alone: the liquid in one end is the
integral along the axis of the wetted area of each circular slice, split
where the knuckle meets the crown and where the slice's circle just touches
the liquid level. The program computes the crown in closed form and the
knuckle by a substituted Gauss rule, so the two share no formula.

A second, independent integration (horizontal slices of the end, each
integrated across the axis) checks every row of the 1:0,06 end with D 108 in
and a straight shell of 156 in.

Run: python3 tests/reference/ends_reference.py   (takes a minute or two)
"""

import os
import sys

from mpmath import mp, mpf, sqrt, acos, pi, quad

mp.dps = 45


class End:
    """One end as a profile: the radius rho(x) of its slice at distance x
    from the tangent line, for x from 0 to its depth."""

    def __init__(self, name, D):
        self.name = name
        self.D = D
        R = D / 2
        self.R = R
        if name == "halbkugel" or name == "ellipse":
            self.depth = R if name == "halbkugel" else D / 4
            self.kink = None
        else:
            F, K = {"kloepper": (mpf(1), mpf("0.1")),
                    "korbbogen": (mpf("0.8"), mpf("0.154"))}.get(name, (None, None))
            if F is None:
                f, k = name.split(":")
                F, K = mpf(f.replace(",", ".")), mpf(k.replace(",", "."))
            self.crown = F * D
            self.knuckle = K * D
            Rc, rk = self.crown, self.knuckle
            # Crown centre on the axis at x = c < 0, its sphere tangent to
            # the knuckle torus (tube centre at x = 0, rho = R - rk).
            self.c = -sqrt((Rc - rk) ** 2 - (R - rk) ** 2)
            self.depth = self.c + Rc
            self.kink = -self.c * rk / (Rc - rk)

    def rho(self, x):
        if self.kink is None:
            return self.R * sqrt(1 - (x / self.depth) ** 2)
        if x <= self.kink:
            return self.R - self.knuckle + sqrt(max(self.knuckle ** 2 - x ** 2, 0))
        return sqrt(max(self.crown ** 2 - (x - self.c) ** 2, 0))

    def touch(self, level):
        """The x at which rho(x) = level (0 < level < R)."""
        if self.kink is None:
            return self.depth * sqrt(1 - (level / self.R) ** 2)
        if level >= self.rho(self.kink):
            return sqrt(self.knuckle ** 2 - (level - self.R + self.knuckle) ** 2)
        return self.c + sqrt(self.crown ** 2 - level ** 2)

    def breaks(self, extra=()):
        points = [mpf(0)] + ([self.kink] if self.kink is not None else []) + [self.depth]
        points += [p for p in extra if 0 < p < self.depth]
        return sorted(set(points))


def segment(rho, t):
    """Area of a circle of radius rho below the level t above its centre."""
    if t <= -rho:
        return mpf(0)
    if t >= rho:
        return pi * rho ** 2
    return rho ** 2 * acos(-t / rho) + t * sqrt(rho ** 2 - t ** 2)


def end_volume(end, h):
    """Liquid in one end filled to h above the bottom, by axial slices."""
    t = h - end.R
    extra = [end.touch(abs(t))] if 0 < abs(t) < end.R else []
    return quad(lambda x: segment(end.rho(x), t), end.breaks(extra))


def end_full(end):
    return quad(lambda x: pi * end.rho(x) ** 2, end.breaks())


def end_volume_horizontal(end, h):
    """The same by horizontal slices: the wetted area at each height,
    integrated up to h."""
    def width(y):
        level = abs(y)
        if level >= end.R:
            return mpf(0)
        top = end.touch(level) if level > 0 else end.depth
        return quad(lambda x: 2 * sqrt(max(end.rho(x) ** 2 - level ** 2, 0)),
                    [p for p in end.breaks() if p < top] + [top])
    t = h - end.R
    heights = [-end.R] + ([mpf(0)] if t > 0 else []) + [t]
    if end.kink is not None:
        k = end.rho(end.kink)
        heights += [y for y in (-k, k) if -end.R < y < t]
    return quad(width, sorted(set(heights)))


def tank(end, D, L, h):
    R = D / 2
    shell = L - 2 * end.depth
    litres = (shell * segment(R, h - R) + 2 * end_volume(end, h)) * 1000
    full = (shell * pi * R ** 2 + 2 * end_full(end)) * 1000
    return litres, litres / full * 100, full


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []

    def add(name, D, L, h):
        # The doubles the program reads: parse the decimal as C++ does.
        D, L, h = float(D), float(L), float(h)
        end = End(name, mpf(D))
        litres, percent, _ = tank(end, mpf(D), mpf(L), mpf(h) / 100)
        rows.append((name, repr(h), repr(D), repr(L), mp.nstr(litres, 40), mp.nstr(percent, 40)))
        return end

    for name, D, L in [("kloepper", "1.6", "3.75"), ("kloepper", "0.3", "0.6"), ("kloepper", "5", "12"),
                       ("korbbogen", "2", "6.25"), ("korbbogen", "0.3", None),
                       ("halbkugel", "1", "3"), ("ellipse", "2.5", "5"), ("ellipse", "0.3", None),
                       ("1:0,06", "2.7432", "3.9624+"),
                       # A crown that reaches the bottom, and a nearly flat one.
                       ("0,5:0,2", "1.3", None), ("0,52:0,1", "0.8", None), ("30:0,1", "1.75", "4")]:
        Dm = float(D)
        end = End(name, mpf(Dm))
        if L is None:          # no straight shell: the two ends alone
            L = repr(float(2 * end.depth))
        elif L.endswith("+"):  # the straight shell given, the overall length computed
            L = repr(float(mpf(L[:-1]) + 2 * end.depth))
        heights = [1e-6, 0.01, 0.37, Dm * 25, Dm * 50, Dm * 71.3, Dm * 100 - 0.01, Dm * 100]
        if end.kink is not None:
            gap = float((end.R - end.rho(end.kink)) * 100)
            heights += [gap, gap * (1 - 1e-9), gap * (1 + 1e-9), Dm * 100 - gap, Dm * 12]
        for h in heights:
            add(name, D, L, repr(float(h)))

    # The 1:0,06 end cross-checked by horizontal slices.
    for name, h, D, L, litres, percent in rows:
        if name != "1:0,06" or float(h) == 0 or float(h) >= float(D) * 100:
            continue
        end = End(name, mpf(float(D)))
        axial = end_volume(end, mpf(float(h)) / 100)
        horizontal = end_volume_horizontal(end, mpf(float(h)) / 100)
        if abs(axial - horizontal) > abs(axial) * mpf("1e-30"):
            sys.exit(f"axial and horizontal slices disagree at h {h}: {axial} {horizontal}")

    with open(os.path.join(here, "ends_reference.tsv"), "w", encoding="utf-8") as out:
        out.write("# SPDX-License-Identifier: GPL-3.0-or-later\n")
        out.write("# Made by ends_reference.py: ends, h [cm], D [m], L [m], litres, percent\n")
        for row in rows:
            out.write("\t".join(row) + "\n")


if __name__ == "__main__":
    main()
