#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

/// The small template language of the display file's lines. A template is
/// literal bytes with fields in it: a run of "#" and "," that starts with "#"
/// is a digit field (grouped in threes when the run holds a ","), "!" is a
/// one-byte text field, "\", blanks and "\" a text field as wide as the whole
/// run, and "_" writes the byte after it as a literal. Every other byte, "@"
/// and the box characters included, is written unchanged.

/// One value for the next field: a number fills a digit field, a text a text
/// field. Counts are single precision, so there is no integer alternative.
using TemplateItem = std::variant<float, std::string>;

/// The characters `value` occupies in a digit field of `width` positions:
/// rounded to a whole number (halves away from zero) and right-aligned. A value
/// up to four characters too wide is written whole after a "%", one wider
/// still as "%" and its exponential form; either way the line grows.
std::string formatDigitField(float value, int width, bool grouped);

/// `text` cut or filled with blanks to exactly `width` bytes.
std::string formatTextField(std::string_view text, int width);

/// Appends to `out` the line that `lineTemplate` makes of `items`, one item per
/// field in order, and CR LF when `endsLine`. The literal bytes after the last
/// filled field are written up to the next field or the template's end; items
/// beyond the last field start over at the template's first byte; with no items
/// only the literal bytes before the first field are written. Throws 5 when an
/// item does not suit its field or the template has no field at all.
void applyTemplate(std::string& out, std::string_view lineTemplate,
                   const std::vector<TemplateItem>& items, bool endsLine);

/// The end of every display file line.
inline constexpr std::string_view kLineEnd = "\r\n";
