// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/plot_page.h"

#include "settings/window_geometry.h"
#include "tankbuch_window/content_plot.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace pegulon {

// Sets a combo box above the plot and keeps the two in step: the remembered span is restored and
// applied once, then each change is applied and stored.
PlotPage::PlotPage(ContentPlot* plot, const QString& windowKey, QWidget* parent) : QWidget(parent)
{
  span_ = new QComboBox(this);
  span_->setObjectName(QStringLiteral("cmb_Zeitraum"));
  span_->addItem(QStringLiteral("das letzte Jahr"), int(PlotSpan::LastYear));
  span_->addItem(QStringLiteral("diese Heizperiode"), int(PlotSpan::Season));
  span_->addItem(QStringLiteral("alles mit Prognose"), int(PlotSpan::Everything));
  auto* caption = new QLabel(QStringLiteral("Zeitra&um:"), this);
  caption->setBuddy(span_);
  const QString key = windowKey + QStringLiteral(".Zeitraum");
  const QList<int> stored = StoredSplit(key);
  // A stored 1 selects the season; an empty or longer list, or a number no item carries, gives -1
  // and falls back to Everything.
  const int chosen = stored.size() == 1 ? span_->findData(stored.front()) : -1;
  span_->setCurrentIndex(chosen >= 0 ? chosen : span_->findData(int(PlotSpan::Everything)));
  plot->SetSpan(static_cast<PlotSpan>(span_->currentData().toInt()));
  // Connected only after the choice is restored, so that restoring stores nothing back.
  connect(span_, &QComboBox::currentIndexChanged, this, [this, plot, key] {
    const int span = span_->currentData().toInt();
    plot->SetSpan(static_cast<PlotSpan>(span));
    StoreSplit(key, {span});
  });

  auto* row = new QHBoxLayout;
  row->addWidget(caption);
  row->addWidget(span_);
  row->addStretch();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(4, 4, 4, 0);
  column->setSpacing(2);
  column->addLayout(row);
  // The layout makes the plot a child of this page, which then deletes it; stretch 1 gives it the
  // spare height.
  column->addWidget(plot, 1);
}

} // namespace pegulon
