// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/tankbuch_entries.h"

#include <deque>
#include <optional>
#include <vector>

// What the oil used between readings cost, first in, first out from the
// deliveries: the one rule for the consumption lines, the heating seasons,
// the window and the JSON. Oil of no known price (the content at the first
// reading, a delivery without a price, one left out of the book) takes the
// price of the first delivery that has one, and its cost is marked as
// estimated. Without any price there is no cost.

namespace pegulon {

struct IntervalCost {
  std::optional<double> cost; // EUR of the reading's consumption; nothing without any price
  bool estimated = false;     // a part of it had no price of its own
};

// The price per litre of the first delivery that has one: what oil of no
// known price is estimated at.
std::optional<double> FirstPricePerLitre(const std::vector<DeliveryEntry>& deliveries);

// The oil in the tank, oldest first, priced as it is taken. Deliveries and
// readings come in time order, a delivery at the time of a reading before it,
// so that a listing can price a million readings holding none of them.
class FifoStock {
public:
  explicit FifoStock(std::optional<double> fallbackPerLitre) : fallback_(fallbackPerLitre) {}
  void Delivery(const DeliveryInput& delivery);
  // A reading with a content: the first one starts the stock; a rise with no
  // delivery (rose) adds the oil that came unrecorded, of no known price;
  // otherwise its consumption since the reading before is taken and priced.
  IntervalCost Reading(double content, std::optional<double> consumption, bool rose);

private:
  struct Lot {
    double litres = 0.0;
    std::optional<double> pricePerLitre;
  };
  void Add(double litres, std::optional<double> price);
  IntervalCost Take(double litres);

  std::optional<double> fallback_;
  bool started_ = false;
  std::vector<DeliveryInput> earlier_; // before the first reading
  std::deque<Lot> lots_;
  std::optional<double> contentBefore_;
};

} // namespace pegulon
