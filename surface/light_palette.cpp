// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/light_palette.h"

#include <iterator>

namespace pegulon {

namespace {

// Builds two complete palettes from tables that give each role one colour for enabled and one for
// disabled controls. SetAll spreads a table row over Qt's three colour groups. The high contrast
// palette starts as a copy of the light one and replaces the roles that need stronger contrast, so
// a change to the light table reaches it wherever it has no row of its own.
struct RoleColours {
  QPalette::ColorRole role;
  QColor normal;   // active and inactive windows
  QColor disabled; // disabled controls
};

// Active and inactive get the same colour, so a window does not change its look when it loses the
// focus.
void SetAll(QPalette& palette, const RoleColours& colours)
{
  palette.setColor(QPalette::Active, colours.role, colours.normal);
  palette.setColor(QPalette::Inactive, colours.role, colours.normal);
  palette.setColor(QPalette::Disabled, colours.role, colours.disabled);
}

} // namespace

QPalette LightPalette()
{
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  const QColor face(239, 239, 239);
  const QColor greyedText(190, 190, 190);
  // Disabled fields take the window's face colour as their base, so they blend into the
  // background. The placeholder colours are black with partial opacity: 128 of 255 over white
  // comes out as grey 127.
  const RoleColours roles[] = {
      {QPalette::Window, face, face},
      {QPalette::WindowText, black, greyedText},
      {QPalette::Base, white, face},
      {QPalette::AlternateBase, QColor(247, 247, 247), QColor(247, 247, 247)},
      {QPalette::Text, black, greyedText},
      {QPalette::PlaceholderText, QColor(0, 0, 0, 128), QColor(0, 0, 0, 64)},
      {QPalette::Button, face, face},
      {QPalette::ButtonText, black, greyedText},
      {QPalette::BrightText, white, white},
      {QPalette::Light, white, white},
      {QPalette::Midlight, QColor(202, 202, 202), QColor(202, 202, 202)},
      {QPalette::Mid, QColor(184, 184, 184), QColor(184, 184, 184)},
      {QPalette::Dark, QColor(159, 159, 159), QColor(190, 190, 190)},
      {QPalette::Shadow, QColor(118, 118, 118), QColor(177, 177, 177)},
      {QPalette::Highlight, QColor(48, 140, 198), QColor(145, 145, 145)},
      {QPalette::HighlightedText, white, white},
      {QPalette::Link, QColor(0, 0, 255), QColor(48, 140, 198)},
      {QPalette::LinkVisited, QColor(255, 0, 255), QColor(255, 0, 255)},
      {QPalette::ToolTipBase, QColor(255, 255, 220), QColor(255, 255, 220)},
      {QPalette::ToolTipText, black, black},
  };
  // A Qt version with a further role stops the build here, instead of leaving that role to the
  // desktop's colours.
  static_assert(std::size(roles) == QPalette::NColorRoles - 1, "every colour role but NoRole");
  QPalette palette;
  for (const RoleColours& colours : roles)
    SetAll(palette, colours);
  return palette;
}

QPalette HighContrastPalette()
{
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  const QColor greyedText(80, 80, 80); // 7.6:1 on white
  const QColor selection(0, 0, 140);
  // Roles without a row below, such as Light and BrightText, keep their white from here.
  QPalette palette = LightPalette();
  // Midlight, Mid, Dark and Shadow are the shades styles draw edges with; in black they become
  // plain frames. The placeholder is opaque here, as a half-transparent black would pale against
  // white.
  for (const RoleColours& colours : {
           RoleColours{QPalette::Window, white, white},
           RoleColours{QPalette::WindowText, black, greyedText},
           RoleColours{QPalette::Base, white, white},
           RoleColours{QPalette::AlternateBase, QColor(235, 235, 235), QColor(235, 235, 235)},
           RoleColours{QPalette::Text, black, greyedText},
           RoleColours{QPalette::PlaceholderText, greyedText, greyedText},
           RoleColours{QPalette::Button, white, white},
           RoleColours{QPalette::ButtonText, black, greyedText},
           RoleColours{QPalette::Midlight, black, greyedText},
           RoleColours{QPalette::Mid, black, greyedText},
           RoleColours{QPalette::Dark, black, greyedText},
           RoleColours{QPalette::Shadow, black, greyedText},
           RoleColours{QPalette::Highlight, selection, greyedText},
           RoleColours{QPalette::HighlightedText, white, white},
           RoleColours{QPalette::Link, selection, selection},
           RoleColours{QPalette::LinkVisited, QColor(90, 0, 90), QColor(90, 0, 90)},
           RoleColours{QPalette::ToolTipBase, white, white},
           RoleColours{QPalette::ToolTipText, black, black},
       })
    SetAll(palette, colours);
  return palette;
}

} // namespace pegulon
