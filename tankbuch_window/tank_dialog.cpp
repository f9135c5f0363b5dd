// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch_window/tank_dialog.h"

#include "calc/number_text.h"
#include "surface/digit_key_filter.h"
#include "surface/message_box.h"
#include "surface/program_look.h"
#include "tankbuch/entry_checks.h"
#include "tankbuch_window/form_controls.h"
#include "tankbuch_window/number_cells.h"
#include "tankbuch_window/tank_line.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>

namespace pegulon {

namespace {

// Fills a form from a TankInput and turns its fields back into one when it is saved. A change of
// form or chart runs through FormChosen, which enables the fields that count and ends in ShowLine;
// a change of measures, ends or count goes to ShowLine directly. chart_ is the switch between the
// two ways to describe a tank: while it holds a chart, Read stores that and no measures. input_
// changes only in accept, after Read has succeeded, so a cancelled dialog keeps the tank it was
// given. The choices are known by their index alone, so the tables here must keep the order in
// which the items are added.
constexpr std::array<TankEnds, 5> EndsOffered{FlatEnds, KloepperEnds, KorbbogenEnds, HemisphericalEnds,
                                              EllipsoidalEnds};

struct FormOffered {
  TankForm form;
  const char* text;
};
// The position is the combo box index: index 2 shows "Kugel" and reads back as Sphere. The first
// entry also serves for a form not found here.
constexpr std::array<FormOffered, 3> FormsOffered{
    {{TankForm::Lying, "liegend"}, {TankForm::Upright, "stehend"}, {TankForm::Sphere, "Kugel"}}};

QComboBox* MakeChoice(const QString& name, const QString& spoken, QWidget* parent)
{
  auto* choice = new QComboBox(parent);
  choice->setObjectName(name);
  choice->setAccessibleName(spoken);
  return choice;
}

// The range is set before a caller sets a value, since QSpinBox pulls a value outside its range to
// the nearest bound.
QSpinBox* MakeSpin(const QString& name, const QString& spoken, int lowest, int highest, const QString& unit,
                   QWidget* parent)
{
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(name);
  spin->setAccessibleName(spoken);
  spin->setRange(lowest, highest);
  spin->setSuffix(unit);
  return spin;
}

// A measure as typed again; none where the main window had no number.
QString MeasureText(double metres) { return metres > 0.0 ? QString::fromStdString(NumberToText(metres)) : QString(); }

// Used twice in ChooseChart: against the size the file reports, and as the bound of the read
// itself.
constexpr qint64 LargestChartFile = 1024 * 1024; // thousands of rows

} // namespace

// Each field is filled before its signals are connected. FormChosen and ShowLine read several
// widgets at once, so a signal sent while some are still null would crash; one call of FormChosen
// at the end sets the first state instead.
TankDialog::TankDialog(QWidget* parent, const TankInput& shown, bool isNew, std::vector<std::string> taken,
                       ChartChooser chooseChart)
    : QDialog(parent), input_(shown), isNew_(isNew), taken_(std::move(taken)), chooseChart_(std::move(chooseChart)),
      chart_(shown.chart)
{
  // The Tankbuch window stores and finds this dialog's geometry under the object name, so a new
  // name loses the stored place.
  setObjectName(QStringLiteral("TankDialog"));
  UseWindowFont(*this);
  setWindowTitle(isNew ? QStringLiteral("Neuer Tank") : QStringLiteral("Tank ändern"));

  name_ = MakeField(QStringLiteral("txt_TankName"), QStringLiteral("Name des Tanks"), this);
  name_->setText(QString::fromStdString(shown.name));
  name_->setPlaceholderText(QStringLiteral("z. B. Keller"));
  name_->setReadOnly(!isNew);
  form_ = MakeChoice(QStringLiteral("cmb_Form"), QStringLiteral("Form des Tanks"), this);
  for (const FormOffered& offered : FormsOffered)
    form_->addItem(QString::fromUtf8(offered.text));
  const auto form = std::find_if(FormsOffered.begin(), FormsOffered.end(),
                                 [&](const FormOffered& offered) { return offered.form == shown.shape.form; });
  // The distance from the start of the table is the index: Upright is found at 1. A form not in
  // the table selects 0, Lying.
  form_->setCurrentIndex(form == FormsOffered.end() ? 0 : static_cast<int>(form - FormsOffered.begin()));
  diameter_ = MakeField(QStringLiteral("txt_TankD"), QStringLiteral("Durchmesser D in Metern"), this);
  diameter_->setText(MeasureText(shown.shape.diameter));
  length_ = MakeField(QStringLiteral("txt_TankL"), QStringLiteral("Länge L über alles in Metern"), this);
  length_->setText(MeasureText(shown.shape.length));
  length_->setToolTip(QStringLiteral("Über alles: von Boden zu Boden, außen gemessen; beim stehenden Tank die Höhe"));
  ends_ = MakeChoice(QStringLiteral("cmb_Boeden"), QStringLiteral("Böden des Tanks"), this);
  for (const TankEnds& ends : EndsOffered)
    ends_->addItem(QString::fromStdString(EndsTitle(ends)));
  const auto ends = std::find(EndsOffered.begin(), EndsOffered.end(), shown.shape.ends);
  ends_->setCurrentIndex(ends == EndsOffered.end() ? 0 : static_cast<int>(ends - EndsOffered.begin()));
  count_ = MakeSpin(QStringLiteral("spn_Anzahl"), QStringLiteral("Anzahl verbundener Tanks"), 1, MaxTankCount,
                    QString(), this);
  count_->setValue(std::clamp(shown.shape.count, 1, MaxTankCount));
  reserve_ = MakeField(QStringLiteral("txt_Reserve"), QStringLiteral("Reserve in Litern, leer für 10 Prozent"), this);
  reserve_->setPlaceholderText(QStringLiteral("10 % des vollen Tanks"));
  // An empty field stands for no reserve of its own, and Read turns it back into nullopt.
  if (shown.reserveLitres)
    reserve_->setText(QString::fromStdString(NumberToText(*shown.reserveLitres)));
  for (QLineEdit* number : {diameter_, length_, reserve_})
    number->installEventFilter(new DigitKeyFilter(number, DigitKeyFilter::EditingKeys::Kept));

  use_ = MakeChoice(QStringLiteral("cmb_Nutzung"), QStringLiteral("Nutzung des Inhalts"), this);
  // Read tells the uses apart by index, 0 for heating and 1 for even use, so the order of these
  // two items is fixed.
  use_->addItem(QStringLiteral("Heizung (Verbrauch nach der Jahreszeit)"));
  use_->addItem(QStringLiteral("gleichmäßig (z. B. Regenwasser)"));
  use_->setCurrentIndex(shown.forecast.use == TankUse::Even ? 1 : 0);
  hotWater_ = MakeSpin(QStringLiteral("spn_Warmwasser"), QStringLiteral("Anteil für Warmwasser in Prozent"), 0,
                       static_cast<int>(LongestHotWaterPercent), QStringLiteral(" %"), this);
  // The spin box holds whole numbers, so a stored 12.5 is shown as 13, and 13 is what saving then
  // stores.
  hotWater_->setValue(static_cast<int>(std::lround(shown.forecast.hotWaterPercent)));
  leadTime_ = MakeSpin(QStringLiteral("spn_Lieferzeit"), QStringLiteral("Lieferzeit in Tagen"), 0, LongestLeadTimeDays,
                       QStringLiteral(" Tage"), this);
  leadTime_->setValue(shown.forecast.leadTimeDays);
  // Disabled, the field keeps its value, and Read stores it for even use too. The signal comes
  // only on a change, so the state for the use shown first is set separately below.
  connect(use_, &QComboBox::currentIndexChanged, this, [this](int index) { hotWater_->setEnabled(index == 0); });
  hotWater_->setEnabled(use_->currentIndex() == 0);
  connect(form_, &QComboBox::currentIndexChanged, this, &TankDialog::FormChosen);

  line_ = new QLabel(this);
  line_->setObjectName(QStringLiteral("lbl_TankZeile"));
  line_->setWordWrap(true);
  withChart_ = MakeButton(QStringLiteral("cmd_Peiltabelle"), QStringLiteral("&Peiltabelle des Herstellers…"), this);
  withChart_->setToolTip(QStringLiteral("Den Inhalt aus der Peiltabelle (CSV: Höhe;Liter) des Herstellers rechnen"));
  withoutChart_ = MakeButton(QStringLiteral("cmd_OhneTabelle"), QStringLiteral("&Ohne Tabelle"), this);
  withoutChart_->setToolTip(QStringLiteral("Den Inhalt wieder aus Form und Maßen rechnen"));
  connect(withChart_, &QPushButton::clicked, this, &TankDialog::ChooseChart);
  // The measures typed earlier stay in their disabled fields, so they count again as soon as the
  // chart is gone.
  connect(withoutChart_, &QPushButton::clicked, this, [this] {
    chart_.reset();
    FormChosen();
  });
  // The cast back to QLineEdit is unchecked: only line edits may join this list.
  for (QObject* changed : std::initializer_list<QObject*>{diameter_, length_})
    connect(static_cast<QLineEdit*>(changed), &QLineEdit::textChanged, this, &TankDialog::ShowLine);
  connect(ends_, &QComboBox::currentIndexChanged, this, &TankDialog::ShowLine);
  connect(count_, &QSpinBox::valueChanged, this, &TankDialog::ShowLine);

  // addRow makes the field the buddy of its label, so the letter after & jumps to it with Alt. The
  // letters differ from each other and from those of the four buttons; a new row needs a free one.
  auto* fields = new QFormLayout;
  fields->addRow(QStringLiteral("&Name:"), name_);
  fields->addRow(QStringLiteral("&Form:"), form_);
  fields->addRow(QStringLiteral("&Durchmesser D [m]:"), diameter_);
  fields->addRow(QStringLiteral("&Länge L über alles [m]:"), length_);
  fields->addRow(QStringLiteral("&Böden:"), ends_);
  fields->addRow(QStringLiteral("An&zahl verbunden:"), count_);
  fields->addRow(QStringLiteral("&Reserve [l]:"), reserve_);
  fields->addRow(QStringLiteral("N&utzung:"), use_);
  fields->addRow(QStringLiteral("&Warmwasser:"), hotWater_);
  fields->addRow(QStringLiteral("L&ieferzeit:"), leadTime_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Speichern"));
  buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmd_TankSpeichern"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Abbrechen"));
  // Saving goes through the override, which can leave the dialog open; cancelling goes straight to
  // QDialog and reads no field.
  connect(buttons, &QDialogButtonBox::accepted, this, &TankDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* chartRow = new QHBoxLayout;
  chartRow->addWidget(withChart_);
  chartRow->addWidget(withoutChart_);
  chartRow->addStretch();
  auto* column = new QVBoxLayout(this);
  column->addWidget(line_);
  column->addLayout(chartRow);
  column->addLayout(fields);
  column->addWidget(buttons);
  FormChosen();
  (isNew ? name_ : static_cast<QWidget*>(diameter_))->setFocus();
}

// A sphere has no length and no ends; a maker's chart needs no measures.
void TankDialog::FormChosen()
{
  // The box always has a current item, as its items are added before this first runs and are never
  // removed, so the index is within the table.
  const bool sphere = FormsOffered[static_cast<std::size_t>(form_->currentIndex())].form == TankForm::Sphere;
  const bool measured = !chart_;
  form_->setEnabled(measured);
  diameter_->setEnabled(measured);
  length_->setEnabled(measured && !sphere);
  ends_->setEnabled(measured && !sphere);
  withoutChart_->setEnabled(!measured);
  ShowLine();
}

// The line follows what the fields say now, as far as they say it.
void TankDialog::ShowLine()
{
  TankShape shape;
  shape.form = FormsOffered[static_cast<std::size_t>(form_->currentIndex())].form;
  // A field that is empty or half typed counts as 0 here without a message, because this runs at
  // each keystroke. Read is where a wrong number is reported.
  shape.diameter = NumberFromText(diameter_->text().trimmed().toStdString()).value_or(0.0);
  shape.length =
      shape.form == TankForm::Sphere ? 0.0 : NumberFromText(length_->text().trimmed().toStdString()).value_or(0.0);
  shape.ends = shape.form == TankForm::Sphere ? FlatEnds : EndsOffered[static_cast<std::size_t>(ends_->currentIndex())];
  shape.count = count_->value();
  // The count goes into a copy, so chart_ itself keeps the count it came with. Read does the same
  // for the tank it returns.
  std::optional<StoredChart> chart = chart_;
  if (chart)
    chart->count = shape.count;
  line_->setText(TankLine(shape, chart));
}

// chart_ is replaced only once the file has been read and understood; each earlier return leaves
// the previous chart, or none, in use.
void TankDialog::ChooseChart()
{
  // Calling an empty std::function would throw, so a dialog without a chooser acts as if the
  // choice were called off.
  const QString path = chooseChart_ ? chooseChart_() : QString();
  if (path.isEmpty())
    return;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    return ShowMessage(this,
                       QStringLiteral("Die Datei ließ sich nicht lesen: %1.\n(%2)").arg(file.errorString(), path));
  if (file.size() > LargestChartFile)
    return ShowMessage(this, QStringLiteral("Die Datei ist zu groß für eine Peiltabelle.\n(%1)").arg(path));
  // Bounded once more, for a file that grew after its size was asked or reports less than it
  // holds.
  const QByteArray bytes = file.read(LargestChartFile + 1);
  // The view points into bytes, which must outlive the call.
  const chart::MakerChartRead read =
      chart::ReadMakerChart(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
  if (!read.chart)
    return ShowMessage(this, QStringLiteral("Die Peiltabelle ließ sich nicht lesen: %1.\n(%2)")
                                 .arg(QString::fromStdString(read.error), path));
  chart_ = StoredChart{
      .id = 0, .source = QFile::encodeName(path).toStdString(), .chart = *read.chart, .count = count_->value()};
  FormChosen();
}

// Works on a copy and stops at the first thing wrong: measures, then reserve, then a name already
// taken, then CheckTank. Whenever it returns nullopt, problem holds the message to show.
std::optional<TankInput> TankDialog::Read(QString& problem) const
{
  const auto number = [&](QLineEdit& field, const QString& what) -> std::optional<double> {
    const std::optional<double> value = TypedNumber(field.text());
    if (!value)
      problem = QStringLiteral("„%1“ ist keine gültige Zahl für %2 ! Bitte erneut eingeben !").arg(field.text(), what);
    return value;
  };
  // Starting from the tank given keeps what has no field here, such as energyKwhPerLitre.
  TankInput input = input_;
  input.name = name_->text().toStdString();
  input.shape.form = FormsOffered[static_cast<std::size_t>(form_->currentIndex())].form;
  if (chart_) {
    // As the command line stores a tank on its chart: no measures.
    input.shape = TankShape{.form = input.shape.form, .count = count_->value()};
  } else {
    const std::optional<double> diameter = number(*diameter_, QStringLiteral("den Durchmesser D"));
    if (!diameter)
      return std::nullopt;
    input.shape.diameter = *diameter;
    // Cleared first, since the copy may still carry the length and ends of a lying tank that has
    // just been made a sphere.
    input.shape.length = 0.0;
    input.shape.ends = FlatEnds;
    if (input.shape.form != TankForm::Sphere) {
      const std::optional<double> length = number(*length_, QStringLiteral("die Länge L"));
      if (!length)
        return std::nullopt;
      input.shape.length = *length;
      input.shape.ends = EndsOffered[static_cast<std::size_t>(ends_->currentIndex())];
    }
  }
  input.shape.count = count_->value();
  input.chart = chart_;
  if (input.chart)
    input.chart->count = input.shape.count;
  input.reserveLitres = std::nullopt;
  // Blanks alone count as empty; anything else must be a number, or the tank is not saved.
  if (!reserve_->text().trimmed().isEmpty()) {
    input.reserveLitres = number(*reserve_, QStringLiteral("die Reserve"));
    if (!input.reserveLitres)
      return std::nullopt;
  }
  input.forecast.use = use_->currentIndex() == 1 ? TankUse::Even : TankUse::Heating;
  input.forecast.hotWaterPercent = hotWater_->value();
  input.forecast.leadTimeDays = leadTime_->value();
  // Compared letter by letter, so "Keller" and "keller" are two names. A changed tank keeps its
  // own name and is not compared.
  if (isNew_ && std::find(taken_.begin(), taken_.end(), input.name) != taken_.end()) {
    problem = QStringLiteral("Einen Tank „%1“ gibt es im Tankbuch schon. Bitte einen anderen Namen wählen !")
                  .arg(name_->text());
    return std::nullopt;
  }
  // Comes last because it judges the finished tank; an empty text means nothing is wrong.
  if (const std::string wrong = CheckTank(input); !wrong.empty()) {
    problem = QString::fromStdString(wrong);
    return std::nullopt;
  }
  return input;
}

// input_ is set before QDialog::accept ends exec(), so the caller finds the new tank in Input() as
// soon as exec() returns.
void TankDialog::accept()
{
  QString problem;
  const std::optional<TankInput> input = Read(problem);
  if (!input)
    return ShowMessage(this, problem);
  input_ = *input;
  QDialog::accept();
}

} // namespace pegulon
