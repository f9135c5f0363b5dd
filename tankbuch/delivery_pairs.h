// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tankbuch/calibration.h"
#include "tankbuch/log_listing.h"

#include <vector>

namespace pegulon {

// The deliveries that the log's readings pair (DeliveryChecks), read from
// the book: of the readings only the one before each delivery and the one
// at its time or after, two short reads a delivery however long the log.
// The checks' places are those among the readings read, in time order.
Fetched<std::vector<DeliveryCheck>> PairedDeliveries(Tankbuch& book, const ListingBasis& basis);

} // namespace pegulon
