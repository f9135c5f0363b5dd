// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/maker_chart.h"
#include "cli/arguments.h"

#include <span>
#include <string>
#include <string_view>

// One reading answered: the litres at a fill height (--liter) or the fill
// height for some litres (--hoehe), from the values as typed. The same for
// one call and for every line of a batch.

namespace pegulon::cli {

struct Reply {
  bool answered = false;
  std::string line;  // the output line without its newline: text or JSON; JSON's error object too
  std::string error; // German, where not answered
};

class ReadingAnswerer {
public:
  // maker: the maker's chart of --tabelle, or nothing for the geometry.
  ReadingAnswerer(const Request& request, const chart::MakerChart* maker);

  // The values H D L, LITER D L, without L for a sphere, or H resp. LITER
  // alone with a maker's chart.
  Reply Answer(std::span<const std::string_view> values) const;

  // A line that is no reading at all: not answered, with the message as
  // JSON's error object where JSON is asked for.
  Reply Refused(std::string message) const;

  // A --versatz or --anzahl that is no number, found before any reading.
  const std::string& SetupError() const { return setupError_; }

  // How many values a reading has.
  std::size_t ValueCount() const { return 1 + TankValueCount(request_); }

private:
  struct Tank;
  Reply Content(double reading, const Tank& tank, std::string_view typed) const;
  Reply Height(double litres, const Tank& tank, std::string_view typed) const;
  const char* ReadingName() const; // what H is: the fill height, or the gap from the top

  const Request& request_;
  const chart::MakerChart* maker_;
  std::optional<chart::ContentSource> makerSource_;
  double offset_ = 0.0;
  int count_ = 1;
  std::string setupError_;
};

} // namespace pegulon::cli
