// SPDX-License-Identifier: GPL-3.0-or-later
#include "surface/light_palette.h"

#include <iterator>

namespace pegulon {

namespace {

struct RoleColours {
  QPalette::ColorRole role;
  QColor normal;   // active and inactive windows
  QColor disabled; // disabled controls
};

} // namespace

QPalette LightPalette()
{
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  const QColor face(239, 239, 239);
  const QColor greyedText(190, 190, 190);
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
  static_assert(std::size(roles) == QPalette::NColorRoles - 1, "every colour role but NoRole");
  QPalette palette;
  for (const RoleColours& colours : roles) {
    palette.setColor(QPalette::Active, colours.role, colours.normal);
    palette.setColor(QPalette::Inactive, colours.role, colours.normal);
    palette.setColor(QPalette::Disabled, colours.role, colours.disabled);
  }
  return palette;
}

} // namespace pegulon
