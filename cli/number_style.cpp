// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/number_style.h"

#include "calc/number_text.h"

#include <algorithm>

namespace pegulon::cli {

// Reads and writes numbers with either a decimal comma or a decimal point on top of NumberFromText
// and NumberToText, which use the comma. With the point, ReadNumber swaps points for commas before
// reading and WriteNumber swaps them back after writing, so both styles share one set of rules for
// what a number is. The caller passes the same separator to both functions to keep a run in one
// style.
std::optional<double> ReadNumber(std::string_view text, Separator separator)
{
  if (separator == Separator::Comma)
    return NumberFromText(text);
  // Has to come before the replacement: afterwards the comma of "1,5" could not be told from one
  // that had been a point, and the text would be read as a number.
  if (text.find(',') != std::string_view::npos)
    return std::nullopt;
  // The view cannot be changed, so the points are replaced in a copy: "80.5" becomes "80,5". Every
  // point is replaced, so a text with two of them reaches NumberFromText with two commas.
  std::string withComma(text);
  std::replace(withComma.begin(), withComma.end(), '.', ',');
  return NumberFromText(withComma);
}

// Gives the digits of NumberToText in both styles; only the separator differs, as in 0,3 and 0.3.
std::string WriteNumber(double value, Separator separator)
{
  std::string text = NumberToText(value);
  if (separator == Separator::Point)
    std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

} // namespace pegulon::cli
