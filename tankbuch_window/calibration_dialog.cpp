// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/calibration_dialog.h"

#include "surface/program_look.h"
#include "tankbuch/calibration_report.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/tank_content.h"
#include "tankbuch/tankbuch.h"
#include "tankbuch/time_text.h"
#include "tankbuch_window/form_controls.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPainter>
#include <QPainterPath>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace pegulon {

namespace {

// The litres over the height before (grey) and after the fit (blue), with
// the deliveries' measured rises as marks on the fitted line's heights.
class CalibrationPlot : public QWidget {
public:
  CalibrationPlot(QWidget* parent, chart::ContentSource before, chart::ContentSource after)
      : QWidget(parent), before_(std::move(before)), after_(std::move(after))
  {
    // Both curves are redrawn from the two sources on each paint event, so a change of size or
    // palette needs no extra handling.
    setObjectName(QStringLiteral("img_Kalibrierung"));
    setAccessibleName(QStringLiteral("Peiltabelle vorher und nachher"));
    setMinimumSize(260, 140);
  }

protected:
  void paintEvent(QPaintEvent*) override
  {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    // Both curves share one scale, the larger height and the larger volume of the two, or they
    // could not be compared. With 3000 l before and 3300 l after, the 3000 l point lies at about
    // 91 % of the area's height.
    const double top = std::max(before_.fullHeight, after_.fullHeight);
    const double most = std::max(before_.fullLitres.value_or(0.0), after_.fullLitres.value_or(0.0));
    // These are the divisors of the curve points. Written as negated comparisons, the tests also
    // stop on NaN. A missing fullLitres counts as 0, so with both missing only the background is
    // painted.
    if (!(top > 0.0) || !(most > 0.0))
      return;
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    const auto curve = [&](const chart::ContentSource& source) {
      QPainterPath path;
      for (int i = 0; i <= 100; ++i) {
        // Runs from firstHeight to fullHeight in 100 equal steps, so each source is asked only
        // within its own range and a curve need not start at the left edge.
        const double h = source.firstHeight + (source.fullHeight - source.firstHeight) * i / 100.0;
        // Widget coordinates grow downwards, so the litres are subtracted from the bottom.
        const QPointF point(area.left() + area.width() * h / top,
                            area.bottom() - area.height() * source.content(h).litres / most);
        // The first point must be a moveTo; a QPainterPath that starts with lineTo draws a line
        // from the origin.
        i == 0 ? path.moveTo(point) : path.lineTo(point);
      }
      return path;
    };
    painter.setPen(QPen(palette().color(QPalette::Mid), 2));
    painter.drawPath(curve(before_));
    // Drawn last, so blue covers grey wherever the fit changes nothing.
    painter.setPen(QPen(QColor(0, 90, 200), 2));
    painter.drawPath(curve(after_));
  }

private:
  chart::ContentSource before_;
  chart::ContentSource after_;
};

// The item has no owner until setItem hands it to the table, so each result must be placed in a
// cell.
QTableWidgetItem* Cell(const std::string& text)
{
  auto* item = new QTableWidgetItem(QString::fromStdString(text));
  // Leaving out Qt::ItemIsEditable keeps the figures from being typed over, while they can still
  // be selected.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

} // namespace

// Builds the whole view from the finished calibration, whether or not it offers a fit. Nothing is
// stored in the Tankbuch here; the outcome is only the dialog's accepted or rejected result, on
// which the caller has to act.
CalibrationDialog::CalibrationDialog(QWidget* parent, const TankLog& log, const Calibration& calibration)
    : QDialog(parent)
{
  setObjectName(QStringLiteral("CalibrationDialog"));
  UseWindowFont(*this);
  setWindowTitle(QStringLiteral("Aus Lieferungen kalibrieren"));
  table_ = new QTableWidget(static_cast<int>(calibration.checks.size()), 5, this);
  table_->setObjectName(QStringLiteral("tbl_Lieferungen"));
  table_->setAccessibleName(QStringLiteral("Lieferungen als Messung des Tanks"));
  table_->setHorizontalHeaderLabels({QStringLiteral("Lieferung"), QStringLiteral("Geliefert (l)"),
                                     QStringLiteral("Gemessen (l)"), QStringLiteral("Differenz (l)"),
                                     QStringLiteral("Differenz (%)")});
  table_->verticalHeader()->hide();
  table_->horizontalHeader()->setStretchLastSection(true);
  for (int row = 0; row < table_->rowCount(); ++row) {
    const DeliveryCheck& check = calibration.checks[static_cast<std::size_t>(row)];
    table_->setItem(row, 0, Cell(LocalDateTimeText(check.time)));
    table_->setItem(row, 1, Cell(GroupedText(check.delivered)));
    table_->setItem(row, 2, Cell(GroupedText(check.measured)));
    // Positive where the tank's measurement shows more than was delivered: 2100 l measured for
    // 2000 l delivered gives 100.
    table_->setItem(row, 3, Cell(GroupedText(check.measured - check.delivered)));
    table_->setItem(row, 4, Cell(RoundedText(check.DeviationPercent(), 1)));
  }
  table_->resizeColumnsToContents();

  auto* meaning = new QLabel(this);
  meaning->setObjectName(QStringLiteral("lbl_Bedeutung"));
  meaning->setWordWrap(true);
  std::string said = CalibrationMeaning(calibration);
  // The mean deviation is put in front only when there are deliveries to take it from; without
  // them the meaning stands alone.
  if (!calibration.checks.empty())
    said = "Abweichung (quadratisches Mittel): " + RoundedText(calibration.rmsBeforePercent, 1) + " %. " + said;
  meaning->setText(QString::fromStdString(said));
  meaning->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // A QLabel takes no focus by default; with it the text can be reached by Tab and selected from
  // the keyboard. The label for the fit below gets the same treatment.
  meaning->setFocusPolicy(Qt::StrongFocus);

  // Decides both the text about the fit and whether the apply button can be pressed, so the two
  // cannot disagree.
  const bool offered = calibration.kind == CalibrationKind::Offered;
  auto* fitted = new QLabel(this);
  fitted->setObjectName(QStringLiteral("lbl_Anpassung"));
  fitted->setWordWrap(true);
  // Only an offered fit shows the deviations after fitting and in the cross-check; otherwise the
  // calibration's reason is shown in their place.
  fitted->setText(QString::fromStdString(offered ? "Angepasst: " + FittedText(calibration) + "; Abweichung damit " +
                                                       RoundedText(calibration.rmsAfterPercent, 1) +
                                                       " %, in der Kreuzprobe " +
                                                       RoundedText(calibration.rmsLeaveOneOutPercent, 1) + " %."
                                                 : "Keine Anpassung: " + calibration.reason));
  fitted->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  fitted->setFocusPolicy(Qt::StrongFocus);

  // The grey curve comes from the tank as the log describes it, the blue one from the
  // calibration's shape and chart.
  auto* plot = new CalibrationPlot(this, ContentOf(log.tank), ContentOf(calibration.shape, calibration.chart));
  // Has to follow fitted->setText, because it takes over that text as the description of the
  // drawing for screen readers.
  plot->setAccessibleDescription(fitted->text());

  QPushButton* apply = MakeButton(QStringLiteral("cmd_Uebernehmen"), QStringLiteral("Ü&bernehmen"), this);
  apply->setAccessibleDescription(QStringLiteral("Speichert die angepasste Beschreibung als die des Tanks; mit "
                                                 "Strg+Z im Tankbuch zurückzunehmen."));
  // Without an offered fit this button cannot accept the dialog.
  apply->setEnabled(offered);
  QPushButton* close = MakeButton(QStringLiteral("cmd_Schliessen"), QStringLiteral("Schließen"), this);
  connect(apply, &QPushButton::clicked, this, &QDialog::accept);
  connect(close, &QPushButton::clicked, this, &QDialog::reject);
  // Created without a parent; addLayout below hands it to the column, which then owns it.
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(apply);
  buttons->addWidget(close);

  // Passing the dialog installs this as its layout. The stretch factors 2 and 1 give the table
  // twice the plot's share of spare height, while the labels and buttons get none.
  auto* column = new QVBoxLayout(this);
  column->addWidget(table_, 2);
  column->addWidget(meaning);
  column->addWidget(plot, 1);
  column->addWidget(fitted);
  column->addLayout(buttons);
}

// Keeps the tank record from before the change next to the new shape and chart, so that redo can
// apply the calibration again and undo knows which tank to take it back from.
CalibrationCommand::CalibrationCommand(Tankbuch& book, TankRecord before, const Calibration& calibration,
                                       Reporter report)
    : QUndoCommand(QStringLiteral("Kalibrierung übernehmen")), book_(book), before_(std::move(before)),
      shape_(calibration.shape), chart_(calibration.chart), report_(std::move(report))
{
}

// Passes only the tank's id; what to restore is left to the Tankbuch. A failure reaches the user
// through report_, but the undo stack is not told and still counts the step as undone.
void CalibrationCommand::undo()
{
  const Saved saved = book_.TakeBackCalibration(before_.id);
  if (!saved.saved)
    report_(QString::fromStdString(saved.error));
}

void CalibrationCommand::redo()
{
  // When stored_ is set, this call only clears it and writes nothing; the next redo applies the
  // calibration. QUndoStack::push() calls redo() at once, so a flag set before the push swallows
  // exactly that first call.
  if (std::exchange(stored_, false))
    return;
  // Takes the present time on each call, so a repeated redo passes its own time and not that of
  // the first.
  const Saved saved = book_.ApplyCalibration(before_, shape_, chart_, NowUtc());
  if (!saved.saved)
    report_(QString::fromStdString(saved.error));
}

} // namespace pegulon
