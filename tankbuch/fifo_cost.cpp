// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/fifo_cost.h"

#include <algorithm>
#include <deque>

namespace pegulon {

namespace {

struct Lot {
  double litres = 0.0;
  std::optional<double> pricePerLitre;
};

std::optional<double> Price(const DeliveryInput& delivery)
{
  if (!delivery.pricePer100Litres)
    return std::nullopt;
  return *delivery.pricePer100Litres / 100.0;
}

// The oil in the tank, oldest first.
class Stock {
public:
  explicit Stock(std::optional<double> fallback) : fallback_(fallback) {}
  void Add(double litres, std::optional<double> price)
  {
    if (litres > 0.0)
      lots_.push_back(Lot{.litres = litres, .pricePerLitre = price});
  }
  // The content at the first reading: the last deliveries before it, the
  // rest of unknown price.
  void Start(double content, const std::vector<DeliveryEntry>& before)
  {
    double left = content;
    for (auto it = before.rbegin(); it != before.rend() && left > 0.0; ++it) {
      const double litres = std::min(left, it->delivery.litres);
      lots_.push_front(Lot{.litres = litres, .pricePerLitre = Price(it->delivery)});
      left -= litres;
    }
    if (left > 0.0)
      lots_.push_front(Lot{.litres = left, .pricePerLitre = std::nullopt});
  }
  IntervalCost Take(double litres)
  {
    IntervalCost taken{.cost = 0.0, .estimated = false};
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
      if (!lots_.empty() && (lots_.front().litres -= part) <= 1e-9)
        lots_.pop_front();
    }
    return taken;
  }

private:
  std::deque<Lot> lots_;
  std::optional<double> fallback_;
};

} // namespace

std::vector<IntervalCost> FifoCosts(const TankLog& log, const std::vector<std::optional<double>>& contents,
                                    const std::vector<std::optional<double>>& consumptions,
                                    const std::vector<bool>& rises)
{
  std::optional<double> firstPrice;
  for (const DeliveryEntry& entry : log.deliveries)
    if ((firstPrice = Price(entry.delivery)))
      break;
  std::vector<IntervalCost> costs(contents.size());
  Stock stock(firstPrice);
  std::optional<std::size_t> before;
  std::size_t delivery = 0;
  for (std::size_t i = 0; i < contents.size() && i < log.readings.size(); ++i) {
    const std::int64_t time = log.readings[i].reading.timeUtc;
    if (!contents[i])
      continue;
    if (!before) {
      std::vector<DeliveryEntry> earlier;
      for (; delivery < log.deliveries.size() && log.deliveries[delivery].delivery.timeUtc <= time; ++delivery)
        earlier.push_back(log.deliveries[delivery]);
      stock.Start(*contents[i], earlier);
      before = i;
      continue;
    }
    for (; delivery < log.deliveries.size() && log.deliveries[delivery].delivery.timeUtc <= time; ++delivery)
      stock.Add(log.deliveries[delivery].delivery.litres, Price(log.deliveries[delivery].delivery));
    const std::size_t previous = *before;
    before = i;
    if (i < rises.size() && rises[i]) {
      // The oil that came unrecorded, of no known price.
      stock.Add(*contents[i] - *contents[previous], std::nullopt);
      continue;
    }
    if (i < consumptions.size() && consumptions[i])
      costs[i] = stock.Take(std::max(0.0, *consumptions[i]));
  }
  return costs;
}

} // namespace pegulon
