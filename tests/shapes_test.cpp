// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/cylinder_content.h"
#include "calc/fill_height.h"
#include "calc/number_text.h"
#include "calc/tank_shape.h"
#include "reference_rows.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace pegulon;

// Checks the content and fill height calculations for lying, upright and spherical tanks with the
// QTest data-driven scheme. Functions ending in _data fill a table, and the function of the same
// name runs on its rows and fetches the cells by column name. Diameters and lengths are in metres,
// fill heights in centimetres and contents in litres. TankContent is held against reference rows
// and a closed formula, and FillHeight is then held against TankContent as its inverse. The
// metatype declarations let the enums and TankShape travel through QTest columns.
Q_DECLARE_METATYPE(ContentKind)
Q_DECLARE_METATYPE(HeightKind)
Q_DECLARE_METATYPE(TankShape)

namespace {

using test::Near;
using test::ParseDouble;

// A name other than "-" must be one that EndsFromName resolves, because the result is dereferenced
// without a check.
TankEnds Ends(const std::string& name) { return name == "-" ? FlatEnds : *EndsFromName(name).ends; }

// Prints through NumberToText, so failure messages and expected heights use the same number format
// as the round trips.
QString Text(double value) { return QString::fromStdString(NumberToText(value)); }

// Leaves the count at its default; Counted sets it where a row needs linked tanks.
TankShape Upright(double D, double L, TankEnds ends)
{
  return {.form = TankForm::Upright, .diameter = D, .length = L, .ends = ends};
}

// Sets neither length nor ends, since a sphere is given by its diameter alone.
TankShape Sphere(double D) { return {.form = TankForm::Sphere, .diameter = D}; }

// Works on its own copy, so linked() can still compare the single tank with the linked ones.
TankShape Counted(TankShape tank, int count)
{
  tank.count = count;
  return tank;
}

} // namespace

// QTest calls the private slots in the order they are declared, and the _data slots only to fill
// the table of their partner. A slot renamed without its _data partner loses its rows, and QFETCH
// then finds no data.
class ShapesTest : public QObject {
  Q_OBJECT
private slots:
  void reference_data();
  void reference();
  void sphereCap_data();
  void sphereCap();
  void kinds_data();
  void kinds();
  void linked_data();
  void linked();
  void sameFullTank_data();
  void sameFullTank();
  void heightRoundTrip_data();
  void heightRoundTrip();
  void heightKinds_data();
  void heightKinds();
  void formNames();
};

// Every row shapes_reference.py integrated with mpmath to 40 digits: upright
// tanks with every end, both sides of each kink and shell edge, and spheres.
void ShapesTest::reference_data()
{
  QTest::addColumn<TankShape>("tank");
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("litres");
  QTest::addColumn<double>("percent");
  const auto rows = test::ReferenceRows(SHAPES_REFERENCE);
  // With no rows, the comparison below would have nothing to check.
  QVERIFY2(!rows.empty(), SHAPES_REFERENCE);
  for (const std::vector<std::string>& fields : rows) {
    // Fields up to index 6 are read below, so a row of any other size stops here. The order is
    // form, ends, height, diameter, length, litres, percent.
    QCOMPARE(fields.size(), std::size_t{7});
    const std::optional<TankForm> form = FormFromName(fields[0]);
    QVERIFY(form);
    const TankShape tank{
        .form = *form, .diameter = ParseDouble(fields[3]), .length = ParseDouble(fields[4]), .ends = Ends(fields[1])};
    // The tag repeats the texts of the row as they stand in the table, so a failing row can be
    // searched for there. The values must be streamed in the order of the columns above.
    QTest::addRow("%s %s h %s D %s L %s", fields[0].c_str(), fields[1].c_str(), fields[2].c_str(), fields[3].c_str(),
                  fields[4].c_str())
        << tank << ParseDouble(fields[2]) << ParseDouble(fields[5]) << ParseDouble(fields[6]);
  }
}

void ShapesTest::reference()
{
  QFETCH(TankShape, tank);
  QFETCH(double, h);
  QFETCH(double, litres);
  QFETCH(double, percent);
  const ContentResult result = TankContent(h, tank);
  QVERIFY2(Near(result.litres, litres, 1e-12), qPrintable(QString::number(result.litres, 'g', 17)));
  // An exact comparison: a row counts as full only if its height is the same double as the
  // computed one. Such rows end here, so percent and radius are compared for partial fills only.
  if (h == TankHeight(tank) * 100.0) {
    QCOMPARE(result.kind, ContentKind::Full);
    QCOMPARE(result.litres, *TankFullContent(tank));
    return;
  }
  QCOMPARE(result.kind, ContentKind::Partial);
  QVERIFY2(Near(result.percent, percent, 1e-12), qPrintable(QString::number(result.percent, 'g', 17)));
  // Half the diameter in millimetres: 1.6 m gives 800.
  QCOMPARE(result.radius, tank.diameter * 500.0);
}

// The sphere is the cap π·h²·(3R − h)/3 at every fill, to the last digits.
void ShapesTest::sphereCap_data()
{
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  // The parts all lie below 1, so each row stays a partial fill. D 2 with part 0.4 gives 2 * 100 *
  // 0.4 = 80 cm.
  for (const double D : {2.0, 0.37, 12.5})
    for (const double part : {0.001, 0.4, 0.5, 0.77, 0.9999})
      QTest::addRow("D %g, %g", D, part) << D * 100.0 * part << D;
}

void ShapesTest::sphereCap()
{
  QFETCH(double, h);
  QFETCH(double, D);
  // Works in long double so that, where that type is wider than double, the expected value adds
  // hardly any rounding of its own to the tight tolerance.
  const long double height = h / 100.0L;
  const long double R = D / 2.0L;
  const long double pi = 3.141592653589793238462643383279502884L;
  // The factor 1000 turns cubic metres into litres. D 2 filled to 100 cm has height 1 and R 1, so
  // 1000π * 1 * (3 - 1) / 3 is about 2094.4 litres.
  const long double litres = 1000.0L * pi * height * height * (3.0L * R - height) / 3.0L;
  const ContentResult result = TankContent(h, Sphere(D));
  QCOMPARE(result.kind, ContentKind::Partial);
  QVERIFY2(Near(result.litres, static_cast<double>(litres), 1e-13), qPrintable(Text(result.litres)));
  // Divides by the full sphere, 4/3·π·R³. For D 2 that is about 4188.8 litres, so the 2094.4
  // litres at half height come out as 50 percent.
  const double percent = static_cast<double>(litres / (1000.0L * 4.0L / 3.0L * pi * R * R * R) * 100.0L);
  QVERIFY2(Near(result.percent, percent, 1e-13), qPrintable(Text(result.percent)));
}

void ShapesTest::kinds_data()
{
  QTest::addColumn<TankShape>("tank");
  QTest::addColumn<double>("h");
  QTest::addColumn<ContentKind>("kind");
  const auto None = ContentKind::CannotCompute;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TankShape kloepper = Upright(1.6, 2.5, KloepperEnds);
  QTest::newRow("upright, empty") << kloepper << 0.0 << ContentKind::Partial;
  // In an upright tank the limit is the length, not the diameter: 200 cm is above the 160 cm
  // diameter but below the 250 cm height.
  QTest::newRow("upright, above the diameter") << kloepper << 200.0 << ContentKind::Partial;
  QTest::newRow("upright, full at its height") << kloepper << 250.0 << ContentKind::Full;
  QTest::newRow("upright, overfull") << kloepper << 250.01 << ContentKind::Overfull;
  // 2.01 * 1000 is 2009.9999999999998, below 2010, as for the lying tank.
  QTest::newRow("upright, a hair over its height") << Upright(1.0, 2.01, FlatEnds) << 201.0 << ContentKind::Overfull;
  // At the shortest length the two ends meet with no cylinder between them, which is still a valid
  // tank.
  QTest::newRow("upright, no shell") << Upright(1.6, ShortestLength(1.6, KloepperEnds), KloepperEnds) << 30.0
                                     << ContentKind::Partial;
  QTest::newRow("upright, shorter than its ends") << Upright(1.6, 0.6, KloepperEnds) << 30.0 << None;
  QTest::newRow("upright, no height") << Upright(1.6, 0.0, FlatEnds) << 0.0 << None;
  QTest::newRow("upright, no diameter") << Upright(0.0, 2.0, FlatEnds) << 10.0 << None;
  QTest::newRow("upright, negative diameter") << Upright(-1.0, 2.0, EllipsoidalEnds) << 10.0 << None;
  QTest::newRow("upright, negative height") << kloepper << -1.0 << None;
  QTest::newRow("upright, height not a number") << kloepper << nan << None;
  QTest::newRow("upright, length not a number") << Upright(1.6, nan, FlatEnds) << 10.0 << None;
  // The volume grows with D² * L, here 1e601, far beyond the largest double of about 1.8e308. The
  // result must be CannotCompute, not infinity.
  QTest::newRow("upright, overflows") << Upright(1e200, 1e201, KloepperEnds) << 1.0 << None;
  QTest::newRow("sphere, empty") << Sphere(2.0) << 0.0 << ContentKind::Partial;
  QTest::newRow("sphere, full") << Sphere(2.0) << 200.0 << ContentKind::Full;
  QTest::newRow("sphere, overfull") << Sphere(2.0) << 200.5 << ContentKind::Overfull;
  QTest::newRow("sphere, length ignored")
      << TankShape{.form = TankForm::Sphere, .diameter = 2.0, .length = -3.0, .ends = KloepperEnds} << 50.0
      << ContentKind::Partial;
  QTest::newRow("sphere, no diameter") << Sphere(0.0) << 0.0 << None;
  QTest::newRow("sphere, negative height") << Sphere(2.0) << -0.5 << None;
  QTest::newRow("sphere, overflows") << Sphere(1e300) << 1.0 << None;
  QTest::newRow("no tank counted") << Counted(Sphere(2.0), 0) << 50.0 << None;
  QTest::newRow("negative count") << Counted(TankShape{.diameter = 2.0, .length = 6.25}, -2) << 50.0 << None;
  QTest::newRow("twenty overflow") << Counted(TankShape{.diameter = 1e100, .length = 1e100}, 20) << 1e101 << None;
}

void ShapesTest::kinds()
{
  QFETCH(TankShape, tank);
  QFETCH(double, h);
  QFETCH(ContentKind, kind);
  const ContentResult result = TankContent(h, tank);
  QCOMPARE(result.kind, kind);
  // Holds for CannotCompute too: a row with NaN or overflowing input must still give finite
  // numbers.
  QVERIFY(std::isfinite(result.litres) && std::isfinite(result.percent));
  // Wherever a kind other than CannotCompute is reported, the full content must exist as well,
  // even for an overfull tank.
  if (kind != ContentKind::CannotCompute)
    QVERIFY(TankFullContent(tank));
  if (kind == ContentKind::Full)
    QCOMPARE(result.litres, *TankFullContent(tank));
}

// Linked tanks hold N times the litres of one at the percent of one, and
// the inverse finds the one tank's height for N times its litres.
void ShapesTest::linked_data()
{
  QTest::addColumn<TankShape>("tank");
  QTest::addColumn<double>("h");
  QTest::addColumn<int>("count");
  QTest::newRow("lying flat, 3") << TankShape{.diameter = 2.0, .length = 6.25} << 80.0 << 3;
  QTest::newRow("lying Klöpper, 2") << TankShape{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds} << 8.9 << 2;
  QTest::newRow("upright Korbbogen, 5") << Upright(1.6, 2.5, KorbbogenEnds) << 120.0 << 5;
  QTest::newRow("upright flat, 20") << Upright(0.7, 1.6, FlatEnds) << 0.37 << 20;
  QTest::newRow("sphere, 4") << Sphere(2.0) << 150.0 << 4;
  QTest::newRow("sphere, 1") << Sphere(2.0) << 150.0 << 1;
}

void ShapesTest::linked()
{
  QFETCH(TankShape, tank);
  QFETCH(double, h);
  QFETCH(int, count);
  const ContentResult one = TankContent(h, tank);
  const TankShape battery = Counted(tank, count);
  const ContentResult all = TankContent(h, battery);
  QCOMPARE(all.kind, ContentKind::Partial);
  // Sphere of 2 m at 150 cm: one holds about 3534.3 litres, so four hold about 14137.2, both at
  // 84.375 percent. QCOMPARE allows doubles a relative difference of about 1e-12.
  QCOMPARE(all.litres, one.litres * count);
  QCOMPARE(all.percent, one.percent);
  QCOMPARE(*TankFullContent(battery), *TankFullContent(tank) * count);
  // Linking adds tanks side by side, so the height of the single tank also fills the linked ones.
  QCOMPARE(TankContent(TankHeight(tank) * 100.0, battery).litres, *TankFullContent(tank) * count);

  // Goes through the printed text, so the inverse starts from the number a reader would see and
  // type back.
  const double litres = *NumberFromText(NumberToText(all.litres));
  const HeightResult found = FillHeight(litres, battery);
  QCOMPARE(found.kind, HeightKind::Found);
  QVERIFY2(Near(found.height, h, 1e-9), qPrintable(Text(found.height)));
  QVERIFY(Near(TankContent(found.height, battery).litres, litres, 1e-13));
  // One percent above the joint capacity. The reported fullLitres must be that of all linked
  // tanks, not of one.
  const HeightResult more = FillHeight(*TankFullContent(tank) * count * 1.01, battery);
  QCOMPARE(more.kind, HeightKind::MoreThanFull);
  QCOMPARE(more.fullLitres, *TankFullContent(battery));
}

// An upright tank holds what the same tank lying holds, to the digit.
void ShapesTest::sameFullTank_data()
{
  QTest::addColumn<TankEnds>("ends");
  QTest::newRow("Klöpper") << KloepperEnds;
  QTest::newRow("Korbbogen") << KorbbogenEnds;
  QTest::newRow("hemispheres") << HemisphericalEnds;
  QTest::newRow("ellipsoids") << EllipsoidalEnds;
  // Covers ends given as a ratio with a decimal comma, besides the named constants.
  QTest::newRow("1:0,06") << Ends("1:0,06");
}

void ShapesTest::sameFullTank()
{
  QFETCH(TankEnds, ends);
  const TankShape lying{.diameter = 1.6, .length = 3.75, .ends = ends};
  QCOMPARE(*TankFullContent(Upright(1.6, 3.75, ends)), *TankFullContent(lying));
  // Half the height of an upright tank is half its content, by symmetry.
  QVERIFY(Near(TankContent(187.5, Upright(1.6, 3.75, ends)).percent, 50.0, 1e-14));
}

void ShapesTest::heightRoundTrip_data()
{
  QTest::addColumn<TankShape>("tank");
  QTest::addColumn<double>("h");
  for (const char* name : {"flach", "kloepper", "korbbogen", "halbkugel", "ellipse", "1:0,06"}) {
    const TankShape tank = Upright(1.6, 2.5, Ends(name));
    // The depth of one end in centimetres, as a fraction of the 160 cm diameter.
    const double depth = EndDepthFraction(tank.ends) * 160.0;
    // The depth and its mirror image are the heights where an end meets the shell and the formula
    // changes. Hemispheres on 160 cm are 80 cm deep, which puts the joints at 80 and 170 cm.
    for (const double h : {0.01, 0.37, depth, 120.0, 250.0 - depth, 249.9})
      QTest::addRow("upright %s, %g cm", name, h) << tank << h;
  }
  for (const double h : {0.01, 0.37, 50.0, 100.0, 150.0, 199.9})
    QTest::addRow("sphere, %g cm", h) << Sphere(2.0) << h;
}

void ShapesTest::heightRoundTrip()
{
  QFETCH(TankShape, tank);
  QFETCH(double, h);
  // The litres as the program prints them, read back.
  const double litres = *NumberFromText(NumberToText(TankContent(h, tank).litres));
  const HeightResult found = FillHeight(litres, tank);
  QCOMPARE(found.kind, HeightKind::Found);
  const double back = TankContent(found.height, tank).litres;
  QVERIFY2(Near(back, litres, 1e-13), qPrintable(Text(found.height) + " gives " + Text(back)));
  // The height gets a looser tolerance than the litres. Near the top of a sphere the content
  // hardly changes with height, so a tiny rounding of the litres shifts the height far more.
  QVERIFY2(Near(found.height, h, 1e-9), qPrintable(Text(found.height)));
}

void ShapesTest::heightKinds_data()
{
  QTest::addColumn<TankShape>("tank");
  QTest::addColumn<double>("litres");
  QTest::addColumn<HeightKind>("kind");
  QTest::addColumn<QString>("height"); // as printed
  const TankShape upright = Upright(1.6, 2.5, KloepperEnds);
  QTest::newRow("upright, nothing") << upright << 0.0 << HeightKind::Found << "0";
  QTest::newRow("upright, full") << upright << *TankFullContent(upright) << HeightKind::Found << "250";
  // With flat ends this size would hold about 5026.5 litres, so 5000 is too much only because the
  // curved ends take up room.
  QTest::newRow("upright, more than full") << upright << 5000.0 << HeightKind::MoreThanFull << "";
  // The full cylinder holds π/4 * 1² * 2 m³, about 1570.8 litres. Half of it, rounded to 15
  // digits, must still print as a plain 100.
  QTest::newRow("upright, flat, half") << Upright(1.0, 2.0, FlatEnds) << 785.398163397448 << HeightKind::Found << "100";
  QTest::newRow("sphere, full") << Sphere(2.0) << *TankFullContent(Sphere(2.0)) << HeightKind::Found << "200";
  QTest::newRow("sphere, half") << Sphere(2.0) << *TankFullContent(Sphere(2.0)) / 2.0 << HeightKind::Found << "100";
  QTest::newRow("sphere, no diameter") << Sphere(0.0) << 1.0 << HeightKind::CannotCompute << "";
  QTest::newRow("no tank counted") << Counted(Sphere(2.0), 0) << 1.0 << HeightKind::CannotCompute << "";
}

void ShapesTest::heightKinds()
{
  QFETCH(TankShape, tank);
  QFETCH(double, litres);
  QFETCH(HeightKind, kind);
  QFETCH(QString, height);
  const HeightResult found = FillHeight(litres, tank);
  QCOMPARE(found.kind, kind);
  // Only a found height is compared; the height column plays no part for the other kinds.
  if (kind == HeightKind::Found)
    QCOMPARE(Text(found.height), height);
}

void ShapesTest::formNames()
{
  // Each form must survive the way to its name and back.
  for (const TankForm form : {TankForm::Lying, TankForm::Upright, TankForm::Sphere})
    QCOMPARE(FormFromName(FormName(form)), std::optional<TankForm>(form));
  QCOMPARE(FormName(TankForm::Upright), std::string("stehend"));
  QCOMPARE(FormTitle(TankForm::Sphere), std::string("Kugeltank"));
  // The lookup is case-sensitive: "stehend" is the name, the capitalised word is not.
  QVERIFY(!FormFromName("Stehend"));
  QVERIFY(!FormFromName(""));
}

// Needs no GUI, so it runs on a QCoreApplication instead of the main in test_support.h.
QTEST_GUILESS_MAIN(ShapesTest)
#include "shapes_test.moc"
