// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/tank_choice.h"

#include "app/ends_choice.h"
#include "chart/number_style.h"
#include "text/outside_text.h"

#include <QFileInfo>

#include <charconv>
#include <cmath>

namespace pegulon {

namespace {

// Converts a tank choice to and from the texts the settings keep, and derives from it what the
// window shows: the line under the menu bar, the caption and descriptions of the length field, the
// tool tips and the picture. A maker's chart takes precedence over the form in the line, the tool
// tips and the picture, while the form and ends stay stored beside it. The caption, name and
// description of the length field go by the form alone.
QString CountText(int count) { return count == 1 ? QStringLiteral("1 Tank") : QStringLiteral("%1 Tanks").arg(count); }

} // namespace

// Form, count and chart are checked separately, so one unusable text costs only its own part and
// the others are kept.
TankChoice ChoiceFromStored(const InputTexts& stored)
{
  TankChoice choice;
  choice.ends = EndsFromStoredName(stored.ends);
  choice.form = FormFromName(stored.form.toStdString()).value_or(TankForm::Lying);
  const std::string count = stored.count.toStdString();
  int read = 0;
  const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), read);
  // The whole text must be a number in range: "3" is taken, while "3x" stops before the end, "0"
  // is too small and an empty text gives an error. In these cases the count stays 1.
  if (error == std::errc() && end == count.data() + count.size() && read >= 1 && read <= MaxTankCount)
    choice.count = read;
  if (!stored.chartFile.isEmpty()) {
    // The chart is rebuilt from the stored rows; the file itself is not opened, so it may have
    // been moved or deleted since. Rows that no longer parse leave the geometry in use.
    chart::MakerChartRead rows = chart::ReadMakerChart(stored.chartRows.toStdString());
    if (rows.chart)
      choice.maker = MakerChartChoice{.file = stored.chartFile, .rows = stored.chartRows, .chart = *rows.chart};
  }
  return choice;
}

// Without a maker's chart both chart texts are emptied, which overwrites an earlier chart;
// ChoiceFromStored() takes the empty file name as no chart.
void StoreChoice(const TankChoice& choice, InputTexts& texts)
{
  texts.ends = QString::fromStdString(EndsName(choice.ends));
  texts.form = QString::fromStdString(FormName(choice.form));
  texts.count = QString::number(choice.count);
  texts.chartFile = choice.maker ? choice.maker->file : QString();
  texts.chartRows = choice.maker ? choice.maker->rows : QString();
}

// These lines go back through ReadMakerChart() at the next start, so separator and decimal sign
// must stay ones it reads. The semicolon keeps the columns apart from any decimal sign.
QString MakerRowsText(const chart::MakerChart& chart)
{
  QString rows;
  for (const chart::MakerRow& row : chart.rows)
    rows += QString::fromStdString(chart::WriteRoundTrip(row.height, chart::Separator::Point) + ";" +
                                   chart::WriteRoundTrip(row.litres, chart::Separator::Point) + "\n");
  return rows;
}

QString TankLineText(const TankChoice& choice, std::optional<double> fullLitres)
{
  QString line;
  // With a chart the count is named even for "1 Tank"; with the geometry only from two tanks up.
  if (choice.maker) {
    // The file's name as it is, its controls escaped.
    line = QStringLiteral("Peiltabelle des Herstellers ") +
           QString::fromStdString(EscapedText(QFileInfo(choice.maker->file).fileName().toStdString())) +
           QStringLiteral(", ") + CountText(choice.count);
  } else {
    // The ends are named for upright and lying tanks only; a sphere has none, whatever ends are
    // still chosen.
    switch (choice.form) {
    case TankForm::Sphere:
      line = QStringLiteral("Kugeltank");
      break;
    case TankForm::Upright:
      line = QStringLiteral("Stehender Tank, ") + EndsTitleText(choice.ends);
      if (choice.ends.kind != EndKind::Flat)
        line += QStringLiteral(", H über alles");
      break;
    case TankForm::Lying:
      line = EndsLineText(choice.ends);
      break;
    }
    if (choice.count > 1)
      line += QStringLiteral(", ") + CountText(choice.count);
  }
  // A tank of no size is no tank to name the content of.
  if (fullLitres && *fullLitres > 0.0 && std::isfinite(*fullLitres))
    line += QStringLiteral(" · voll ") + LitresText(*fullLitres);
  return line;
}

QString LengthCaption(TankForm form)
{
  return form == TankForm::Upright ? QStringLiteral("Tankhöhe H über alles [m]:") : QStringLiteral("Tanklänge L [m]:");
}

QString LengthFieldName(TankForm form)
{
  return form == TankForm::Upright ? QStringLiteral("Tankhöhe H über alles in Metern")
                                   : QStringLiteral("Tanklänge L in Metern");
}

// No default case, so that a compiler checking switches over enums can point out a form added
// later. The lying tank leaves the switch for the return below, which gives every path a value.
QString LengthFieldDescription(TankForm form)
{
  switch (form) {
  case TankForm::Upright:
    return QStringLiteral("Höhe des stehenden Tanks über alles");
  case TankForm::Sphere:
    return QStringLiteral("Nicht gebraucht: eine Kugel hat keine Länge");
  case TankForm::Lying:
    break;
  }
  return QStringLiteral("Länge des liegenden Tanks");
}

// The chart is asked first because it replaces the geometry whichever form is still chosen.
QString LengthToolTip(const TankChoice& choice)
{
  if (choice.maker)
    return QStringLiteral("Nicht gebraucht: der Inhalt kommt aus der Peiltabelle des Herstellers");
  switch (choice.form) {
  case TankForm::Sphere:
    return QStringLiteral("Eine Kugel hat keine Länge: ihr Inhalt folgt allein aus dem Durchmesser D");
  case TankForm::Upright:
    return QStringLiteral("H über alles: die ganze Höhe des Tanks vom Scheitel des unteren Bodens bis zum Scheitel "
                          "des oberen, außen gemessen");
  case TankForm::Lying:
    break;
  }
  return OverAllExplanation();
}

// An empty text means no tool tip in Qt, so returning to the geometry clears the remark.
QString DiameterToolTip(const TankChoice& choice)
{
  if (choice.maker)
    return QStringLiteral("Nicht gebraucht: der Inhalt kommt aus der Peiltabelle des Herstellers");
  return {};
}

// Ends are passed on only for the two forms that have them; for a sphere or a maker's chart they
// are left at their default, so ends chosen earlier do not reach the picture.
PictureChoice PicturedTank(const TankChoice& choice, bool highContrast)
{
  if (choice.maker)
    return {.form = PictureForm::MakerChart, .ends = {}, .contrast = highContrast};
  switch (choice.form) {
  case TankForm::Sphere:
    return {.form = PictureForm::Sphere, .ends = {}, .contrast = highContrast};
  case TankForm::Upright:
    return {.form = PictureForm::Upright, .ends = choice.ends, .contrast = highContrast};
  case TankForm::Lying:
    break;
  }
  return {.form = PictureForm::Lying, .ends = choice.ends, .contrast = highContrast};
}

} // namespace pegulon
