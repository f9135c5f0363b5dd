// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "chart/content_source.h"
#include "chart/maker_chart.h"
#include "cli/arguments.h"

#include <optional>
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
  // The same into reply, whose texts keep their room from one line of a
  // batch to the next.
  void Answer(std::span<const std::string_view> values, Reply& reply) const;

  // A line that is no reading at all: not answered, with the message as
  // JSON's error object where JSON is asked for.
  Reply Refused(std::string message) const;

  // A --versatz or --anzahl that is no number, found before any reading.
  const std::string& SetupError() const { return setupError_; }

  // How many values a reading has.
  std::size_t ValueCount() const { return 1 + TankValueCount(request_); }

private:
  struct Tank;
  // The geometry of the last tank read: a batch's lines mostly repeat D and L.
  struct LastGeometry {
    TankShape shape;
    chart::ContentSource source;
  };
  void Content(double reading, const Tank& tank, std::string_view typed, Reply& reply) const;
  void Height(double litres, const Tank& tank, std::string_view typed, Reply& reply) const;
  void Refuse(Reply& reply, std::string message) const { reply = Refused(std::move(message)); }
  const chart::ContentSource& Geometry(const TankShape& shape) const;
  const char* ReadingName() const; // what H is: the fill height, or the gap from the top

  const Request& request_;
  const chart::MakerChart* maker_;
  std::optional<chart::ContentSource> makerSource_;
  double offset_ = 0.0;
  int count_ = 1;
  std::string setupError_;
  mutable std::optional<LastGeometry> lastGeometry_;
};

} // namespace pegulon::cli
