#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the SVG sources of the pictures "Formel" and "Bild" show for each
tank shape and its ends: a section of the tank with the liquid, D, h and the
length or height over all, and the formula the content is computed by.

    python3 assets/draw_shapes.py      (then bash assets/render.sh)

The ends are drawn to their true proportions: a torispherical end as its
knuckle and crown arcs (crown radius F·D, knuckle radius K·D), an ellipsoidal
one as a half ellipse of depth D/4, a hemisphere of depth D/2. The output is
plain SVG with rounded coordinates, so running the script twice gives the
same bytes.
"""

import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))

ENDS = {
    # name: (kind, crown F, knuckle K)
    "flach": ("flat", 0, 0),
    "kloepper": ("tori", 1.0, 0.1),
    "korbbogen": ("tori", 0.8, 0.154),
    "halbkugel": ("ellipse", 0.5, 0),
    "ellipse": ("ellipse", 0.25, 0),
}

STEEL = "#44494e"
INSIDE = "#eef0f2"
LIQUID = "#2f67b8"
SURFACE = "#9cc2f0"
ORANGE = "#f08a00"
RED = "#d81010"
GREY = "#6e7378"


def f(value):
    text = f"{value:.2f}".rstrip("0").rstrip(".")
    return "0" if text == "-0" else text


def depth(name, D):
    kind, crown, knuckle = ENDS[name]
    if kind == "flat":
        return 0.0
    if kind == "ellipse":
        return crown * D
    R, rk, r = crown * D, knuckle * D, D / 2
    return R - math.sqrt((R - rk) ** 2 - (r - rk) ** 2)


def end_profile(name, D):
    """The end's outline from the shell's upper edge to its lower edge, as
    SVG path commands in local coordinates: u along the axis away from the
    shell, v across it (0 on the axis, -r at the upper edge). Returns a list
    of ("A", rx, ry, u, v) arcs; the start (0, -r) is implied."""
    kind, crown, knuckle = ENDS[name]
    r = D / 2
    if kind == "flat":
        return [("L", 0, 0, 0, r)]
    t = depth(name, D)
    if kind == "ellipse":
        return [("A", t, r, 0, r)]
    R, rk = crown * D, knuckle * D
    # Crown centre on the axis at u = t - R; knuckle centre at (0, -(r - rk)).
    cu, kv = t - R, -(r - rk)
    length = math.hypot(0 - cu, kv)
    pu, pv = cu + R * (0 - cu) / length, R * kv / length
    return [("A", rk, rk, pu, pv), ("A", R, R, pu, -pv), ("A", rk, rk, 0, r)]


def profile_path(name, D, place, upright=False):
    """The closed outline of the tank; place(u, v, end) maps an end's local
    coordinates (end 0 first, end 1 second) to the picture. An upright tank
    swaps the axes: the arcs' radii swap and they turn the other way."""
    r = D / 2
    x, y = place(0, -r, 0)
    out = [f"M{f(x)},{f(y)}"]
    for end in (0, 1):
        if end == 1:
            x, y = place(0, -r, 1)
            out.append(f"L{f(x)},{f(y)}")
        for kind, rx, ry, u, v in end_profile(name, D):
            x, y = place(u, v, end)
            if kind == "L":
                out.append(f"L{f(x)},{f(y)}")
            elif upright:
                out.append(f"A{f(ry)},{f(rx)} 0 0,0 {f(x)},{f(y)}")
            else:
                out.append(f"A{f(rx)},{f(ry)} 0 0,1 {f(x)},{f(y)}")
    out.append("Z")
    return " ".join(out)


MARKERS = """  <defs>
    <marker id="orangeTip" viewBox="0 0 12 10" refX="11.5" refY="5" markerWidth="12" markerHeight="10"
            markerUnits="userSpaceOnUse" orient="auto-start-reverse">
      <path d="M0,0.5 L12,5 L0,9.5 Z" fill="#f08a00"/>
    </marker>
    <marker id="greyTip" viewBox="0 0 12 10" refX="11.5" refY="5" markerWidth="12" markerHeight="10"
            markerUnits="userSpaceOnUse" orient="auto-start-reverse">
      <path d="M0,0.5 L12,5 L0,9.5 Z" fill="#6e7378"/>
    </marker>
    <clipPath id="inside"><path d="{outline}"/></clipPath>
  </defs>
"""


def label(x, y, text, colour=RED, size=20, anchor="middle"):
    return (f'  <text x="{f(x)}" y="{f(y)}" text-anchor="{anchor}" font-family="DejaVu Sans" '
            f'font-weight="bold" font-size="{size}" fill="{colour}">{text}</text>\n')


def arrow(x1, y1, x2, y2, tip="orangeTip", colour=ORANGE, width=2.2):
    return (f'  <line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{colour}" '
            f'stroke-width="{width}" marker-start="url(#{tip})" marker-end="url(#{tip})"/>\n')


def thin(x1, y1, x2, y2, colour=GREY, width=1):
    return (f'  <line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{colour}" '
            f'stroke-width="{width}"/>\n')


def tank_body(outline, level_y, box):
    """Inside, liquid below level_y clipped to the outline, and the wall."""
    x0, y0, x1, y1 = box
    return (f'  <path d="{outline}" fill="{INSIDE}"/>\n'
            f'  <rect x="{f(x0)}" y="{f(level_y)}" width="{f(x1 - x0)}" height="{f(y1 - level_y)}" '
            f'fill="{LIQUID}" clip-path="url(#inside)"/>\n'
            f'  <line x1="{f(x0)}" y1="{f(level_y)}" x2="{f(x1)}" y2="{f(level_y)}" stroke="{SURFACE}" '
            f'stroke-width="2" clip-path="url(#inside)"/>\n'
            f'  <path d="{outline}" fill="none" stroke="{STEEL}" stroke-width="4" stroke-linejoin="round"/>\n')


def head(width, height, comment, outline):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n'
            f'<!-- Pegulon: {comment}\n     Made by draw_shapes.py; edit that, not this file. -->\n'
            f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">\n' + MARKERS.replace("{outline}", outline))


def lying_model(name):
    """A lying tank in section: 480 x 300, L = 2.6 D over all."""
    D, cx0, cx1, cy = 140.0, 60.0, 420.0, 170.0
    r, t = D / 2, depth(name, D)

    def place(u, v, end):
        return (cx1 - t + u, cy + v) if end == 0 else (cx0 + t - u, cy - v)

    outline = profile_path(name, D, place)
    level = cy + r - 0.37 * D
    svg = head(480, 300, f"a lying tank with {name} ends in section, L over all from crown to crown.", outline)
    # saddles
    svg += (f'  <g fill="#5f646a" stroke="#3b3f44" stroke-width="1">\n'
            f'    <path d="M150,{f(cy + r - 4)} L186,{f(cy + r - 4)} L194,{f(cy + r + 34)} L142,{f(cy + r + 34)} Z"/>\n'
            f'    <path d="M294,{f(cy + r - 4)} L330,{f(cy + r - 4)} L338,{f(cy + r + 34)} L286,{f(cy + r + 34)} Z"/>\n'
            '  </g>\n')
    svg += tank_body(outline, level, (cx0 - 2, cy - r - 2, cx1 + 2, cy + r + 2))
    if t > 0:  # where the ends meet the shell
        for x in (cx0 + t, cx1 - t):
            svg += (f'  <line x1="{f(x)}" y1="{f(cy - r + 2)}" x2="{f(x)}" y2="{f(cy + r - 2)}" stroke="{STEEL}" '
                    f'stroke-width="1" stroke-dasharray="5 4"/>\n')
    # L over all, between the crowns
    top = 58.0
    svg += thin(cx0, cy - 6, cx0, top - 10) + thin(cx1, cy - 6, cx1, top - 10)
    svg += arrow(cx0 + 1, top, cx1 - 1, top, "greyTip", GREY, 1.8)
    svg += label((cx0 + cx1) / 2, top - 8, "L über alles" if t > 0 else "L", GREY)
    # D at the left, from the shell's edges
    svg += thin(cx0 + t - 4, cy - r, 18, cy - r, ORANGE, 1.2) + thin(cx0 + t - 4, cy + r, 18, cy + r, ORANGE, 1.2)
    svg += arrow(26, cy - r + 2, 26, cy + r - 2)
    svg += label(40, cy + 8, "D")
    # h at the right, from the bottom to the level
    svg += thin(cx1 - t + 4, level, 468, level, ORANGE, 1.2) + thin(cx1 - t + 4, cy + r, 468, cy + r, ORANGE, 1.2)
    svg += arrow(456, level + 2, 456, cy + r - 2)
    svg += label(442, (level + cy + r) / 2 + 8, "h")
    return svg + "</svg>\n"


def upright_model(name):
    """An upright tank in section: 320 x 440, H = 1.9 D over all."""
    D, cx, top, bottom = 150.0, 150.0, 70.0, 355.0
    r, t = D / 2, depth(name, D)

    def place(u, v, end):
        # end 0 is the bottom, end 1 the top
        return (cx + v, bottom - t + u) if end == 0 else (cx - v, top + t - u)

    outline = profile_path(name, D, place, upright=True)
    level = bottom - 0.55 * (bottom - top)
    svg = head(320, 440, f"an upright tank with {name} ends in section, H over all.", outline)
    # three legs
    svg += (f'  <g fill="#5f646a" stroke="#3b3f44" stroke-width="1">\n'
            f'    <rect x="{f(cx - r + 6)}" y="{f(bottom - t - 10)}" width="10" height="{f(t + 62)}"/>\n'
            f'    <rect x="{f(cx + r - 16)}" y="{f(bottom - t - 10)}" width="10" height="{f(t + 62)}"/>\n'
            f'    <rect x="{f(cx - 5)}" y="{f(bottom - t)}" width="10" height="{f(t + 52)}"/>\n'
            '  </g>\n')
    svg += tank_body(outline, level, (cx - r - 2, top - 2, cx + r + 2, bottom + 2))
    if t > 0:
        for y in (top + t, bottom - t):
            svg += (f'  <line x1="{f(cx - r + 2)}" y1="{f(y)}" x2="{f(cx + r - 2)}" y2="{f(y)}" stroke="{STEEL}" '
                    f'stroke-width="1" stroke-dasharray="5 4"/>\n')
    # H over all at the left
    svg += thin(cx - 6, top, 22, top) + thin(cx - 6, bottom, 22, bottom)
    svg += arrow(30, top + 1, 30, bottom - 1, "greyTip", GREY, 1.8)
    svg += (f'  <text transform="translate(22,{f((top + bottom) / 2)}) rotate(-90)" text-anchor="middle" '
            f'font-family="DejaVu Sans" font-weight="bold" font-size="20" fill="{GREY}">'
            f'{"H über alles" if t > 0 else "H"}</text>\n')
    # D above
    svg += thin(cx - r, top + t - 4, cx - r, 22, ORANGE, 1.2) + thin(cx + r, top + t - 4, cx + r, 22, ORANGE, 1.2)
    svg += arrow(cx - r + 2, 30, cx + r - 2, 30)
    svg += label(cx + r + 16, 37, "D")
    # h at the right, from the lowest point inside
    svg += thin(cx + r - 4, level, 300, level, ORANGE, 1.2) + thin(cx + 4, bottom, 300, bottom, ORANGE, 1.2)
    svg += arrow(288, level + 2, 288, bottom - 2)
    svg += label(274, (level + bottom) / 2 + 8, "h")
    return svg + "</svg>\n"


def sphere_model():
    D, cx, cy = 230.0, 160.0, 170.0
    r = D / 2
    outline = (f"M{f(cx)},{f(cy - r)} A{f(r)},{f(r)} 0 0,1 {f(cx)},{f(cy + r)} "
               f"A{f(r)},{f(r)} 0 0,1 {f(cx)},{f(cy - r)} Z")
    level = cy + r - 0.4 * D
    svg = head(340, 330, "a spherical tank in section.", outline)
    svg += (f'  <g fill="#5f646a" stroke="#3b3f44" stroke-width="1">\n'
            f'    <rect x="{f(cx - 70)}" y="{f(cy + 60)}" width="10" height="{f(r - 60 + 40)}"/>\n'
            f'    <rect x="{f(cx + 60)}" y="{f(cy + 60)}" width="10" height="{f(r - 60 + 40)}"/>\n'
            '  </g>\n')
    svg += tank_body(outline, level, (cx - r - 2, cy - r - 2, cx + r + 2, cy + r + 2))
    svg += thin(cx - 4, cy - r, 24, cy - r, ORANGE, 1.2) + thin(cx - 4, cy + r, 24, cy + r, ORANGE, 1.2)
    svg += arrow(32, cy - r + 2, 32, cy + r - 2)
    svg += label(14, cy + 8, "D")
    svg += thin(cx + 60, level, 330, level, ORANGE, 1.2) + thin(cx + 4, cy + r, 330, cy + r, ORANGE, 1.2)
    svg += arrow(318, level + 2, 318, cy + r - 2)
    svg += label(302, (level + cy + r) / 2 + 8, "h")
    return svg + "</svg>\n"


def battery_model():
    """Linked tanks as the maker sells them: three, joined at the bottom."""
    width, height, bottom, top = 100.0, 220.0, 290.0, 70.0
    lefts = (40.0, 160.0, 280.0)
    outline = " ".join(
        f"M{f(x + 12)},{f(top)} L{f(x + width - 12)},{f(top)} Q{f(x + width)},{f(top)} {f(x + width)},{f(top + 12)} "
        f"L{f(x + width)},{f(bottom - 12)} Q{f(x + width)},{f(bottom)} {f(x + width - 12)},{f(bottom)} "
        f"L{f(x + 12)},{f(bottom)} Q{f(x)},{f(bottom)} {f(x)},{f(bottom - 12)} L{f(x)},{f(top + 12)} "
        f"Q{f(x)},{f(top)} {f(x + 12)},{f(top)} Z" for x in lefts)
    level = bottom - 0.45 * height
    svg = head(440, 340, "linked tanks as their maker sells them, with one level.", outline)
    # the pipe that links them at the bottom
    svg += f'  <rect x="{f(lefts[0] + 50)}" y="{f(bottom - 22)}" width="{f(lefts[2] - lefts[0])}" height="10" fill="{LIQUID}" stroke="{STEEL}" stroke-width="2"/>\n'
    svg += tank_body(outline, level, (30, top - 2, 390, bottom + 2))
    svg += thin(lefts[2] + width - 4, level, 430, level, ORANGE, 1.2) + thin(lefts[2] + width - 4, bottom, 430, bottom, ORANGE, 1.2)
    svg += arrow(420, level + 2, 420, bottom - 2)
    svg += label(406, (level + bottom) / 2 + 8, "h")
    svg += label(220, 44, "Peiltabelle des Herstellers", GREY, 17)
    svg += label(220, 326, "N Tanks, verbunden", GREY, 15)
    return svg + "</svg>\n"


# --- sketches beside the main window's fields ----------------------------
# In the manner of the hand-drawn sketch.svg (the lying tank's cross-section):
# 130 x 88, a black wall, white inside, blue liquid, orange measures with
# red letters.

SKETCH_DEFS = """  <defs>
    <marker id="tip" viewBox="0 0 8 8" refX="7.5" refY="4" markerWidth="8" markerHeight="8"
            markerUnits="userSpaceOnUse" orient="auto-start-reverse">
      <path d="M0,0.8 L8,4 L0,7.2 Z" fill="#f08a00"/>
    </marker>
    <clipPath id="inner"><path d="{outline}"/></clipPath>
  </defs>
"""


def sketch_head(comment, outline):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n'
            f'<!-- Pegulon: sketch beside the inputs: {comment}\n'
            '     Made by draw_shapes.py; edit that, not this file. -->\n'
            '<svg xmlns="http://www.w3.org/2000/svg" width="130" height="88" viewBox="0 0 130 88">\n'
            + SKETCH_DEFS.replace("{outline}", outline))


def sketch_measure(x1, y1, x2, y2):
    return (f'  <line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" stroke="{ORANGE}" stroke-width="1.6" '
            'marker-start="url(#tip)" marker-end="url(#tip)"/>\n')


def sketch_letter(x, y, letter):
    return (f'  <text x="{f(x)}" y="{f(y)}" text-anchor="middle" font-family="DejaVu Sans" font-weight="bold" '
            f'font-size="13" fill="{RED}">{letter}</text>\n')


def sketch_tank(outline, level, bottom, right):
    """Liquid up to level, the wall, and h at the right from the bottom."""
    return (f'  <path d="{outline}" fill="#ffffff"/>\n'
            f'  <rect x="0" y="{f(level)}" width="130" height="{f(88 - level)}" fill="#3f86e0" clip-path="url(#inner)"/>\n'
            f'  <line x1="0" y1="{f(level)}" x2="130" y2="{f(level)}" stroke="#1d5fb4" stroke-width="1" '
            'clip-path="url(#inner)"/>\n'
            f'  <path d="{outline}" fill="none" stroke="#000000" stroke-width="2" stroke-linejoin="round"/>\n'
            f'  <g stroke="{ORANGE}" stroke-width="1.2">\n'
            f'    <line x1="{f(right - 8)}" y1="{f(level)}" x2="108" y2="{f(level)}"/>\n'
            f'    <line x1="{f(right - 8)}" y1="{f(bottom)}" x2="108" y2="{f(bottom)}"/>\n'
            '  </g>\n'
            + sketch_measure(102, level + 1, 102, bottom - 1) + sketch_letter(114, (level + bottom) / 2 + 5, "h"))


def upright_sketch(name):
    D, cx, top, bottom = 52.0, 50.0, 5.0, 83.0
    r, t = D / 2, depth(name, D)

    def place(u, v, end):
        return (cx + v, bottom - t + u) if end == 0 else (cx - v, top + t - u)

    outline = profile_path(name, D, place, upright=True)
    level = bottom - 0.45 * (bottom - top)
    svg = sketch_head(f"an upright tank with {name} ends, D across, h from the lowest point inside.", outline)
    svg += sketch_tank(outline, level, bottom, cx + r)
    svg += sketch_measure(cx - r + 3, 30, cx + r - 3, 30) + sketch_letter(cx, 25, "D")
    return svg + "</svg>\n"


def sphere_sketch():
    cx, cy, r = 50.0, 42.0, 36.0
    outline = (f"M{f(cx)},{f(cy - r)} A{f(r)},{f(r)} 0 0,1 {f(cx)},{f(cy + r)} "
               f"A{f(r)},{f(r)} 0 0,1 {f(cx)},{f(cy - r)} Z")
    level = cy + r - 0.4 * 2 * r
    svg = sketch_head("a spherical tank on its legs, D across, h from the lowest point inside.", outline)
    # legs, and the equator that tells a sphere from a lying tank's section
    svg += (f'  <g stroke="#000000" stroke-width="2">\n'
            f'    <line x1="{f(cx - 24)}" y1="{f(cy + 26)}" x2="{f(cx - 30)}" y2="86"/>\n'
            f'    <line x1="{f(cx + 24)}" y1="{f(cy + 26)}" x2="{f(cx + 30)}" y2="86"/>\n'
            '  </g>\n')
    svg += sketch_tank(outline, level, cy + r, cx + 18)
    svg += (f'  <ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(r - 1)}" ry="9" fill="none" stroke="#000000" '
            'stroke-width="1" stroke-dasharray="3 2"/>\n')
    svg += sketch_measure(cx - r + 3, cy, cx + r - 3, cy) + sketch_letter(cx, cy - 12, "D")
    return svg + "</svg>\n"


def battery_sketch():
    width, top, bottom = 24.0, 8.0, 82.0
    lefts = (6.0, 36.0, 66.0)
    outline = " ".join(
        f"M{f(x + 5)},{f(top)} L{f(x + width - 5)},{f(top)} Q{f(x + width)},{f(top)} {f(x + width)},{f(top + 5)} "
        f"L{f(x + width)},{f(bottom - 5)} Q{f(x + width)},{f(bottom)} {f(x + width - 5)},{f(bottom)} "
        f"L{f(x + 5)},{f(bottom)} Q{f(x)},{f(bottom)} {f(x)},{f(bottom - 5)} L{f(x)},{f(top + 5)} "
        f"Q{f(x)},{f(top)} {f(x + 5)},{f(top)} Z" for x in lefts)
    level = bottom - 0.45 * (bottom - top)
    svg = sketch_head("linked tanks on their maker's chart, one level, h from the bottom.", outline)
    svg += (f'  <rect x="{f(lefts[0] + 10)}" y="{f(bottom - 9)}" width="{f(lefts[2] - lefts[0])}" height="4" '
            'fill="#3f86e0" stroke="#000000" stroke-width="1"/>\n')
    svg += sketch_tank(outline, level, bottom, lefts[2] + width)
    return svg + "</svg>\n"


# --- formulas -------------------------------------------------------------
# Lines of text: each a list of (style, text) runs; styles: "" upright,
# "i" italic, "sup" raised, "sub" lowered, "small" a smaller note.

def run(style, text):
    text = text.replace("&", "&amp;").replace("<", "&lt;")
    if style == "i":
        return f'<tspan font-style="italic">{text}</tspan>'
    if style == "sup":
        return f'<tspan font-size="12" dy="-7">{text}</tspan><tspan dy="7">\u200b</tspan>'
    if style == "sub":
        return f'<tspan font-size="12" dy="5">{text}</tspan><tspan dy="-5">\u200b</tspan>'
    return text


def parse(line):
    """A line written as text with markers: *x* italic, ^2^ raised, _K_
    lowered."""
    runs, style, text = [], "", ""
    marks = {"*": "i", "^": "sup", "_": "sub"}
    for ch in line:
        if ch in marks:
            runs.append((style, text))
            text = ""
            style = "" if style == marks[ch] else marks[ch]
        else:
            text += ch
    runs.append((style, text))
    return "".join(run(s, t) for s, t in runs if t)


def formula(name, comment, lines, notes, width=520):
    line_height, note_height = 30, 21
    height = 16 + line_height * len(lines) + note_height * len(notes) + 6
    svg = ('<?xml version="1.0" encoding="UTF-8"?>\n'
           '<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n'
           f'<!-- Pegulon: formula of {comment}\n     Made by draw_shapes.py; edit that, not this file. -->\n'
           f'<svg xmlns="http://www.w3.org/2000/svg" xml:space="preserve" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}">\n'
           f'  <rect width="{width}" height="{height}" fill="#ffffff"/>\n')
    y = 10
    for line in lines:
        y += line_height
        svg += (f'  <text x="14" y="{y - 8}" font-family="DejaVu Serif" font-size="18" fill="#000000">'
                f'{parse(line)}</text>\n')
    y += 4
    for note in notes:
        y += note_height
        svg += (f'  <text x="14" y="{y - 6}" font-family="DejaVu Sans" font-size="13" fill="#000000">'
                f'{parse(note)}</text>\n')
    with open(os.path.join(HERE, f"formula_{name}.svg"), "w", encoding="utf-8") as out:
        out.write(svg + "</svg>\n")


SEGMENT = "*A*(*h*) = *r*^2^ · arccos((*r* − *h*) / *r*) − (*r* − *h*) · √(2*rh* − *h*^2^)"
LEGEND = "*r* = *D* / 2,  *h* Füllhöhe,  *t* Tiefe eines Bodens"
# Each formula is set in lines narrow enough for its window to fit half a
# 1280 pixel screen at scale 2.
TORI_NOTE = ["*R* = *F* · *D* Wölbradius,  *r*_K_ = *K* · *D* Krempenradius:",
             "Klöpper *F* = 1, *K* = 0,1;  Korbbogen *F* = 0,8, *K* = 0,154"]
RHO = ["*ρ*(*x*) = *r* − *r*_K_ + √(*r*_K_^2^ − *x*^2^) in der Krempe,",
       "*ρ*(*x*) = √(*R*^2^ − (*x* + *R* − *t*)^2^) in der Wölbung"]


def formulas():
    lying = "*V* = *A*(*h*) · (*L* − 2*t*) + 2 · *V*_B_(*h*)"
    formula("lying_torispherical", "a lying tank with torispherical ends (Klöpper, Korbbogen)",
            [lying, SEGMENT, "*V*_B_(*h*) = ∫ *A*_ρ(x)_(*h* − *r* + *ρ*(*x*)) d*x*,  *x* von 0 bis *t*"] + RHO,
            ["*A*_ρ_(*y*): Kreisabschnitt der Höhe *y* im Querschnitt mit Radius *ρ*,",
             "gerechnet wie *A*(*h*)"] + TORI_NOTE + [LEGEND + ",  *L* Länge über alles"])
    formula("lying_ellipsoidal", "a lying tank with 2:1 elliptical ends",
            [lying, SEGMENT, "2 · *V*_B_(*h*) = π · *t* · *h*^2^ · (3*r* − *h*) / (3*r*),   *t* = *D* / 4"],
            [LEGEND + ",  *L* Länge über alles"])
    formula("lying_hemispherical", "a lying tank with hemispherical ends",
            [lying, SEGMENT, "2 · *V*_B_(*h*) = π · *h*^2^ · (3*r* − *h*) / 3,   *t* = *r*"],
            [LEGEND + ",  *L* Länge über alles"])
    upright = ["*V* = *V*_B_(*h*) bis *h* = *t*,",
               "*V* = *V*_B_(*t*) + π*r*^2^ · (*h* − *t*) bis *h* = *H* − *t*,",
               "*V* = *V*_voll_ − *V*_B_(*H* − *h*) darüber"]
    legend_up = [LEGEND + ",", "*H* Höhe über alles,  *h* vom tiefsten Punkt innen"]
    formula("upright_flat", "an upright cylinder with flat ends",
            ["*V* = π · *r*^2^ · *h*"], ["*r* = *D* / 2,  *h* Füllhöhe vom Boden innen"], 460)
    formula("upright_torispherical", "an upright tank with torispherical ends",
            upright + ["*V*_B_(*y*) = ∫ π · *ρ*(*t* − *z*)^2^ d*z*,  *z* von 0 bis *y*"] + RHO,
            TORI_NOTE + legend_up)
    formula("upright_ellipsoidal", "an upright tank with 2:1 elliptical ends",
            upright + ["*V*_B_(*y*) = π · *r*^2^ · *y*^2^ · (3*t* − *y*) / (3*t*^2^),   *t* = *D* / 4"],
            legend_up)
    formula("upright_hemispherical", "an upright tank with hemispherical ends",
            upright + ["*V*_B_(*y*) = π · *y*^2^ · (3*r* − *y*) / 3,   *t* = *r*"],
            legend_up)
    formula("sphere", "a spherical tank",
            ["*V* = π · *h*^2^ · (3*R* − *h*) / 3"], ["*R* = *D* / 2,  *h* Füllhöhe vom tiefsten Punkt innen"], 460)
    formula("maker_chart", "a tank computed from its maker's chart",
            ["nach Herstellertabelle, linear zwischen den Zeilen:",
             "*V* = *N* · (*V*_i_ + (*h* − *h*_i_) · (*V*_i+1_ − *V*_i_) / (*h*_i+1_ − *h*_i_))"],
            ["*h*_i_ ≤ *h* ≤ *h*_i+1_: die Zeilen der Tabelle um *h*,  *N* Anzahl der verbundenen Tanks"], 528)


def contrast(svg, source):
    """The same drawing for "Hoher Kontrast": the measures, their labels and
    the wall black."""
    for colour in (ORANGE, RED, GREY, STEEL, "#8a8f94"):
        svg = svg.replace(colour, "#000000")
    svg = svg.replace("<!-- Pegulon: ", f"<!-- Pegulon, for high contrast ({source} in black): ", 1)
    if "Made by draw_shapes.py" not in svg:
        svg = svg.replace("<svg ", "<!-- Made by draw_shapes.py; edit that, not this file. -->\n<svg ", 1)
    return svg


def write_model(name, svg):
    """NAME.svg and its high-contrast twin NAME_contrast.svg."""
    for file, text in ((name, svg), (f"{name}_contrast", contrast(svg, f"{name}.svg"))):
        with open(os.path.join(HERE, f"{file}.svg"), "w", encoding="utf-8") as out:
            out.write(text)


def main():
    for name in ENDS:
        if name != "flach":
            write_model(f"model_lying_{name}", lying_model(name))
        write_model(f"model_upright_{name}", upright_model(name))
    write_model("model_sphere", sphere_model())
    write_model("model_battery", battery_model())
    for name in ENDS:
        write_model(f"sketch_upright_{name}", upright_sketch(name))
    write_model("sketch_sphere", sphere_sketch())
    write_model("sketch_battery", battery_sketch())
    # The model of the lying tank with flat ends is drawn by hand.
    with open(os.path.join(HERE, "tank_model.svg"), encoding="utf-8") as drawn:
        with open(os.path.join(HERE, "tank_model_contrast.svg"), "w", encoding="utf-8") as out:
            # D runs across the dark inside of the open face: white there.
            out.write(contrast(drawn.read(), "tank_model.svg").replace(
                'x2="92" y2="353" stroke="#000000"', 'x2="92" y2="353" stroke="#ffffff"'))
    formulas()


if __name__ == "__main__":
    main()
