// Line templates, digit and text fields, number items and numeric values over
// arbitrary templates, values and texts.

#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "display/line_template.h"
#include "errors/error.h"
#include "fuzz_support.h"
#include "text/number_item.h"
#include "text/numeric_value.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// An empty text does not count as digits, so a check built on this also rejects a point with
// nothing after it.
bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// ---- Digit and text fields ----------------------------------------------

/// The digits of the value rounded half away from zero, grouped and signed.
std::string wholeNumberText(float value, bool grouped) {
  // The sum is made in double because a float sum can round up by itself: 0.49999997 plus 0.5
  // would become 1 in single precision, while here it stays below 1 and floors to 0.
  const double magnitude = std::floor(std::fabs(static_cast<double>(value)) + 0.5);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.0f", magnitude);
  std::string digits = buffer;
  if (grouped) {
    // Commas go in from the right, so each insertion leaves the positions still to visit
    // unchanged: 1234567 becomes 1234,567 and then 1,234,567.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  }
  // The sign depends on the rounded magnitude, not on the value alone: -0.4 gives 0 without a
  // minus, -0.5 gives -1.
  return (value < 0 && magnitude > 0 ? "-" : "") + digits;
}

// The length of the rounded text, with its commas and minus, picks one of three forms. With width
// 3 and no grouping, 123 fills the field, 1234567 is written as %1234567, and 12345678, one
// character past the margin of four, becomes %1.234568E+07.
void checkDigitField(float value, int width, bool grouped) {
  const std::string field = formatDigitField(value, width, grouped);
  const int tooWide = 4;
  if (std::isfinite(value)) {
    const std::string text = wholeNumberText(value, grouped);
    const int length = static_cast<int>(text.size());
    if (length <= width) {
      require(field == std::string(static_cast<std::size_t>(width - length), ' ') + text,
              "a number that fits is right-aligned in its field");
      return;
    }
    if (length <= width + tooWide) {
      require(field == "%" + text, "a number a little too wide is written whole after a %");
      return;
    }
  }
  // Infinities and NaN come here whatever the width, since they have no whole-number text. The
  // blank that stands for a plus sign is dropped so that the % touches the number; a minus stays.
  std::string exponential = numberText(value);
  if (exponential.front() == ' ') exponential.erase(0, 1);
  require(field == "%" + exponential, "a number far too wide is written as % and its number text");
}

// Expects a width of at least 1. Comparing the kept bytes and then looking for a non-blank after
// them covers both cases: a cut text leaves nothing to search, a short or empty one leaves just
// the filling.
void checkTextField(std::string_view text, int width) {
  const std::string field = formatTextField(text, width);
  const std::size_t kept = std::min(text.size(), static_cast<std::size_t>(width));
  require(field.size() == static_cast<std::size_t>(width) &&
              field.substr(0, kept) == text.substr(0, kept) &&
              field.find_first_not_of(' ', kept) == std::string::npos,
          "a text field is the text cut or filled with blanks to its width");
}

// ---- Templates ----------------------------------------------------------

/// A byte of a template: a literal, or a whole field.
struct Token {
  // When this is false, only the literal counts. When it is true, isDigits tells a number field
  // from a text field, and width is the number of template bytes the field covers.
  bool isField = false;
  char literal = 0;
  bool isDigits = false;
  bool grouped = false;
  int width = 0;
};

// Splits a template from left to right into tokens, which expectedLine then walks, so the rules on
// what starts a field are kept here and nowhere else in the model.
std::vector<Token> tokensOf(std::string_view lineTemplate) {
  std::vector<Token> tokens;
  for (std::size_t at = 0; at < lineTemplate.size();) {
    const char c = lineTemplate[at];
    if (c == '#') {
      // A run must start with #, but commas inside or at its end belong to it and count towards
      // the width: #,### is one grouped field of width 5, while a comma before the first # is a
      // literal.
      std::size_t end = lineTemplate.find_first_not_of("#,", at);
      if (end == std::string_view::npos) end = lineTemplate.size();
      const std::string_view run = lineTemplate.substr(at, end - at);
      tokens.push_back(
          {true, 0, true, run.find(',') != std::string_view::npos, static_cast<int>(run.size())});
      at = end;
    } else if (c == '!') {
      tokens.push_back({true, 0, false, false, 1});
      ++at;
    } else if (c == '\\' && lineTemplate.find_first_not_of(' ', at + 1) != std::string_view::npos &&
               lineTemplate[lineTemplate.find_first_not_of(' ', at + 1)] == '\\') {
      // Only blanks may stand between the two backslashes, and both count towards the width: a
      // pair with two blanks between is a field of width 4, an adjacent pair one of width 2. A
      // backslash without such a partner falls through to the literals.
      const std::size_t close = lineTemplate.find_first_not_of(' ', at + 1);
      tokens.push_back({true, 0, false, false, static_cast<int>(close - at + 1)});
      at = close + 1;
    } else if (c == '_' && at + 1 < lineTemplate.size()) {
      // The underscore is dropped and the byte after it loses its special meaning, so _# prints #.
      // An underscore at the very end has nothing to escape and is a literal itself.
      tokens.push_back({false, lineTemplate[at + 1]});
      at += 2;
    } else {
      tokens.push_back({false, c});
      ++at;
    }
  }
  return tokens;
}

/// The line a template makes of the items; nothing when it fails with 5.
std::optional<std::string> expectedLine(std::string_view lineTemplate,
                                        const std::vector<TemplateItem>& items, bool endsLine) {
  const std::vector<Token> tokens = tokensOf(lineTemplate);
  std::string out;
  std::size_t next = 0;
  // Stops in front of the next field or at the end, so next then points at a field unless the
  // tokens have run out.
  auto copyLiterals = [&] {
    for (; next < tokens.size() && !tokens[next].isField; ++next) out += tokens[next].literal;
  };
  // Literals before the first field are written even when there are no items.
  copyLiterals();
  for (const TemplateItem& item : items) {
    // Items left over when the template is used up start it again from its beginning: #- with 1
    // and 2 gives 1-2-. If the second pass finds no field either, the template has none and cannot
    // take an item.
    if (next == tokens.size()) {
      next = 0;
      copyLiterals();
      if (next == tokens.size()) return std::nullopt;
    }
    const Token& field = tokens[next++];
    // A number needs a digit field and a text needs a text field; a mismatch fails the whole line,
    // whatever was already built.
    if (field.isDigits != std::holds_alternative<float>(item)) return std::nullopt;
    out += field.isDigits ? formatDigitField(std::get<float>(item), field.width, field.grouped)
                          : formatTextField(std::get<std::string>(item), field.width);
    // Copying right after each item means that the line ends before the first unfilled field: #a#b
    // with the single item 1 gives 1a, and the b is left out.
    copyLiterals();
  }
  if (endsLine) out += "\r\n";
  return out;
}

void checkTemplate(std::string_view lineTemplate, const std::vector<TemplateItem>& items,
                   bool endsLine) {
  const std::optional<std::string> expected = expectedLine(lineTemplate, items, endsLine);
  // The text already there shows that applyTemplate appends to its output instead of replacing it.
  std::string out = "before:";
  try {
    applyTemplate(out, lineTemplate, items, endsLine);
  } catch (const Error& error) {
    require(error.code == error_code::kIllegalValue, "a template fails only with 5");
    require(!expected, "a template fails only on an item its field does not take");
    // What a failed call leaves in the output is not checked.
    return;
  }
  require(expected && out == "before:" + *expected, "a template makes the line of its fields");
}

// ---- Number items -------------------------------------------------------

/// The value rounded half away from zero to 7 significant digits, without
/// trailing zeros, as digits D and the exponent e of value = D * 10^e.
struct Rounded {
  // Reads as a whole number, with the exponent belonging to its last digit: 1234.5 is 12345 with
  // exponent -1.
  std::string digits;
  int exponent = 0;
};

Rounded roundedTo7Digits(float value) {
  // glibc prints a double's exact decimal expansion; a float's has at most
  // 112 significant digits.
  char exact[160];
  std::snprintf(exact, sizeof exact, "%.120e", std::fabs(static_cast<double>(value)));
  // Takes the digit before the point and seven after it, eight in all. The eighth alone decides
  // the rounding; asking printf for seven digits would round exact ties to even instead.
  std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 7);
  int exponent = std::atoi(std::strchr(exact, 'e') + 1);
  const bool up = digits[7] >= '5';
  digits.pop_back();
  if (up) {
    // The carry runs left through the nines. If all seven were nines, the number gains a place:
    // 99999997 becomes 1000000 with the exponent one higher.
    int at = 6;
    for (; at >= 0 && digits[at] == '9'; --at) digits[at] = '0';
    if (at < 0) {
      digits = "1" + digits.substr(0, 6);
      ++exponent;
    } else {
      ++digits[at];
    }
  }
  // The first digit is not 0 for a nonzero value, so at least one digit remains. Zero must be kept
  // out by the caller.
  digits.erase(digits.find_last_not_of('0') + 1);
  // Moves the exponent from the first digit to the last: 1234.5 has 3 for its first digit and five
  // digits, hence 3 - 4 = -1.
  return {digits, exponent - static_cast<int>(digits.size() - 1)};
}

void checkNumberText(float value) {
  const std::string text = numberText(value);
  require(numberItem(value) == text + " ", "a number item is its number text and a blank");
  // Negative zero compares equal to 0 and so is expected without a minus, which is why this comes
  // before the sign check.
  if (value == 0 || std::isnan(value)) {
    require(text == " 0", "zero is written as 0");
    return;
  }
  require(text[0] == (std::signbit(value) ? '-' : ' '), "a number text begins with its sign");
  const std::string body = text.substr(1);
  if (std::isinf(value)) {
    require(body == "INF", "an infinity is written as INF");
    return;
  }
  const Rounded rounded = roundedTo7Digits(value);
  const int n = static_cast<int>(rounded.digits.size());
  // The first condition limits the places after the point, the second the digits before it.
  // 1000000 is 1 with exponent 6 and stays fixed; 10000000 has 1 + 7 = 8 and turns exponential, as
  // does 0.00000012, which is 12 with exponent -8.
  const bool fixed = std::abs(rounded.exponent) <= 7 && n + rounded.exponent <= 7;
  const std::size_t mark = body.find('E');
  if (fixed) {
    const std::size_t point = body.find('.');
    // The part before the point may be empty, since 0.5 is written as .5; a leading 0 is refused.
    const std::string whole = body.substr(0, point);
    const std::string fraction = point == std::string::npos ? "" : body.substr(point + 1);
    require(mark == std::string::npos && (whole.empty() || allDigits(whole)) &&
                (point == std::string::npos || (allDigits(fraction) && fraction.back() != '0')) &&
                !whole.starts_with("0") && !body.empty(),
            "a number text in fixed notation is digits with a point only where needed");
  } else {
    // Four characters are the letter, the sign and at least two exponent digits. A longer exponent
    // may not start with 0, so E+08 passes and E+008 does not.
    require(mark != std::string::npos && mark + 4 <= body.size(),
            "a number text in exponential notation has an exponent");
    const std::string mantissa = body.substr(0, mark);
    const std::string exponent = body.substr(mark + 2);
    require(isDigit(mantissa[0]) && mantissa[0] != '0' &&
                (mantissa.size() == 1 ||
                 (mantissa[1] == '.' && allDigits(mantissa.substr(2)) && mantissa.back() != '0')) &&
                (body[mark + 1] == '+' || body[mark + 1] == '-') && allDigits(exponent) &&
                (exponent.size() == 2 || exponent[0] != '0'),
            "a number text in exponential notation is d.ddddddE+xx");
  }
  // The decimal text is converted in one step, giving the double nearest to it, so the comparison
  // below can demand exact equality.
  const double expected =
      std::strtod((rounded.digits + "e" + std::to_string(rounded.exponent)).c_str(), nullptr);
  require(numericValue(text) == (std::signbit(value) ? -expected : expected),
          "a number text reads back as its value rounded to 7 significant digits");
}

void checkIntegerItem(int value) {
  // A double holds every 32-bit integer exactly, so reading the item back can be compared without
  // a tolerance, down to -2147483648.
  const std::string item = numberItem(value);
  require(item[0] == (value < 0 ? '-' : ' ') && item.back() == ' ' &&
              allDigits(item.substr(1, item.size() - 2)) && numericValue(item) == value,
          "an integer item is its sign, its digits and a blank");
}

// ---- Numeric values -----------------------------------------------------

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

/// Hexadecimal or octal digits after "&H" or "&O", blanks between them skipped.
double radixModel(std::string_view digits, int base) {
  // Summing in double keeps long digit strings from overflowing an integer, at the price of
  // rounding in the low digits.
  double value = 0;
  for (char c : digits) {
    if (isBlank(c)) continue;
    // The base cuts the list of known digits: with base 8 an 8 is unknown and ends the number. No
    // digits at all give 0.
    const std::string_view known = std::string_view("0123456789ABCDEF").substr(0, base);
    const std::size_t digit =
        known.find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    if (digit == std::string_view::npos) break;
    value = value * base + static_cast<double>(digit);
  }
  return value;
}

/// The numeric value as the rules put it: blanks, tabs and line feeds before the
/// number skipped, those and carriage returns inside it dropped, then the
/// longest prefix that is a number, read by the C library.
double modelNumericValue(std::string_view text) {
  // A carriage return is missing from this set on purpose of the rule: one that comes before the
  // number makes the value 0, while one between digits is dropped, so 1 CR 5 reads as 15.
  const std::size_t start = text.find_first_not_of(" \t\n");
  if (start == std::string_view::npos || text[start] == '\r') return 0;
  const std::string_view rest = text.substr(start);
  if (rest.size() >= 2 && rest[0] == '&' && (rest[1] == 'H' || rest[1] == 'h')) {
    return radixModel(rest.substr(2), 16);
  }
  if (rest.size() >= 2 && rest[0] == '&' && (rest[1] == 'O' || rest[1] == 'o')) {
    return radixModel(rest.substr(2), 8);
  }
  // Blanks go before the prefix is measured, so 1 2 x reads as 12.
  std::string packed;
  for (char c : rest) {
    if (!isBlank(c)) packed += c;
  }
  std::size_t at = 0;
  auto digitsFrom = [&](std::size_t from) {
    std::size_t end = from;
    while (end < packed.size() && isDigit(packed[end])) ++end;
    return end - from;
  };
  if (at < packed.size() && (packed[at] == '+' || packed[at] == '-')) ++at;
  // Digits on both sides of the point are counted together: 5. and .5 are numbers, while a lone
  // sign or point has none and gives 0.
  std::size_t digits = digitsFrom(at);
  at += digits;
  if (at < packed.size() && packed[at] == '.') {
    const std::size_t fraction = digitsFrom(at + 1);
    digits += fraction;
    at += 1 + fraction;
  }
  if (digits == 0) return 0;
  std::string number = packed.substr(0, at);
  if (at < packed.size() && std::string_view("EeDd").find(packed[at]) != std::string_view::npos) {
    // The letter counts only if digits follow: 2E+ is just 2. It is rewritten as e because strtod
    // does not know D, so 1.5D+3 is read as 1.5e+3, which is 1500.
    std::size_t exponentAt = at + 1;
    if (exponentAt < packed.size() && (packed[exponentAt] == '+' || packed[exponentAt] == '-')) {
      ++exponentAt;
    }
    if (const std::size_t exponentDigits = digitsFrom(exponentAt); exponentDigits > 0) {
      number += "e" + packed.substr(at + 1, exponentAt + exponentDigits - at - 1);
    }
  }
  // Only the measured prefix gets here, so forms that strtod knows but the rules do not, such as
  // 0x10 or inf, cannot slip in.
  return std::strtod(number.c_str(), nullptr);
}

void checkNumericValue(std::string_view text) {
  const double value = numericValue(text);
  // Both sides can be infinite, as for 1e999; their difference is then NaN, and only the test for
  // equality lets them pass.
  const double model = modelNumericValue(text);
  // Long hexadecimal and octal numbers are rounded on the way; either way is fine.
  require(value == model || std::fabs(value - model) <= std::fabs(model) * 1e-15,
          "a numeric value is the number the text begins with");
  try {
    // Beyond 1e15 either outcome is accepted, a result within a half or error 6; up to there a
    // failure is wrong.
    const long field = fieldValue(text);
    require(std::fabs(static_cast<double>(field) - value) <= 0.5,
            "a field value is the numeric value rounded");
  } catch (const Error& error) {
    require(error.code == error_code::kOverflow && !(std::fabs(value) <= 1e15),
            "a field value fails only with 6 on a value beyond whole numbers");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  // Taking the raw bits reaches NaN, the infinities, negative zero and subnormal numbers too.
  const float value = std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>());
  // The same width serves the digit field and the text field. The order of these reads fixes what
  // each input byte means, so changing it changes what saved inputs test.
  const int width = input.ConsumeIntegralInRange(1, 16);
  checkDigitField(value, width, input.ConsumeBool());
  checkNumberText(value);
  checkIntegerItem(input.ConsumeIntegral<int>());

  const std::string text = input.ConsumeRandomLengthString(40);
  checkTextField(text, width);
  checkNumericValue(text);

  const std::string lineTemplate = input.ConsumeRandomLengthString(80);
  const bool endsLine = input.ConsumeBool();
  std::vector<TemplateItem> items;
  while (input.remaining_bytes() > 0 && items.size() < 8) {
    // The kind of an item is drawn without regard to the template, so mismatched items and the
    // failure path come up as well.
    if (input.ConsumeBool()) {
      items.emplace_back(std::bit_cast<float>(input.ConsumeIntegral<std::uint32_t>()));
    } else {
      items.emplace_back(input.ConsumeRandomLengthString(20));
    }
  }
  checkTemplate(lineTemplate, items, endsLine);
  return 0;
}
