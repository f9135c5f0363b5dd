// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/fifo_cost.h"

#include <algorithm>

namespace pegulon {

namespace {

// Prices consumption from a queue of lots that is filled at the back and emptied at the front.
// Until the first reading, deliveries only wait in earlier_; that reading turns as many of the
// newest ones as its content can hold into lots. From then on Delivery appends lots, while Reading
// either appends an unrecorded rise or passes the consumption to Take.
std::optional<double> Price(const DeliveryInput& delivery)
{
  if (!delivery.pricePer100Litres)
    return std::nullopt;
  return *delivery.pricePer100Litres / 100.0;
}

} // namespace

std::optional<double> FirstPricePerLitre(const std::vector<DeliveryEntry>& deliveries)
{
  for (const DeliveryEntry& entry : deliveries)
    if (const std::optional<double> price = Price(entry.delivery))
      return price;
  return std::nullopt;
}

void FifoStock::Delivery(const DeliveryInput& delivery)
{
  if (!started_)
    earlier_.push_back(delivery);
  else
    Add(delivery.litres, Price(delivery));
}

void FifoStock::Add(double litres, std::optional<double> price)
{
  if (litres > 0.0)
    lots_.push_back(Lot{.litres = litres, .pricePerLitre = price});
}

IntervalCost FifoStock::Reading(double content, std::optional<double> consumption, bool rose)
{
  const std::optional<double> before = contentBefore_;
  contentBefore_ = content;
  if (!started_) {
    // The content at the first reading: the last deliveries before it, the
    // rest of unknown price.
    started_ = true;
    double left = content;
    // Walks from the newest delivery back and pushes to the front, so the oldest oil ends up
    // first. A content of 1500 after deliveries of 2000 and then 1000 litres gives lots of 500 and
    // 1000.
    for (auto it = earlier_.rbegin(); it != earlier_.rend() && left > 0.0; ++it) {
      const double litres = std::min(left, it->litres);
      lots_.push_front(Lot{.litres = litres, .pricePerLitre = Price(*it)});
      left -= litres;
    }
    if (left > 0.0)
      lots_.push_front(Lot{.litres = left, .pricePerLitre = std::nullopt});
    earlier_ = {};
    return {};
  }
  if (rose) {
    // The oil that came unrecorded, of no known price.
    Add(content - before.value_or(content), std::nullopt);
    return {};
  }
  if (!consumption)
    return {};
  return Take(std::max(0.0, *consumption));
}

IntervalCost FifoStock::Take(double litres)
{
  IntervalCost taken{.cost = 0.0, .estimated = false};
  // The tolerance keeps a rounding remnant from touching the next lot. 300 litres from lots of 200
  // at 0,90 and 500 at 1,00 cost 180 + 100 = 280.
  while (litres > 1e-9) {
    // More went out than came in: oil of no known price.
    Lot lot = lots_.empty() ? Lot{.litres = litres, .pricePerLitre = std::nullopt} : lots_.front();
    const double part = std::min(litres, lot.litres);
    const std::optional<double> price = lot.pricePerLitre ? lot.pricePerLitre : fallback_;
    if (!price)
      return IntervalCost{.cost = std::nullopt, .estimated = false};
    taken.estimated = taken.estimated || !lot.pricePerLitre;
    *taken.cost += part * *price;
    litres -= part;
    // The condition itself takes the part out of the front lot.
    if (!lots_.empty() && (lots_.front().litres -= part) <= 1e-9)
      lots_.pop_front();
  }
  return taken;
}

} // namespace pegulon
