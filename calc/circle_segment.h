// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The wetted part of a circular slice, the building block of every tank
// shape: computed in a form that keeps its digits for the thinnest film of
// liquid, where the textbook form r²·acos(1 − δ/r) − (r − δ)·√(2rδ − δ²)
// subtracts two nearly equal numbers.

namespace pegulon {

// asin z − z·√(1 − z²)·(1 − 2z²) = 8·∫₀ᶻ t²·√(1 − t²) dt for 0 ≤ z ≤ √½,
// where z = sin(θ/2) and θ is half the angle the liquid covers; a circle of
// radius ρ then holds 2ρ²·SegmentFactor(z) of liquid.
double SegmentFactor(double z);

// The area of a circle of the given radius filled to depth δ above its
// lowest point, 0 ≤ δ ≤ 2·radius; diameter − δ is passed in as well, so that
// a nearly full circle is computed from its exact empty part.
double CircleSegment(double radius, double depth, double emptyDepth);

} // namespace pegulon
