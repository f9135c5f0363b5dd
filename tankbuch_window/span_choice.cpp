// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/span_choice.h"

#include "settings/window_geometry.h"
#include "tankbuch_window/content_plot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace pegulon {

// Steers a plot it neither lays out nor owns: the combo box starts from the stored span, applies
// it, then passes on and stores each change.
SpanChoice::SpanChoice(ContentPlot* plot, const QString& windowKey, QWidget* parent) : QWidget(parent)
{
  span_ = new QComboBox(this);
  span_->setObjectName(QStringLiteral("cmb_Zeitraum"));
  // The item's number is what gets stored, so reordering PlotSpan would change what a remembered
  // choice means.
  span_->addItem(QStringLiteral("das letzte Jahr"), int(PlotSpan::LastYear));
  span_->addItem(QStringLiteral("diese Heizperiode"), int(PlotSpan::Season));
  span_->addItem(QStringLiteral("alles mit Prognose"), int(PlotSpan::Everything));
  auto* caption = new QLabel(QStringLiteral("Zeitra&um:"), this);
  caption->setBuddy(span_);
  const QString key = windowKey + QStringLiteral(".Zeitraum");
  const QList<int> stored = StoredSplit(key);
  const int chosen = stored.size() == 1 ? span_->findData(stored.front()) : -1;
  span_->setCurrentIndex(chosen >= 0 ? chosen : span_->findData(int(PlotSpan::Everything)));
  // Needed even for the default: no signal is connected yet to tell the plot.
  plot->SetSpan(static_cast<PlotSpan>(span_->currentData().toInt()));
  // The plot is held as a bare pointer, so it must live as long as the choice can change.
  connect(span_, &QComboBox::currentIndexChanged, this, [this, plot, key] {
    const int span = span_->currentData().toInt();
    plot->SetSpan(static_cast<PlotSpan>(span));
    StoreSplit(key, {span});
  });

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 0, 0, 2);
  row->addWidget(caption);
  row->addWidget(span_);
}

} // namespace pegulon
