// SPDX-License-Identifier: GPL-3.0-or-later
// Outside text made safe: quoted for a terminal, written as a CSV cell.
#include "text/csv_cell.h"
#include "text/outside_text.h"

#include <QTest>

#include <string>

using namespace pegulon;

// Checks QuotedText and CsvTextCell against tables of input and expected output. Each _data slot
// fills the rows and Qt Test then runs the slot of the same name once per row, so the column names
// must match the QFETCH variables. The metatype declaration lets std::string serve as a column
// type. The CSV half also goes back through CsvCellText, so both directions have to agree.
Q_DECLARE_METATYPE(std::string)

class TextTest : public QObject {
  Q_OBJECT
private slots:
  void quoted_data();
  void quoted();
  void csvCell_data();
  void csvCell();
};

void TextTest::quoted_data()
{
  QTest::addColumn<std::string>("text");
  QTest::addColumn<std::string>("quoted");
  using namespace std::string_literals;
  QTest::newRow("plain") << "80,5"s
                         << "„80,5“"s;
  QTest::newRow("umlauts and euro stay") << "Füllhöhe €"s
                                         << "„Füllhöhe €“"s;
  QTest::newRow("terminal title and colour") << "\x1b]0;X\a\x1b[31mrot"s
                                             << "„\\x1b]0;X\\x07\\x1b[31mrot“"s;
  // The s suffix keeps the length: a plain char pointer would end at the NUL and the row would
  // test "98" alone.
  QTest::newRow("NUL does not end it") << "98\0 l"s
                                       << "„98\\x00 l“"s;
  QTest::newRow("tab, line break, DEL") << "a\tb\nc\x7f"s
                                        << "„a\\x09b\\x0ac\\x7f“"s;
  QTest::newRow("C1 control CSI as code point") << "a\xc2\x9b"
                                                   "31m"s
                                                << "„a\\u009b31m“"s;
  QTest::newRow("no-break space is no control") << "a\xc2\xa0z"s
                                                << "„a\xc2\xa0z“"s;
  QTest::newRow("lone continuation byte") << "a\x9b"
                                             "b"s
                                          << "„a\\x9bb“"s;
  QTest::newRow("cut off at the end") << "\xc3"s
                                      << "„\\xc3“"s;
  // c0 af would decode to 2f, a slash, in one byte more than it needs; as invalid UTF-8 it is
  // escaped byte by byte.
  QTest::newRow("overlong slash") << "\xc0\xaf"s
                                  << "„\\xc0\\xaf“"s;
  QTest::newRow("surrogate") << "\xed\xa0\x80"s
                             << "„\\xed\\xa0\\x80“"s;
  // These bytes would decode to U+110000, the first value past the Unicode range.
  QTest::newRow("beyond U+10FFFF") << "\xf4\x90\x80\x80"s
                                   << "„\\xf4\\x90\\x80\\x80“"s;
  QTest::newRow("four bytes valid") << "\xf0\x9f\x9b\xa2"s
                                    << "„\xf0\x9f\x9b\xa2“"s;
  QTest::newRow("right-to-left override and isolate") << "Tank \u202e1 l\u2066x\u2069"s
                                                      << "„Tank \\u202e1 l\\u2066x\\u2069“"s;
  QTest::newRow("zero width, byte order mark, line separator") << "a\u200bb\ufeffc\u2028d"s
                                                               << "„a\\u200bb\\ufeffc\\u2028d“"s;
  // Above U+FFFF the escape is \U with eight digits.
  QTest::newRow("tag character beyond the plane") << "x\U000E0041"s
                                                  << "„x\\U000e0041“"s;
}

// Every escape is ASCII and printable, so nothing quoted can reach a
// terminal as a command, and the valid text around it stays as typed.
void TextTest::quoted()
{
  QFETCH(std::string, text);
  QFETCH(std::string, quoted);
  QCOMPARE(QByteArray::fromStdString(QuotedText(text)), QByteArray::fromStdString(quoted));
  // Holds for the rows with broken input too, since their stray bytes come out as ASCII escapes.
  QCOMPARE(IsUtf8(QuotedText(text)), true);
}

void TextTest::csvCell_data()
{
  QTest::addColumn<std::string>("text");
  QTest::addColumn<std::string>("cell");
  using namespace std::string_literals;
  QTest::newRow("plain") << "Heizöl"s
                         << "Heizöl"s;
  QTest::newRow("empty") << ""s
                         << ""s;
  // The apostrophe goes inside the quotes, before the equals sign, and inner quotes are doubled.
  QTest::newRow("formula") << "=HYPERLINK(\"http://x\";\"y\")"s
                           << "\"'=HYPERLINK(\"\"http://x\"\";\"\"y\"\")\""s;
  QTest::newRow("plus") << "+1"s
                        << "'+1"s;
  QTest::newRow("minus") << "-2+3"s
                         << "'-2+3"s;
  QTest::newRow("at") << "@SUM(A1)"s
                      << "'@SUM(A1)"s;
  QTest::newRow("tab") << "\t=1"s
                       << "'\t=1"s;
  QTest::newRow("carriage return") << "\r=1"s
                                   << "\"'\r=1\""s;
  // A leading apostrophe gets another, so that taking one off on reading gives back '=1 and not
  // =1.
  QTest::newRow("apostrophe itself") << "'=1"s
                                     << "''=1"s;
  QTest::newRow("inside is harmless") << "a=b-c"s
                                      << "a=b-c"s;
  QTest::newRow("semicolon quoted") << "a;b"s
                                    << "\"a;b\""s;
  QTest::newRow("line break quoted") << "a\nb"s
                                     << "\"a\nb\""s;
}

// The cell, and the text read back from it once its quotes are gone.
void TextTest::csvCell()
{
  QFETCH(std::string, text);
  QFETCH(std::string, cell);
  QCOMPARE(QByteArray::fromStdString(CsvTextCell(text)), QByteArray::fromStdString(cell));
  std::string unquoted = cell;
  if (unquoted.size() >= 2 && unquoted.front() == '"') {
    unquoted = unquoted.substr(1, unquoted.size() - 2);
    // After the erase, at stands on the quote that is kept and ++at steps past it, so four quotes
    // in a row become two, not one.
    for (std::size_t at = 0; (at = unquoted.find("\"\"", at)) != std::string::npos; ++at)
      unquoted.erase(at, 1);
  }
  QCOMPARE(QByteArray::fromStdString(std::string(CsvCellText(unquoted))), QByteArray::fromStdString(text));
}

QTEST_APPLESS_MAIN(TextTest)
#include "text_test.moc"
