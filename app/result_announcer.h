// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace pegulon {

class Announcement;

// Tells a screen reader the result while the keyboard focus stays on
// "Inhalt berechnen": first the litres, and when the sweep has ended the
// litres with the fill the gauge shows.
class ResultAnnouncer {
public:
  explicit ResultAnnouncer(QWidget& form1);

  // A new calculation begins: the last result no longer holds. Silent.
  void Clear();
  // The litres are shown: "7334,24516613695 Liter".
  void Litres(const QString& litres);
  // The sweep has ended with the gauge showing fill, such as "37,3 % voll":
  // "7334,24516613695 Liter, 37,3 % voll".
  void SweepEnded(const QString& fill);

private:
  Announcement* announcement_;
  QString litres_; // empty while no result awaits its fill
};

} // namespace pegulon
