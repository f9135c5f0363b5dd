// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/now_panel.h"

#include "tankbuch/order_reminder.h"
#include "tankbuch/report_numbers.h"
#include "tankbuch/time_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pegulon {

namespace {

// Whole percent, one decimal below 10, as the forecast's texts write it.
std::string PercentText(double percent) { return percent < 9.95 ? PerDayText(percent) : RoundedText(percent, 0); }

std::string LitresText(double litres) { return GroupedText(litres) + " l"; }

// The percentage is empty when the tank's full content is not known, while the litres are there
// whenever a Today exists.
struct Today {
  double litres = 0.0;
  std::optional<double> percent;
};

// The model's content now; where it fits no use yet, the newest known one.
std::optional<Today> TodaysContent(const LoadedLog& loaded, std::int64_t now)
{
  // The model is asked first, and its latest known content steps in as it stands, without any use
  // deducted since. With neither, there is no Today at all.
  std::optional<double> litres = loaded.derived.model.LitresAt(now);
  if (!litres)
    if (const std::optional<KnownContent> latest = loaded.derived.model.Latest())
      litres = latest->litres;
  if (!litres)
    return std::nullopt;
  Today today{.litres = *litres, .percent = std::nullopt};
  // The test for more than 0 guards the division. Just the percentage is clamped: 5200 l in a tank
  // of 5000 l gives 100 %, while the litres stay 5200.
  if (const std::optional<double> full = loaded.derived.fullLitres; full && *full > 0.0)
    today.percent = std::clamp(*litres / *full * 100.0, 0.0, 100.0);
  return today;
}

// The newest reading with a content.
const ReadingEntry* LastReading(const LoadedLog& loaded, const DerivedReading*& derived)
{
  // Counts down from the newest; the decrement in the condition lets the unsigned index stop at 0.
  // Both lists are read with the same index, so they must run parallel. derived is set just when a
  // reading is found.
  for (std::size_t i = loaded.log.readings.size(); i-- > 0;)
    if (loaded.derived.readings[i].litres) {
      derived = &loaded.derived.readings[i];
      return &loaded.log.readings[i];
    }
  return nullptr;
}

} // namespace

QString NowHeadline(const LoadedLog& loaded, std::int64_t now)
{
  const std::optional<Today> today = TodaysContent(loaded, now);
  if (!today)
    return QStringLiteral("Jetzt: noch keine Peilung mit einem Inhalt");
  std::string text = "Jetzt etwa " + LitresText(today->litres);
  if (today->percent)
    text += " (" + PercentText(*today->percent) + " %)";
  const Forecast& forecast = loaded.derived.forecast;
  // Other kinds, such as a forecast beyond ten years, add nothing here, and the headline ends
  // after the content.
  if (forecast.kind == ForecastKind::Reaches) {
    text += forecast.daysLeft == 1 ? " · noch 1 Tag" : " · noch " + std::to_string(forecast.daysLeft) + " Tage";
    // The forecast's 80 % range in the same calendar days, where it is one.
    const int earliest = std::max(0, CalendarDaysBetween(now, forecast.earliestTime));
    const int latest = CalendarDaysBetween(now, forecast.latestTime);
    // Tested first, because the latest day is not written out in this case. Otherwise the range
    // appears if either end differs from daysLeft: 95 days with 80 and 110 gives "noch 95 Tage,
    // zwischen 80 und 110", but 95 with 95 and 95 gives no range.
    if (forecast.latestBeyondTenYears)
      text += ", zwischen " + std::to_string(earliest) + " Tagen und mehr als zehn Jahren";
    else if (earliest != forecast.daysLeft || latest != forecast.daysLeft)
      text += ", zwischen " + std::to_string(earliest) + " und " + std::to_string(latest);
  } else if (forecast.kind == ForecastKind::ReserveReached)
    text += " · die Reserve ist erreicht";
  return QString::fromStdString(text);
}

QString NowBasis(const LoadedLog& loaded)
{
  const DerivedReading* derived = nullptr;
  const ReadingEntry* last = LastReading(loaded, derived);
  if (!last)
    return {};
  // substr(11) skips the ten characters of the date and the space, so "02.01.2027 08:00" leaves
  // "08:00"; the date is already there in its long form. The litres can be read without a test, as
  // LastReading returns just readings that have them.
  std::string text = "Letzte Peilung " + LocalLongDateText(last->reading.timeUtc) + ", " +
                     LocalDateTimeText(last->reading.timeUtc).substr(11) + ": " + LitresText(*derived->litres);
  if (derived->percent)
    text += " (" + PercentText(*derived->percent) + " %)";
  const Forecast& forecast = loaded.derived.forecast;
  const UseModel& model = forecast.model;
  // The use per day is written for the kinds listed here; with another kind the text goes straight
  // on to the sort of use.
  if (forecast.kind == ForecastKind::Reaches || forecast.kind == ForecastKind::ReserveReached ||
      forecast.kind == ForecastKind::BeyondTenYears)
    text += " · " + PerDayText(forecast.litresPerDay) + " l am Tag";
  // Even use has no hot-water share to name. Otherwise the share in the model comes first, and one
  // fitted from the readings follows in brackets where it exists, so the two can be compared.
  if (model.use == TankUse::Even) {
    text += " · gleichmäßiger Verbrauch";
  } else {
    text += " · Warmwasser " + PercentText(model.hotWaterPercent) + " %";
    if (model.fittedHotWaterPercent)
      text += " (aus den Peilungen " + PercentText(*model.fittedHotWaterPercent) + " %)";
  }
  // The number of readings is named just when the model was fitted to them.
  if (model.fitted)
    text += " · Prognose aus " +
            (model.readingsUsed == 1 ? std::string("1 Peilung") : std::to_string(model.readingsUsed) + " Peilungen") +
            " der letzten 365 Tage";
  return QString::fromStdString(text);
}

NowPanel::NowPanel(QWidget* parent) : QWidget(parent)
{
  setObjectName(QStringLiteral("Jetzt"));
  reminder_ = new QLabel(this);
  reminder_->setObjectName(QStringLiteral("lbl_Erinnerung"));
  reminder_->setWordWrap(true);
  QFont bold = reminder_->font();
  bold.setBold(true);
  reminder_->setFont(bold);
  headline_ = new QLabel(this);
  headline_->setObjectName(QStringLiteral("lbl_Jetzt"));
  QFont large = headline_->font();
  large.setBold(true);
  // pixelSize is -1 for a font set in points, in which case 16 pixels are used. Otherwise the size
  // grows by a quarter: 13 gives 16.25, rounded to 16.
  large.setPixelSize(std::lround(large.pixelSize() > 0 ? large.pixelSize() * 1.25 : 16));
  headline_->setFont(large);
  // The first stop for the keyboard: a screen reader reads the answer first.
  headline_->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
  // Has to come after the interaction flags, because setting those makes Qt change the focus
  // policy to click focus, and Tab would then pass the label by.
  headline_->setFocusPolicy(Qt::StrongFocus);
  bar_ = new QProgressBar(this);
  bar_->setObjectName(QStringLiteral("bar_Fuellung"));
  bar_->setAccessibleName(QStringLiteral("Füllung jetzt"));
  bar_->setRange(0, 100);
  bar_->setFormat(QStringLiteral("%p %"));
  // Measured with the enlarged headline font, so the bar's width follows the text beside it.
  bar_->setMaximumWidth(headline_->fontMetrics().horizontalAdvance(QStringLiteral("0000000000000000")));
  basis_ = new QLabel(this);
  basis_->setObjectName(QStringLiteral("lbl_JetztHerkunft"));
  basis_->setWordWrap(true);

  auto* top = new QHBoxLayout;
  top->setContentsMargins(0, 0, 0, 0);
  top->setSpacing(12);
  top->addWidget(headline_);
  top->addWidget(bar_);
  top->addStretch();
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(2);
  column->addWidget(reminder_);
  column->addLayout(top);
  column->addWidget(basis_);
  // Starts in the empty state; the labels and the bar must exist by now.
  Clear();
}

void NowPanel::Show(const LoadedLog& loaded, std::int64_t now)
{
  // The reminder is worked out anew on each call, so one that no longer holds disappears with the
  // next Show.
  const std::optional<OrderReminder> reminder = ReminderFor(loaded.log.tank.name, loaded.derived.forecast, now);
  reminder_->setText(reminder ? QString::fromStdString(reminder->Line()) : QString());
  reminder_->setVisible(reminder.has_value());
  headline_->setText(NowHeadline(loaded, now));
  basis_->setText(NowBasis(loaded));
  // The same calculation as in the headline, with the same now, so the bar and the text agree up
  // to rounding: at 9.4 % the bar is set to 9 and the headline keeps the decimal.
  const std::optional<Today> today = TodaysContent(loaded, now);
  // Without a known full content there is no level to draw, so the bar is hidden instead of
  // standing at 0.
  bar_->setVisible(today && today->percent);
  if (today && today->percent)
    bar_->setValue(static_cast<int>(std::lround(*today->percent)));
}

void NowPanel::Clear()
{
  // The reminder and the bar are hidden, while the headline and the basis stay in the layout as
  // empty labels.
  reminder_->clear();
  reminder_->hide();
  headline_->clear();
  basis_->clear();
  bar_->hide();
}

} // namespace pegulon
