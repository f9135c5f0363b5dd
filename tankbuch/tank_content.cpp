// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/tank_content.h"

#include "chart/maker_chart.h"
#include "tankbuch/report_numbers.h"
#include "text/outside_text.h"

namespace pegulon {

// Chooses what turns a tank's height into litres and describes the tank by the same choice: a
// maker's chart takes precedence over the measures. LogContents builds the sources for a whole log
// once, and Of then picks one per reading by its chart id.
chart::ContentSource ContentOf(const TankShape& shape, const std::optional<StoredChart>& chart)
{
  if (chart)
    return chart::MakerSource(chart->chart, chart->count);
  return chart::GeometrySource(shape);
}

chart::ContentSource ContentOf(const TankRecord& tank) { return ContentOf(tank.shape, tank.chart); }

// Id 0 stands for no chart, both here and in a reading whose chart_id is NULL. missing_ answers
// every height with a default ContentResult, so Of can return a reference in every case.
LogContents::LogContents(const TankLog& log)
    : currentChart_(log.tank.chart ? log.tank.chart->id : 0),
      current_(ContentOf(log.tank)), missing_{.firstHeight = 0.0,
                                              .fullHeight = 0.0,
                                              .content = [](double) { return ContentResult{}; },
                                              .fullLitres = std::nullopt}
{
  for (const StoredChart& version : log.olderCharts)
    older_.emplace_back(version.id, chart::MakerSource(version.chart, version.count));
}

// The reference points into this object and must not outlive it. With the tank on chart 7, a
// reading naming 5 gets version 5 if older_ holds it and missing_ if not; one naming 0 gets
// current_.
const chart::ContentSource& LogContents::Of(const ReadingEntry& entry) const
{
  if (entry.chartId == currentChart_)
    return current_;
  for (const auto& [id, source] : older_)
    if (id == entry.chartId)
      return source;
  // The measures are kept in no versions: a reading entered with them
  // follows the tank as it is now.
  return entry.chartId == 0 ? current_ : missing_;
}

std::string TankMeasuresText(const TankShape& shape, const std::optional<StoredChart>& chart, bool decimalPoint)
{
  std::string text;
  if (chart) {
    text = "Tabelle " + QuotedText(chart->source) + " (" + std::to_string(chart->chart.rows.size()) + " Zeilen)";
  } else {
    const std::string D = "D = " + FullText(shape.diameter, decimalPoint) + " m";
    switch (shape.form) {
    case TankForm::Lying:
      text = D + ", L = " + FullText(shape.length, decimalPoint) + " m, " + EndsTitle(shape.ends);
      break;
    case TankForm::Upright:
      text = "stehend, " + D + ", H = " + FullText(shape.length, decimalPoint) + " m, " + EndsTitle(shape.ends);
      break;
    case TankForm::Sphere:
      text = "Kugel, " + D;
      break;
    }
  }
  // The chart carries its own count, the one ContentOf passes to MakerSource, so the text must
  // take it from there too. A single tank adds nothing.
  const int count = chart ? chart->count : shape.count;
  if (count > 1)
    text += ", " + std::to_string(count) + " verbundene Tanks";
  return text;
}

} // namespace pegulon
