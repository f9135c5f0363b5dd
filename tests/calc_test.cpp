// SPDX-License-Identifier: GPL-3.0-or-later
#include "calc/cylinder_content.h"
#include "calc/number_text.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pegulon;

// QTest::addColumn and QFETCH look ContentKind up by its metatype, which this macro declares. It
// specialises a template in the global namespace, so it has to stay outside any namespace block.
Q_DECLARE_METATYPE(ContentKind)

namespace {

// Agreement to a number of significant digits.
bool SameDigits(double actual, double expected, int digits)
{
  // An expected zero asks for exact zero, whatever digits says. Negative zero passes too, as it
  // compares equal.
  if (expected == 0.0)
    return actual == 0.0;
  // The tolerance is relative: 7334.2451661 with 8 digits allows a difference of about 0.00007. A
  // NaN or infinite actual value fails the comparison. With 0 digits almost anything near the
  // expected value would pass, so use that only in rows that expect 0.0.
  return std::fabs(actual - expected) <= std::fabs(expected) * std::pow(10.0, -digits);
}

} // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data, if there is one. That slot fills a table, and the test body then runs once per row and
// fetches the columns by name. A new table test therefore needs both slots, with matching names.
// The last pair feeds the text from NumberToText back into NumberFromText.
class CalcTest : public QObject {
  Q_OBJECT
private slots:
  void content_data();
  void content();
  void contentText_data();
  void contentText();
  void arcCos();
  void numberToText_data();
  void numberToText();
  void groupedThousands_data();
  void groupedThousands();
  void numberFromText_data();
  void numberFromText();
  void roundTrip_data();
  void roundTrip();
};

void CalcTest::content_data()
{
  // Each row must stream its values in the order and with the exact types of these columns, and
  // QFETCH repeats both name and type. The expected values show the units: h is in centimetres, D
  // and L are in metres.
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  QTest::addColumn<ContentKind>("kind");
  QTest::addColumn<double>("litres");
  QTest::addColumn<double>("percent");
  QTest::addColumn<int>("digits");

  const auto Partial = ContentKind::Partial;
  const auto Full = ContentKind::Full;
  const auto Overfull = ContentKind::Overfull;
  const auto None = ContentKind::CannotCompute;
  QTest::newRow("80/2/6,25") << 80.0 << 2.0 << 6.25 << Partial << 7334.2451661 << 37.353004 << 8;
  QTest::newRow("half full") << 50.0 << 1.0 << 6.0 << Partial << 2356.1944901923 << 50.0 << 12;
  // This row and the next mirror each other: 921.2773 and 3791.1117 add up to the full 4712.389
  // litres, and the two percentages to 100. A quarter of the height holds less than a quarter of
  // the volume because the circle is narrow at the bottom.
  QTest::newRow("quarter") << 25.0 << 1.0 << 6.0 << Partial << 921.2773 << 19.5501109 << 7;
  QTest::newRow("three quarters") << 75.0 << 1.0 << 6.0 << Partial << 3791.1117 << 80.4498891 << 7;
  QTest::newRow("empty") << 0.0 << 1.0 << 6.0 << Partial << 0.0 << 0.0 << 0;
  QTest::newRow("full") << 100.0 << 1.0 << 6.0 << Full << 4712.3889803847 << 0.0 << 12;
  // Height and diameter are both zero and thus equal, which counts as full with 0 litres and not
  // as an error.
  QTest::newRow("no tank, no fill") << 0.0 << 0.0 << 6.0 << Full << 0.0 << 0.0 << 0;
  QTest::newRow("overfull") << 100.5 << 1.0 << 6.0 << Overfull << 0.0 << 0.0 << 0;
  // 2.01 * 1000 is 2009.9999999999998, below 2010.
  QTest::newRow("2,01 below 2010") << 201.0 << 2.01 << 6.0 << Overfull << 0.0 << 0.0 << 0;
  // 4.03 * 1000 lies just above 4030: a hair more than full.
  QTest::newRow("4,03 above 4030") << 403.0 << 4.03 << 1.0 << Partial << 12755.5730333229 << 100.000000011 << 11;
  // 10 cm is more than a diameter of -1 m, so the plain comparison gives Overfull.
  QTest::newRow("negative diameter") << 10.0 << -1.0 << 6.0 << Overfull << 0.0 << 0.0 << 0;
  // The sign of the length carries through to the litres, while the percentage, a ratio, stays
  // positive.
  QTest::newRow("negative length") << 50.0 << 1.0 << -6.0 << Partial << -2356.1944901923 << 50.0 << 12;
  QTest::newRow("negative height") << -1.0 << 1.0 << 6.0 << None << 0.0 << 0.0 << 0;
  QTest::newRow("zero length") << 50.0 << 1.0 << 0.0 << None << 0.0 << 0.0 << 0;
  QTest::newRow("zero length, empty") << 0.0 << 1.0 << 0.0 << None << 0.0 << 0.0 << 0;
  // Here -500 cm lies below the diameter of -1 m, so the case is not Overfull as in the row with
  // only the diameter negative.
  QTest::newRow("negative height, negative diameter") << -500.0 << -1.0 << 6.0 << None << 0.0 << 0.0 << 0;
  QTest::newRow("diameter overflows") << 1.0 << 1e200 << 1.0 << None << 0.0 << 0.0 << 0;
  // Both sides come to 1e307 mm, so the tank is exactly full. Its volume still exceeds the largest
  // double, about 1.8e308, and the full case has to report that as well.
  QTest::newRow("full, overflows") << 1e306 << 1e304 << 1.0 << None << 0.0 << 0.0 << 0;
  QTest::newRow("length overflows") << 50.0 << 1.0 << 1e306 << None << 0.0 << 0.0 << 0;
  // A nanometre of liquid: alpha and w cancel to a hair below zero.
  QTest::newRow("nanometre fill") << 1e-7 << 1.0 << 6.0 << Partial << 0.0 << 0.0 << 0;
  QTest::newRow("sub-nanometre fill") << 1e-10 << 1.0 << 6.0 << Partial << 0.0 << 0.0 << 0;
  QTest::newRow("fill tiny against a huge tank")
      << 12345678.0 << 8.9012345678956784e16 << 7.0 << Partial << 0.0 << 0.0 << 0;
  // Squares below the smallest normal double keep too few digits.
  QTest::newRow("diameter squared underflows") << 8e-163 << 1e-164 << 1e-4 << None << 0.0 << 0.0 << 0;
  // The squared diameter, about 1.6e-323 in square millimetres, has lost nearly all its digits.
  // The long tank lifts the product far back into the normal range, so a check on the litres alone
  // would not notice.
  QTest::newRow("underflow with a long tank") << 32e-164 << 4e-165 << 1e37 << None << 0.0 << 0.0 << 0;
  QTest::newRow("length underflows") << 50.0 << 1.0 << 1e-320 << None << 0.0 << 0.0 << 0;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Every ordering comparison with NaN is false, so it must not slip past the range checks and end
  // up as Partial.
  QTest::newRow("not a number") << nan << 1.0 << 6.0 << None << 0.0 << 0.0 << 0;
}

void CalcTest::content()
{
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  QFETCH(ContentKind, kind);
  QFETCH(double, litres);
  QFETCH(double, percent);
  QFETCH(int, digits);

  const ContentResult result = CylinderContent(h, D, L);
  QCOMPARE(result.kind, kind);
  // Rows of the other two kinds carry 0.0 only to fill the columns; their numbers are not
  // compared. Full rows have their litres compared but not their percent.
  if (kind == ContentKind::Full || kind == ContentKind::Partial) {
    // On failure the value is printed with 17 significant digits, enough to identify a double
    // exactly.
    QVERIFY2(SameDigits(result.litres, litres, digits), qPrintable(QString::number(result.litres, 'g', 17)));
    QVERIFY(std::isfinite(result.litres));
  }
  if (kind == ContentKind::Partial) {
    QVERIFY2(SameDigits(result.percent, percent, digits), qPrintable(QString::number(result.percent, 'g', 17)));
    // The radius is in millimetres: D = 2.0 gives 1000.
    QCOMPARE(result.radius, D * 1000.0 / 2.0);
  }
}

// The litres as the result field shows them, all 15 digits: the last one
// depends on the order of every operation and on how each square is taken.
// The rows from 3,4 / 2,71 / 7,93 on come out one or more units different
// in the last places where a square is taken by a maths library's pow, as a
// build without optimisation does; every build must show the same text.
void CalcTest::contentText_data()
{
  QTest::addColumn<double>("h");
  QTest::addColumn<double>("D");
  QTest::addColumn<double>("L");
  QTest::addColumn<QString>("text");
  QTest::newRow("full") << 100.0 << 1.0 << 6.0 << "4712,38898038469";
  QTest::newRow("half full") << 50.0 << 1.0 << 6.0 << "2356,19449019234";
  QTest::newRow("80/2/6,25") << 80.0 << 2.0 << 6.25 << "7334,24516613695";
  QTest::newRow("empty") << 0.0 << 1.0 << 6.0 << "0";
  QTest::newRow("wider than the result field") << 1.0 << 0.3 << 0.5 << "0,361474866281513";
  QTest::newRow("3,4/2,71/7,93") << 3.4 << 2.71 << 7.93 << "108,711015592999";
  // Leading zeros do not count towards the 15 digits: the digits shown start at 994.
  QTest::newRow("0,1/1,59/1,87") << 0.1 << 1.59 << 1.87 << "0,0994024173400578";
  QTest::newRow("8,7/3,95/10,15") << 8.7 << 3.95 << 10.15 << "685,632792168587";
  QTest::newRow("4,4/2,24/5,3") << 4.4 << 2.24 << 5.3 << "97,0379748799251";
  QTest::newRow("42,6/3,43/10,91") << 42.6 << 3.43 << 10.91 << "7205,13319830484";
  QTest::newRow("56,8/3,02/4,1") << 56.8 << 3.02 << 4.1 << "3828,96659000009";
}

void CalcTest::contentText()
{
  QFETCH(double, h);
  QFETCH(double, D);
  QFETCH(double, L);
  QFETCH(QString, text);
  const ContentResult result = CylinderContent(h, D, L);
  // Comparing text makes this stricter than content(), which accepts a tolerance for each row.
  QCOMPARE(QString::fromStdString(NumberToText(result.litres)), text);
}

void CalcTest::arcCos()
{
  QCOMPARE(ArcCos(1.0), 0.0);
  // Negative zero equals 0.0, so the comparison above cannot see a wrong sign.
  QVERIFY(std::signbit(ArcCos(1.0)) == false);
  QCOMPARE(ArcCos(0.0), Pi() / 2.0);
  // Four epsilons are about 9e-16, much tighter than the relative 1e-12 QCOMPARE allows for
  // doubles.
  QVERIFY(std::fabs(ArcCos(-0.5) - 2.0 * Pi() / 3.0) <= 4.0 * std::numeric_limits<double>::epsilon());
  QVERIFY(std::fabs(ArcCos(0.5) - std::acos(0.5)) <= 4.0 * std::numeric_limits<double>::epsilon());
  QCOMPARE(Pi(), 3.141592653589793);
}

void CalcTest::numberToText_data()
{
  QTest::addColumn<double>("value");
  QTest::addColumn<QString>("text");
  QTest::newRow("whole") << 50.0 << "50";
  QTest::newRow("zero") << 0.0 << "0";
  // The minus sign of a negative zero must not reach the text.
  QTest::newRow("negative zero") << -0.0 << "0";
  QTest::newRow("comma") << 6.25 << "6,25";
  QTest::newRow("negative") << -2.5 << "-2,5";
  QTest::newRow("15 digits") << 1.0 / 3.0 << "0,333333333333333";
  QTest::newRow("rounded up") << 2.0 / 3.0 << "0,666666666666667";
  QTest::newRow("smallest plain") << 0.0001 << "0,0001";
  QTest::newRow("exponent below 0.0001") << 0.00001 << "1E-05";
  QTest::newRow("percent in exponent form") << 0.00005 << "5E-05";
  // This is the largest whole number that fits 15 digits. The next one, 10^15, needs 16 and
  // switches to exponent form.
  QTest::newRow("largest plain") << 999999999999999.0 << "999999999999999";
  QTest::newRow("10^15") << 1e15 << "1E+15";
  // Rounding to 15 significant digits turns 1.23456789012345678 into 1,23456789012346. The
  // exponent has at least two digits and grows to three when needed.
  QTest::newRow("big") << 123456789012345678.0 << "1,23456789012346E+17";
  QTest::newRow("three exponent digits") << 1.5e-300 << "1,5E-300";
  QTest::newRow("a hair over 100") << 100.000000011 << "100,000000011";
  QTest::newRow("no grouping") << 1234567.5 << "1234567,5";
}

void CalcTest::numberToText()
{
  QFETCH(double, value);
  QFETCH(QString, text);
  QCOMPARE(QString::fromStdString(NumberToText(value)), text);
}

void CalcTest::groupedThousands_data()
{
  QTest::addColumn<QString>("number");
  QTest::addColumn<QString>("grouped");
  QTest::newRow("three digits") << "700"
                                << "700";
  QTest::newRow("four digits") << "7002"
                               << "7\u202F002";
  QTest::newRow("a decimal stays whole") << "7002,4"
                                         << "7\u202F002,4";
  QTest::newRow("long decimals are not grouped") << "5695,12345"
                                                 << "5\u202F695,12345";
  // Groups count from the right, and the sign is not a digit: "-123456" would get no separator
  // after the minus.
  QTest::newRow("seven digits, negative") << "-1234567"
                                          << "-1\u202F234\u202F567";
  // Grouping accepts a point as the decimal mark, though NumberFromText refuses one.
  QTest::newRow("decimal point") << "17846.5"
                                 << "17\u202F846.5";
  QTest::newRow("exponent form as it is") << "1,5E+300"
                                          << "1,5E+300";
  // Text without a number, such as this dash, passes through unchanged.
  QTest::newRow("no number") << "–"
                             << "–";
}

void CalcTest::groupedThousands()
{
  QFETCH(QString, number);
  QFETCH(QString, grouped);
  QCOMPARE(QString::fromStdString(GroupedThousands(number.toStdString())), grouped);
}

void CalcTest::numberFromText_data()
{
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("valid");
  QTest::addColumn<double>("value");
  QTest::newRow("digits") << "80" << true << 80.0;
  QTest::newRow("comma") << "6,25" << true << 6.25;
  // Digits may be missing on one side of the comma, but not on both, as the lone comma further
  // down shows.
  QTest::newRow("leading comma") << ",5" << true << 0.5;
  QTest::newRow("trailing comma") << "5," << true << 5.0;
  QTest::newRow("leading zeros") << "007" << true << 7.0;
  QTest::newRow("blanks around") << "  6,25\t" << true << 6.25;
  // Longer than the room a reading gets on the stack.
  QTest::newRow("hundreds of leading zeros") << QString(300, QLatin1Char('0')) + "6,25" << true << 6.25;
  // Long input must be checked as strictly as short input.
  QTest::newRow("hundreds of digits, two commas") << QString(300, QLatin1Char('1')) + ",2,5" << false << 0.0;
  QTest::newRow("minus") << "-3" << true << -3.0;
  QTest::newRow("plus") << "+3" << true << 3.0;
  QTest::newRow("exponent") << "1E-05" << true << 0.00001;
  QTest::newRow("exponent with comma") << "1,5E+03" << true << 1500.0;
  QTest::newRow("small e") << "2e3" << true << 2000.0;
  QTest::newRow("empty") << "" << false << 0.0;
  QTest::newRow("blanks only") << "   " << false << 0.0;
  QTest::newRow("lone comma") << "," << false << 0.0;
  QTest::newRow("two commas") << "1,2,3" << false << 0.0;
  // A point is refused outright, so "1.000" can be read neither as one nor as a thousand.
  QTest::newRow("point is no separator") << "6.25" << false << 0.0;
  QTest::newRow("point as thousands") << "1.000" << false << 0.0;
  QTest::newRow("letters") << "abc" << false << 0.0;
  QTest::newRow("unit after number") << "80 cm" << false << 0.0;
  QTest::newRow("blank inside") << "1 2" << false << 0.0;
  QTest::newRow("exponent without digits") << "1E" << false << 0.0;
  QTest::newRow("exponent alone") << "E5" << false << 0.0;
  QTest::newRow("two signs") << "--1" << false << 0.0;
  QTest::newRow("sign alone") << "-" << false << 0.0;
  QTest::newRow("sign behind") << "1-" << false << 0.0;
  // The C library's strtod accepts hexadecimal, "inf" and "nan"; NumberFromText must refuse all
  // three.
  QTest::newRow("hexadecimal") << "0x10" << false << 0.0;
  QTest::newRow("infinity") << "inf" << false << 0.0;
  QTest::newRow("nan") << "nan" << false << 0.0;
  QTest::newRow("beyond double") << "1E400" << false << 0.0;
  QTest::newRow("fullwidth digit") << QStringLiteral("１") << false << 0.0;
  QTest::newRow("umlaut") << QStringLiteral("5ä") << false << 0.0;
  // The literal is split because "\05" would be read as a single octal escape. The length 3 is
  // given explicitly, since otherwise the string would end at the nul and read as a valid 5.
  QTest::newRow("nul inside") << QString::fromLatin1("5\0"
                                                     "5",
                                                     3)
                              << false << 0.0;
}

void CalcTest::numberFromText()
{
  QFETCH(QString, text);
  QFETCH(bool, valid);
  QFETCH(double, value);
  const std::optional<double> number = NumberFromText(text.toStdString());
  // A failed QCOMPARE returns from the test, so number holds a value whenever the dereference
  // below is reached.
  QCOMPARE(number.has_value(), valid);
  if (valid)
    QCOMPARE(*number, value);
}

void CalcTest::roundTrip_data()
{
  QTest::addColumn<double>("value");
  QTest::newRow("whole") << 50.0;
  QTest::newRow("fraction") << 6.25;
  QTest::newRow("negative") << -0.125;
  QTest::newRow("tiny") << 0.00005;
  QTest::newRow("huge") << 1.5e200;
  QTest::newRow("litres") << 7334.2451661;
  QTest::newRow("third") << 1.0 / 3.0;
  QTest::newRow("percent") << CylinderContent(80.0, 2.0, 6.25).percent;
  QTest::newRow("very large") << 1e300;
  // Rounded to 15 digits, this value becomes slightly smaller than the smallest normal double.
  // Reading must accept such a subnormal result and not reject it as an underflow.
  QTest::newRow("smallest normal") << std::numeric_limits<double>::min();
}

// A text the program writes reads back as the number it shows.
void CalcTest::roundTrip()
{
  QFETCH(double, value);
  const std::string text = NumberToText(value);
  const std::optional<double> back = NumberFromText(text);
  QVERIFY2(back.has_value(), text.c_str());
  // Text is compared first because 15 digits do not always restore the same double, but the number
  // read back must give the same text again.
  QCOMPARE(NumberToText(*back), text);
  // Rounding to 15 significant digits can shift a value by up to 5 parts in 10^15, so only 14
  // digits are required to agree.
  QVERIFY(SameDigits(*back, value, 14));
}

// Provides a main() that runs the tests with a QCoreApplication, so no display is needed. The moc
// include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(CalcTest)
#include "calc_test.moc"
