// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/cylinder_content.h"
#include "calc/fill_height.h"
#include "calc/full_content.h"
#include "calc/number_text.h"
#include "calc/tank_shape.h"
#include "reference_rows.h"

#include <QTest>

#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>

using namespace pegulon;

// Checks the litres, percentage and fill height of a lying tank for several end shapes, and the
// parsing and printing of the names of those shapes. Heights go in as centimetres, diameters and
// lengths as metres. Content is compared with reference values, with fixed printed text and with
// the plain cylinder; heights are checked by turning litres into a height and that height back
// into litres. Except for depth, a test takes its rows from the slot with the same name plus
// _data, which Qt Test runs first. Columns are fetched by name, so the two slots must agree on
// names and types.
Q_DECLARE_METATYPE(ContentKind)
Q_DECLARE_METATYPE(EndKind)
Q_DECLARE_METATYPE(HeightKind)
Q_DECLARE_METATYPE(TankEnds)

namespace {

using test::Near;
using test::ParseDouble;

// Dereferences the parse result without a check, so the name must be a valid one; tests that
// expect a refusal call EndsFromName themselves. The one-argument call reads a decimal comma, as
// in "1:0,06".
TankEnds Ends(const char* name) { return *EndsFromName(name).ends; }

// Comparing this text instead of the double means that a difference too small to be printed does
// not fail a test.
QString Text(double value) { return QString::fromStdString(NumberToText(value)); }

} // namespace

// Qt Test finds the tests through the private slots, so a test declared elsewhere in the class
// would not run. A _data slot counts as the table of its partner by name alone: rename both
// together.
class EndsTest : public QObject {
  Q_OBJECT
private slots:
  void reference_data();
  void reference();
  void contentText_data();
  void contentText();
  void flatUnchanged_data();
  void flatUnchanged();
  void kinds_data();
  void kinds();
  void depth();
  void heightRoundTrip_data();
  void heightRoundTrip();
  void heightKinds_data();
  void heightKinds();
  void endsFromName_data();
  void endsFromName();
  void endsNames_data();
  void endsNames();
};

// Every row that ends_reference.py integrated with mpmath to 40 digits: the
// shallowest fills, both sides of the kink between knuckle and crown and its
// mirror, half, near full and full.
void EndsTest::reference_data()
{
  QTest::addColumn<QString>("ends");
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  QTest::addColumn<double>("litres");
  QTest::addColumn<double>("percent");
  const auto rows = test::ReferenceRows(ENDS_REFERENCE);
  // Without rows no reference value would be compared, so an empty table is a failure, with the
  // macro's text as its message.
  QVERIFY2(!rows.empty(), ENDS_REFERENCE);
  for (const std::vector<std::string>& fields : rows) {
    // QCOMPARE leaves the function when it fails, so a row with too few fields never reaches the
    // indexing up to fields[5] below.
    QCOMPARE(fields.size(), std::size_t{6});
    const QString name = QString::fromStdString(fields[0] + " h " + fields[1] + " D " + fields[2] + " L " + fields[3]);
    // The values follow the order of the addColumn calls, which is also the field order of the
    // row: ends, h, D, L, litres, percent.
    QTest::newRow(qPrintable(name)) << QString::fromStdString(fields[0]) << ParseDouble(fields[1])
                                    << ParseDouble(fields[2]) << ParseDouble(fields[3]) << ParseDouble(fields[4])
                                    << ParseDouble(fields[5]);
  }
}

// Litres are checked for every row before the split into full and partial; percentage and radius
// are checked for partial fills only.
void EndsTest::reference()
{
  QFETCH(QString, ends);
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  QFETCH(double, litres);
  QFETCH(double, percent);
  const EndsParse parsed = EndsFromName(ends.toStdString());
  // Must come before *parsed.ends: a name in the data that does not parse ends the row here.
  QVERIFY(parsed.ends);
  const ContentResult result = TankContent(h, TankShape{.diameter = D, .length = L, .ends = *parsed.ends});
  QVERIFY2(Near(result.litres, litres, 1e-12), qPrintable(QString::number(result.litres, 'g', 17)));
  // Both sides are millimetres: h 160 and D 1.6 give 1600 on each, so the row is full. The
  // comparison is exact, so any other row has to be Partial.
  if (h * 10.0 == D * 1000.0) {
    QCOMPARE(result.kind, ContentKind::Full);
    return;
  }
  QCOMPARE(result.kind, ContentKind::Partial);
  // The message shows 17 significant digits, enough to tell any two doubles apart when the
  // tolerance is missed.
  QVERIFY2(Near(result.percent, percent, 1e-12), qPrintable(QString::number(result.percent, 'g', 17)));
  // The radius comes back in millimetres: D 1.6 gives 800.
  QCOMPARE(result.radius, D * 1000.0 / 2.0);
}

// All 15 digits, as the result field shows them: every compiler and every
// optimisation level must show the same text (the clang and sanitizer
// builds run this too). The reference rows above vouch for their accuracy.
void EndsTest::contentText_data()
{
  QTest::addColumn<QString>("ends");
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  QTest::addColumn<QString>("litres");
  QTest::addColumn<QString>("percent");
  // 80 cm is half of 1.6 m. The tank is symmetric about that height, so the percentage must print
  // as a bare 50.
  QTest::newRow("Klöpper, half") << "kloepper" << 80.0 << 1.6 << 3.75 << "3551,90598568785"
                                 << "50";
  // With crown 1 and knuckle 0.1 the kink lies at 100 * 1.6 * 0.1 * 0.5 / 0.9, about 8.889 cm, so
  // 8.9 falls just on the crown side.
  QTest::newRow("Klöpper, just above the kink") << "kloepper" << 8.9 << 1.6 << 3.75 << "145,860790426644"
                                                << "2,05327493202775";
  // 1e-4 cm is one micrometre. Results this small also pin down the exponent form of the printed
  // text.
  QTest::newRow("Klöpper, a micrometre") << "kloepper" << 1e-4 << 0.3 << 0.6 << "3,53480824653597E-07"
                                         << "8,94041453245971E-07";
  QTest::newRow("Klöpper, near full") << "kloepper" << 159.99 << 1.6 << 3.75 << "7103,80668147138"
                                      << "99,9999255342858";
  QTest::newRow("Korbbogen, shallow") << "korbbogen" << 0.5 << 2.0 << 6.25 << "3,52890945105004"
                                      << "0,0190448142128767";
  QTest::newRow("Korbbogen") << "korbbogen" << 150.0 << 2.0 << 6.25 << "14988,4464669828"
                             << "80,8896295761852";
  QTest::newRow("hemispheres") << "halbkugel" << 30.0 << 1.0 << 3.0 << "509,434048094703"
                               << "24,3236840800759";
  QTest::newRow("ellipsoids") << "ellipse" << 200.0 << 2.5 << 5.0 << "19452,0904658376"
                              << "86,4599417327834";
  QTest::newRow("1:0,06") << "1:0,06" << 100.0 << 2.7432 << 4.9 << "8727,0387533142"
                          << "32,5473636606882";
  QTest::newRow("flat crown 30:0,1") << "30:0,1" << 42.5 << 1.75 << 2.0 << "876,950652904068"
                                     << "18,5549556770614";
}

void EndsTest::contentText()
{
  QFETCH(QString, ends);
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  QFETCH(QString, litres);
  QFETCH(QString, percent);
  // The buffer behind qPrintable lives until the end of this full expression, long enough for Ends
  // to read it. Keeping the pointer in a variable would leave it dangling.
  const ContentResult result = TankContent(h, TankShape{.diameter = D, .length = L, .ends = Ends(qPrintable(ends))});
  QCOMPARE(Text(result.litres), litres);
  QCOMPARE(Text(result.percent), percent);
}

// Flat ends are the cylinder, bit for bit, whatever the inputs.
void EndsTest::flatUnchanged_data()
{
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  const double nan = std::numeric_limits<double>::quiet_NaN();
  QTest::newRow("worked example") << 80.0 << 2.0 << 6.25;
  QTest::newRow("shallow") << 0.1 << 1.59 << 1.87;
  QTest::newRow("order of operations") << 56.8 << 3.02 << 4.1;
  QTest::newRow("full") << 100.0 << 1.0 << 6.0;
  QTest::newRow("a hair over 100 %") << 403.0 << 4.03 << 1.0;
  QTest::newRow("overfull") << 201.0 << 2.01 << 6.0;
  QTest::newRow("negative length") << 50.0 << 1.0 << -6.0;
  QTest::newRow("negative height") << -1.0 << 1.0 << 6.0;
  QTest::newRow("zero length") << 50.0 << 1.0 << 0.0;
  QTest::newRow("nanometre") << 1e-7 << 1.0 << 6.0;
  QTest::newRow("not a number") << nan << 1.0 << 6.0;
}

// Runs the general tank code and the cylinder code on the same inputs, including senseless ones,
// so the two must also agree on how they refuse.
void EndsTest::flatUnchanged()
{
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  const ContentResult cylinder = CylinderContent(h, D, L);
  const ContentResult tank = TankContent(h, TankShape{.diameter = D, .length = L, .ends = FlatEnds});
  QCOMPARE(tank.kind, cylinder.kind);
  // QCOMPARE allows a small tolerance between doubles. Comparing the bit patterns removes it, and
  // also tells 0.0 from -0.0.
  QCOMPARE(std::bit_cast<std::uint64_t>(tank.litres), std::bit_cast<std::uint64_t>(cylinder.litres));
  QCOMPARE(std::bit_cast<std::uint64_t>(tank.percent), std::bit_cast<std::uint64_t>(cylinder.percent));
  QCOMPARE(tank.radius, cylinder.radius);
  // Both values are optionals, so the comparison also holds when neither function has a result,
  // and fails when just one has.
  const std::optional<double> full = TankFullContent(TankShape{.diameter = D, .length = L, .ends = FlatEnds});
  QCOMPARE(full, FullContent(D, L));
}

// Rows at the borders between the kinds, followed by inputs for which no content can be given.
void EndsTest::kinds_data()
{
  QTest::addColumn<TankEnds>("ends");
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  QTest::addColumn<ContentKind>("kind");
  const auto None = ContentKind::CannotCompute;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Twice the end depth, about 0.62008 m: the ends meet and no cylindrical part is left. That
  // length is still accepted, while 0.62 in the row after it is just too short.
  const double shortest = ShortestLength(1.6, KloepperEnds);
  // A height of 0 is a partial fill; there is no separate kind for an empty tank.
  QTest::newRow("empty") << KloepperEnds << 0.0 << 1.6 << 3.75 << ContentKind::Partial;
  QTest::newRow("full") << KorbbogenEnds << 160.0 << 1.6 << 3.75 << ContentKind::Full;
  // 2.01 * 1000 is 2009.9999999999998, below 2010, as for flat ends.
  QTest::newRow("a hair over the diameter") << EllipsoidalEnds << 201.0 << 2.01 << 6.0 << ContentKind::Overfull;
  QTest::newRow("no shell") << KloepperEnds << 40.0 << 1.6 << shortest << ContentKind::Partial;
  QTest::newRow("shorter than its ends") << KloepperEnds << 40.0 << 1.6 << 0.62 << None;
  // Two hemispheres on a diameter of 1 m need 1 m of length. At 0.99 the impossible shape has to
  // win over the height, whether that would be full or, in the next row, overfull.
  QTest::newRow("shorter than its ends, full") << HemisphericalEnds << 100.0 << 1.0 << 0.99 << None;
  QTest::newRow("shorter than its ends, overfull") << HemisphericalEnds << 101.0 << 1.0 << 0.99 << None;
  QTest::newRow("negative length") << EllipsoidalEnds << 50.0 << 1.0 << -6.0 << None;
  QTest::newRow("negative height") << KloepperEnds << -1.0 << 1.6 << 3.75 << None;
  QTest::newRow("not a number") << KloepperEnds << nan << 1.6 << 3.75 << None;
  QTest::newRow("length not a number") << KloepperEnds << 50.0 << 1.6 << nan << None;
  // Height and diameter are both 0 and therefore equal, which counts as full.
  QTest::newRow("no tank, no fill") << KloepperEnds << 0.0 << 0.0 << 1.0 << ContentKind::Full;
  // 10 cm lies above a diameter of -1 m, so the result is Overfull and not a refusal.
  QTest::newRow("negative diameter") << KloepperEnds << 10.0 << -1.0 << 1.0 << ContentKind::Overfull;
  // The square of 1e200 is far beyond the largest double, about 1.8e308.
  QTest::newRow("diameter overflows") << KloepperEnds << 1.0 << 1e200 << 1e201 << None;
  // The length itself fits a double, but the contents would be about 7.85e308 litres, which does
  // not.
  QTest::newRow("length overflows") << HemisphericalEnds << 50.0 << 1.0 << 1e306 << None;
  // D squared times L is about 1e-315, below the smallest normal double of about 2.2e-308, where
  // digits are lost.
  QTest::newRow("volume underflows") << KloepperEnds << 1e-110 << 1e-105 << 1e-105 << None;
  // Built directly, past the checks in EndsFromName, so TankContent has to refuse the radii
  // itself. A knuckle of half the diameter leaves no room for a crown; in the next row a crown
  // radius under half the diameter cannot span the tank.
  QTest::newRow("impossible knuckle") << TankEnds{.kind = EndKind::Torispherical, .crown = 1.0, .knuckle = 0.5} << 50.0
                                      << 1.0 << 3.0 << None;
  QTest::newRow("impossible crown") << TankEnds{.kind = EndKind::Torispherical, .crown = 0.4, .knuckle = 0.1} << 50.0
                                    << 1.0 << 3.0 << None;
}

void EndsTest::kinds()
{
  QFETCH(TankEnds, ends);
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  QFETCH(ContentKind, kind);
  const ContentResult result = TankContent(h, TankShape{.diameter = D, .length = L, .ends = ends});
  QCOMPARE(result.kind, kind);
  // Holds for CannotCompute too: a caller that ignores the kind still gets no infinity or NaN.
  QVERIFY(std::isfinite(result.litres) && std::isfinite(result.percent));
  if (kind == ContentKind::Full)
    QCOMPARE(result.litres, *TankFullContent(TankShape{.diameter = D, .length = L, .ends = ends}));
}

// The depths of the standard ends, from their radii (mpmath to 30 digits).
void EndsTest::depth()
{
  // In units of the diameter the depth is F - sqrt((F - K)² - (0.5 - K)²). For crown 1 and knuckle
  // 0.1 that is 1 - sqrt(0.81 - 0.16), about 0.19377.
  QVERIFY(Near(EndDepthFraction(KloepperEnds), 0.193774225170145034763, 4e-16));
  QVERIFY(Near(EndDepthFraction(KorbbogenEnds), 0.254472732120565764290, 4e-16));
  QVERIFY(Near(EndDepthFraction(Ends("1:0,06")), 0.169337613708192514742, 4e-16));
  QCOMPARE(EndDepthFraction(HemisphericalEnds), 0.5);
  QCOMPARE(EndDepthFraction(EllipsoidalEnds), 0.25);
  QCOMPARE(EndDepthFraction(FlatEnds), 0.0);
  // F = ½ is a hemisphere, whatever the knuckle.
  QVERIFY(Near(EndDepthFraction(Ends("0,5:0,2")), 0.5, 4e-16));
  // The shortest tank consists of its two ends: 2 * 1.6 * 0.19377 gives about 0.62008 m.
  QVERIFY(Near(ShortestLength(1.6, KloepperEnds), 2.0 * 1.6 * 0.193774225170145034763, 4e-16));
  QCOMPARE(ShortestLength(3.0, FlatEnds), 0.0);
}

// The height found for the litres a height holds gives those litres back
// to 14 digits, and lies within a hair of that height.
void EndsTest::heightRoundTrip_data()
{
  QTest::addColumn<TankEnds>("ends");
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  for (const auto& [name, ends] :
       {std::pair{"Klöpper", KloepperEnds}, std::pair{"Korbbogen", KorbbogenEnds},
        std::pair{"hemispheres", HemisphericalEnds}, std::pair{"ellipsoids", EllipsoidalEnds},
        std::pair{"1:0,06", Ends("1:0,06")}, std::pair{"flat", FlatEnds}}) {
    const double D = 1.6;
    // Leaves a cylindrical part of 3 m whatever the ends. A fixed length would give deep ends a
    // shorter shell than flat ones.
    const double L = ShortestLength(D, ends) + 3.0;
    // Height in centimetres at which the liquid passes from knuckle to crown, where the two arcs
    // share a tangent: about 8.889 for Klöpper ends. The other ends have no such point, so 12 is
    // just one more height for them.
    const double kink = ends.kind == EndKind::Torispherical
                            ? 100.0 * D * ends.knuckle * (ends.crown - 0.5) / (ends.crown - ends.knuckle)
                            : 12.0;
    // Runs from nearly empty to nearly full, with the kink, its mirror image above the middle, and
    // exactly half.
    for (const double h : {0.01, 0.37, kink, 55.5, 80.0, 160.0 - kink, 159.9})
      QTest::addRow("%s, %g cm", name, h) << ends << h << D << L;
  }
}

// Goes from height to printed litres, to the height found, and to litres again. Starting from the
// printed value means the search gets rounded input, as when a user types a result back in.
void EndsTest::heightRoundTrip()
{
  QFETCH(TankEnds, ends);
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  const TankShape tank{.diameter = D, .length = L, .ends = ends};
  // The litres as the program prints them, read back.
  const double litres = *NumberFromText(NumberToText(TankContent(h, tank).litres));
  const HeightResult found = FillHeight(litres, tank);
  QCOMPARE(found.kind, HeightKind::Found);
  const double back = TankContent(found.height, tank).litres;
  QVERIFY2(Near(back, litres, 1e-13), qPrintable(Text(found.height) + " gives " + Text(back)));
  // Looser than the check on the litres, because near full the litres hardly change with the
  // height: a rounding in the last printed digit of the litres moves the height by much more.
  QVERIFY2(Near(found.height, h, 1e-9), qPrintable(Text(found.height)));
  // 15 digits and the comma make 16 characters, as in 60,3993192726591. A height of 0.37 that came
  // back with a tail of nines would be longer, since its leading zero takes up a place.
  QVERIFY(Text(found.height).size() <= 16);
}

void EndsTest::heightKinds_data()
{
  QTest::addColumn<TankEnds>("ends");
  QTest::addColumn<double>("litres");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  QTest::addColumn<HeightKind>("kind");
  QTest::addColumn<QString>("height"); // as printed; for MoreThanFull the full tank's litres
  // Computed instead of written out, so that the full row asks for exactly the tank's own limit
  // and must still be Found, at 160 cm.
  const double klopperFull = *TankFullContent(TankShape{.diameter = 1.6, .length = 3.75, .ends = KloepperEnds});
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto Found = HeightKind::Found;
  QTest::newRow("flat, worked example") << FlatEnds << 7334.24516613695 << 2.0 << 6.25 << Found << "80";
  QTest::newRow("flat, 5000 l") << FlatEnds << 5000.0 << 2.0 << 6.25 << Found << "60,3993192726591";
  // 2.01 * 1000 falls just short of 2010 in double, yet the height of the full tank must print as
  // 201.
  QTest::newRow("flat, full 2,01 m") << FlatEnds << *FullContent(2.01, 6.0) << 2.01 << 6.0 << Found << "201";
  QTest::newRow("Klöpper, half") << KloepperEnds << 3551.90598568785 << 1.6 << 3.75 << Found << "80";
  QTest::newRow("Klöpper, nothing") << KloepperEnds << 0.0 << 1.6 << 3.75 << Found << "0";
  QTest::newRow("Klöpper, full") << KloepperEnds << klopperFull << 1.6 << 3.75 << Found << "160";
  // Full is twice the half content of 3551.906, about 7103.81 litres, so 7105 is too much.
  QTest::newRow("Klöpper, more than full")
      << KloepperEnds << 7105.0 << 1.6 << 3.75 << HeightKind::MoreThanFull << Text(klopperFull);
  QTest::newRow("Klöpper, shorter than its ends")
      << KloepperEnds << 100.0 << 1.6 << 0.6 << HeightKind::CannotCompute << "";
  QTest::newRow("Klöpper, not a number") << KloepperEnds << nan << 1.6 << 3.75 << HeightKind::CannotCompute << "";
  QTest::newRow("flat, contents that overflow") << FlatEnds << 5.0 << 5e118 << 52.0 << HeightKind::CannotCompute << "";
}

void EndsTest::heightKinds()
{
  QFETCH(TankEnds, ends);
  QFETCH(double, litres);
  QFETCH(double, D);
  QFETCH(double, L);
  QFETCH(HeightKind, kind);
  QFETCH(QString, height);
  const HeightResult found = FillHeight(litres, TankShape{.diameter = D, .length = L, .ends = ends});
  QCOMPARE(found.kind, kind);
  // For CannotCompute only the kind is compared; the text column stays empty in those rows.
  if (kind == HeightKind::Found)
    QCOMPARE(Text(found.height), height);
  if (kind == HeightKind::MoreThanFull)
    QCOMPARE(Text(found.fullLitres), height);
}

void EndsTest::endsFromName_data()
{
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("decimalPoint");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<TankEnds>("ends");
  QTest::addColumn<QString>("error"); // a part of the message; empty: no message
  const auto custom = [](double crown, double knuckle) {
    return TankEnds{.kind = EndKind::Torispherical, .crown = crown, .knuckle = knuckle};
  };
  // Fills the ends column of the refused rows; endsFromName compares that column only when valid
  // is true.
  const TankEnds none;
  QTest::newRow("flach") << "flach" << false << true << FlatEnds << "";
  QTest::newRow("kloepper") << "kloepper" << false << true << KloepperEnds << "";
  // The decimal sign matters only for the F:K form, so a plain name must be accepted with either
  // setting.
  QTest::newRow("korbbogen") << "korbbogen" << true << true << KorbbogenEnds << "";
  QTest::newRow("halbkugel") << "halbkugel" << false << true << HemisphericalEnds << "";
  QTest::newRow("ellipse") << "ellipse" << false << true << EllipsoidalEnds << "";
  QTest::newRow("F:K") << "1:0,06" << false << true << custom(1.0, 0.06) << "";
  QTest::newRow("F:K, --punkt") << "1.5:0.06" << true << true << custom(1.5, 0.06) << "";
  // Typing the radii of a standard end must give a value equal to the named constant.
  QTest::newRow("F:K, Klöpper's radii") << "1:0,1" << false << true << KloepperEnds << "";
  QTest::newRow("F:K, a hemisphere's crown") << "0,5:0,2" << false << true << custom(0.5, 0.2) << "";
  QTest::newRow("F:K, knuckle 0") << "1:0" << false << false << none << "Krempenradius K muss größer als 0";
  QTest::newRow("F:K, knuckle negative") << "1:-0,1" << false << false << none << "Krempenradius K";
  QTest::newRow("F:K, knuckle ½") << "1:0,5" << false << false << none << "kleiner als 0,5 sein";
  // The limit in the message is written with the decimal sign in force, here 0.5 and not 0,5.
  QTest::newRow("F:K, knuckle ½, --punkt") << "1:0.5" << true << false << none << "kleiner als 0.5 sein";
  QTest::newRow("F:K, crown below ½") << "0,4:0,1" << false << false << none << "Wölbradius F muss mindestens 0,5";
  // A crown of 0.5 is allowed, so only the knuckle may be blamed.
  QTest::newRow("F:K, crown and knuckle ½")
      << "0,5:0,5" << false << false << none << "Krempenradius K muss größer als 0 und kleiner als 0,5";
  // The upper limit is inclusive: 1000,5 is refused and 1000, in the next row, is accepted.
  QTest::newRow("F:K, flatter than 1000 D") << "1000,5:0,1" << false << false << none << "höchstens 1000";
  QTest::newRow("F:K, 1000 D") << "1000:0,1" << false << true << custom(1000.0, 0.1) << "";
  QTest::newRow("F:K, point without --punkt") << "1:0.06" << false << false << none << "zwei Zahlen";
  QTest::newRow("F:K, comma with --punkt") << "1:0,06" << true << false << none << "z. B. 1:0.1";
  QTest::newRow("F:K, knuckle missing") << "1:" << false << false << none << "zwei Zahlen";
  QTest::newRow("F:K, three numbers") << "1:0,1:2" << false << false << none << "zwei Zahlen";
  // 1E400 exceeds the range of double and is reported like text that is no number.
  QTest::newRow("F:K, beyond double") << "1E400:0,1" << false << false << none << "zwei Zahlen";
  // Names are case-sensitive. An unknown name gives neither ends nor a message, so callers must
  // test ends and not rely on the error text.
  QTest::newRow("unknown") << "Kloepper" << false << false << none << "";
  QTest::newRow("umlaut") << QStringLiteral("klöpper") << false << false << none << "";
  QTest::newRow("empty") << "" << false << false << none << "";
}

void EndsTest::endsFromName()
{
  QFETCH(QString, name);
  QFETCH(bool, decimalPoint);
  QFETCH(bool, valid);
  QFETCH(TankEnds, ends);
  QFETCH(QString, error);
  const EndsParse parsed = EndsFromName(name.toStdString(), decimalPoint);
  // Comes first so that *parsed.ends below is reached only when there is a value.
  QCOMPARE(parsed.ends.has_value(), valid);
  if (valid)
    QVERIFY(*parsed.ends == ends);
  // An expected empty error demands an empty message. Otherwise a fragment is enough, so the
  // wording around it may change.
  if (error.isEmpty())
    QCOMPARE(QString::fromStdString(parsed.error), QString());
  else
    QVERIFY2(QString::fromStdString(parsed.error).contains(error), parsed.error.c_str());
}

void EndsTest::endsNames_data()
{
  QTest::addColumn<TankEnds>("ends");
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("title");
  QTest::newRow("flat") << FlatEnds << "flach"
                        << "Flache Böden";
  QTest::newRow("Klöpper") << KloepperEnds << "kloepper"
                           << "Klöpperböden DIN 28011";
  QTest::newRow("Korbbogen") << KorbbogenEnds << "korbbogen"
                             << "Korbbogenböden DIN 28013";
  QTest::newRow("hemispheres") << HemisphericalEnds << "halbkugel"
                               << "Halbkugelböden";
  QTest::newRow("ellipsoids") << EllipsoidalEnds << "ellipse"
                              << "Elliptische Böden (2:1)";
  QTest::newRow("custom") << Ends("1:0,06") << "1:0,06"
                          << "Torisphärische Böden R = 1 D, r = 0,06 D";
  // 1.25 and 0.125 are exact in binary, while the 0,06 above is not; both must come back equal
  // after printing and parsing.
  QTest::newRow("custom, fractions") << Ends("1,25:0,125") << "1,25:0,125"
                                     << "Torisphärische Böden R = 1,25 D, r = 0,125 D";
}

// Each name reads back as the ends it names.
void EndsTest::endsNames()
{
  QFETCH(TankEnds, ends);
  QFETCH(QString, name);
  QFETCH(QString, title);
  QCOMPARE(QString::fromStdString(EndsName(ends)), name);
  QCOMPARE(QString::fromStdString(EndsTitle(ends)), title);
  const EndsParse back = EndsFromName(EndsName(ends));
  // The first operand guards the dereference: a printed name that does not parse fails the check
  // instead of reading an empty optional.
  QVERIFY(back.ends && *back.ends == ends);
}

// Supplies main with a QCoreApplication, so the tests run without a display. The moc output has to
// be included here because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(EndsTest)
#include "ends_test.moc"
