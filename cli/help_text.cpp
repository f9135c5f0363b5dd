// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/help_text.h"

#include "cli/options.h"

#include <algorithm>
#include <string_view>

namespace pegulon::cli {

namespace {

// Builds the texts for --help and --version and the manual page's option list. HelpText and
// ManualOptions both walk Options() in table order, so an option added to the table reaches both
// without a change here; the usage lines, the introduction and the exit statuses are written out
// by hand in HelpText. For the terminal, Wrapped breaks the prose at LineWidth columns, indent
// included. For the manual page, Roff escapes the same table texts and leaves the line breaking to
// roff. The functions share no changing state and can be called in any order.
constexpr std::size_t LineWidth = 79;

// Counts the bytes that do not continue a UTF-8 character, so an umlaut takes one column:
// "Füllhöhe" is 10 bytes but 8 columns. With size() instead, lines with umlauts would break too
// early. Each code point counts as one column, so double-width or combining characters would be
// measured wrongly.
std::size_t DisplayWidth(std::string_view text)
{
  // Continuation bytes have the form 10xxxxxx. Of the two bytes of "ü", C3 and BC, the mask turns
  // the first into C0, which counts, and the second into 80, which does not.
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Words filled into lines of LineWidth columns, each begun by indent blanks.
std::string Wrapped(std::string_view text, std::size_t indent)
{
  // The text is built in one pass; column holds the columns used in the current line, and 0 means
  // that nothing, not even the indent, has been written to it yet.
  std::string out;
  std::size_t column = 0;
  std::size_t start = 0;
  // Skips any run of blanks, so several blanks in the text come out as one blank or one line
  // break. Only the blank separates words: a newline inside the text would stay part of a word and
  // be counted as a column.
  while ((start = text.find_first_not_of(' ', start)) != std::string_view::npos) {
    // find gives npos for the last word; the minimum turns that into the end of the text, so that
    // start ends up there and the next search finds nothing.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    const std::string_view word = text.substr(start, end - start);
    // The 1 is the blank before the word. With 70 columns used, a word of 8 still fits (70 + 1 + 8
    // = 79) and one of 9 starts a new line. A word wider than the line is never split: it gets a
    // line of its own and runs over the edge.
    if (column > 0 && column + 1 + DisplayWidth(word) > LineWidth) {
      out.push_back('\n');
      column = 0;
    }
    // Reached for the first word and after each break. With an indent of 0 column stays 0 here,
    // but the word added below makes it positive again, as a word has at least one character.
    if (column == 0) {
      out.append(indent, ' ');
      column = indent;
    } else {
      out.push_back(' ');
      ++column;
    }
    out.append(word);
    column += DisplayWidth(word);
    start = end;
  }
  // The last line is closed here, so callers append the next part directly. An empty text gives a
  // single empty line.
  out.push_back('\n');
  return out;
}

// Text for roff: its escape character doubled, minus signs as such, and
// no line that roff would take for a request.
std::string Roff(std::string_view text)
{
  std::string out;
  // Works byte by byte, which leaves UTF-8 intact because the characters treated here are all
  // ASCII. The look back at text[i - 1] goes to the source, not to the escaped output: 2,"l_m"
  // becomes 2,\:"l_m", where \: allows a break without printing anything.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // JSON has no blanks to break a line at; roff may break after a comma
    // between its members.
    if (i > 0 && c == '"' && text[i - 1] == ',')
      out.append("\\:");
    // A backslash becomes \e, which prints roff's escape character, and a hyphen becomes \-, so
    // "--liter" is written as \-\-liter and stays a minus sign that can be copied into a shell.
    if (c == '\\')
      out.append("\\e");
    else if (c == '-')
      out.append("\\-");
    else
      out.push_back(c);
  }
  // A full stop or an apostrophe starts a request only at the beginning of a line, and \& puts a
  // character of no width before it. Only the first character is tested, so the text must be a
  // single line. Double quotes are not escaped, so a text that goes into a quoted macro argument
  // must contain none.
  if (!out.empty() && (out.front() == '.' || out.front() == '\''))
    out.insert(0, "\\&");
  return out;
}

// The heading of an option in --help: the alias, if there is one, then the name, then the
// arguments, as in "-h, --help" or "--hoehe LITER D L | -".
std::string Synopsis(const OptionSpec& option)
{
  std::string text(option.name);
  if (!option.alias.empty())
    text = std::string(option.alias) + ", " + text;
  if (!option.arguments.empty())
    text += " " + std::string(option.arguments);
  return text;
}

} // namespace

// Joins the usage lines, the introduction, the option list and the exit statuses into one text and
// returns it without printing.
std::string HelpText()
{
  // The usage lines carry their own line breaks and do not go through Wrapped, which would swallow
  // the two leading blanks and does not treat a newline as a break. A new task or tank form has to
  // be added here by hand.
  std::string out = "Aufruf: pegulon\n"
                    "  oder: pegulon --liter H D L | - [OPTION …]\n"
                    "  oder: pegulon --hoehe LITER D L | - [OPTION …]\n"
                    "  oder: pegulon --peiltabelle D L [OPTION …]\n"
                    "  oder: pegulon --form kugel --liter H D | --hoehe LITER D | --peiltabelle D [OPTION …]\n"
                    "  oder: pegulon --tabelle DATEI --liter H | --hoehe LITER | --peiltabelle [OPTION …]\n"
                    "  oder: pegulon --buch-tank NAME D L | --buch-peilung H | --buch-lieferung LITER [OPTION …]\n"
                    "  oder: pegulon --buch-tank NAME --tabelle DATEI [--anzahl N] [OPTION …]\n"
                    "  oder: pegulon --buch | --prognose | --gradtage DATEI [OPTION …]\n"
                    "  oder: pegulon --mqtt HOST[:PORT] --thema TOPIC [OPTION …]\n";
  out += Wrapped("Berechnet den Inhalt eines liegenden Tanks aus der Füllhöhe H in cm, dem Tankdurchmesser D in m "
                 "und der Tanklänge L in m, eines stehenden Tanks (L ist dann seine Höhe über alles), einer Kugel "
                 "oder nach der Peiltabelle des Herstellers, auch für mehrere verbundene Tanks. Ohne Argumente öffnet "
                 "sich das Fenster. Zahlen stehen wie im Fenster "
                 "mit Dezimalkomma und ohne Tausenderpunkte; „1.000“ ist ohne --punkt keine Zahl. Das Tankbuch "
                 "hält Peilungen und Lieferungen je Tank fest, rechnet den Verbrauch und sagt nach den Heizperioden, "
                 "wie lange der Vorrat reicht und wann wie viel zu bestellen ist.",
                 0);
  out += "\nOptionen:\n";
  // Heading at 2 columns, help at 6. The example command is not wrapped, so it stays one line that
  // can be copied. Its explanation is indented by 16, the 6 blanks plus the 10 columns of
  // "Beispiel: ", and so stands exactly below the command.
  for (const OptionSpec& option : Options()) {
    out += "  " + Synopsis(option) + "\n";
    out += Wrapped(option.help, 6);
    // exampleText is printed only together with an example; without one it would never be seen.
    if (!option.example.empty()) {
      out += "      Beispiel: " + std::string(option.example) + "\n";
      out += Wrapped(option.exampleText, 16);
    }
  }
  // These three paragraphs describe the statuses RunCommandLine returns and must change with them.
  // The limit of 1 to 20 for --anzahl is also written in that option's help in the table.
  out += "\nExit-Status:\n";
  out += Wrapped("0  alles in Ordnung; ein Tank, eine Peilung oder eine Lieferung ist eingetragen, auch wenn sich "
                 "die Bestätigung danach nicht ausgeben lässt (die Meldung steht dann auf der Fehlerausgabe). Eine "
                 "Peilung oder Lieferung mit derselben Zeit und demselben Wert wie eine eingetragene ist „schon "
                 "eingetragen“ und kommt nicht ein zweites Mal hinzu; so darf ein Skript mit --zeit wiederholen",
                 2);
  out += Wrapped("1  die Werte lassen sich nicht berechnen (Füllhöhe über dem vollen Tank, negativ, keine Zahl, "
                 "Durchmesser oder Länge 0, --anzahl nicht von 1 bis 20), eine Zeile der Standardeingabe war falsch, "
                 "eine Datei lässt sich nicht lesen oder schreiben, oder das Tankbuch lässt sich nicht öffnen oder "
                 "schreiben, oder zur selben Zeit steht schon ein anderer Wert (dann ist nichts eingetragen)",
                 2);
  out += Wrapped("2  falscher Aufruf (unbekannte Option, fehlender oder überzähliger Wert, unbekannter Boden oder "
                 "unbekannte Form)",
                 2);
  return out;
}

// PEGULON_VERSION has to be defined as a quoted string when this is compiled, because the compiler
// joins it with the literals on either side of it.
std::string VersionText()
{
  return "pegulon " PEGULON_VERSION "\n"
         "Lizenz GPLv3+: GNU GPL Version 3 oder neuer <https://gnu.org/licenses/gpl.html>.\n"
         "Dies ist freie Software: Sie dürfen sie verändern und weitergeben.\n"
         "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.\n";
}

// Writes one tagged paragraph per option. The manual page's generator puts the result in place of
// its placeholder line and goes straight on with the next line of the page, so the text has to end
// with a newline.
std::string ManualOptions()
{
  // Left-aligned: a JSON example has too few blanks to stretch.
  std::string out = ".ad l\n";
  for (const OptionSpec& option : Options()) {
    // .TP takes the very next input line as the tag, so exactly one line must be written for the
    // option's name, whichever branch is taken.
    out += ".TP\n";
    // .BR and .BI switch fonts from one argument to the next and set no space between them, so the
    // comma with its blank and the blank after the name have to stand inside the quotes: .BI
    // "\-\-schritt " "S". The branch for an alias prints no arguments.
    if (!option.alias.empty())
      out += ".BR " + Roff(option.alias) + " \", \" " + Roff(option.name) + "\n";
    else if (option.arguments.empty())
      out += ".B " + Roff(option.name) + "\n";
    else
      out += ".BI \"" + Roff(option.name) + " \" \"" + Roff(option.arguments) + "\"\n";
    // The help goes out as one long input line, which roff fills itself; Roff guards its first
    // character.
    out += Roff(option.help) + "\n";
    // The full stop after the explanation is added here, so the table's exampleText is written
    // without one; --help prints it as it stands.
    if (!option.example.empty()) {
      out += ".br\nBeispiel:\n.B " + Roff(option.example) + "\n.br\n" + Roff(option.exampleText) + ".\n";
    }
  }
  // Justifies both margins again, so that the left alignment set at the start does not reach the
  // rest of the page.
  return out + ".ad b\n";
}

} // namespace pegulon::cli
