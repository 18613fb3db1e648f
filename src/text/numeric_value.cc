#include "text/numeric_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "errors/error.h"

namespace {

bool isLeadingBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isInnerBlank(char c) { return isLeadingBlank(c) || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

/// Digits of `base` after "&H" or "&O", up to the first other character.
double radixValue(std::string_view text, std::size_t i, int base) {
  double value = 0;
  for (; i < text.size(); ++i) {
    if (isInnerBlank(text[i])) continue;
    char c = upper(text[i]);
    int digit = isDigit(c) ? c - '0' : (c >= 'A' && c <= 'F' ? c - 'A' + 10 : base);
    if (digit >= base) break;
    value = value * base + digit;
  }
  return value;
}

}  // namespace

double numericValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isLeadingBlank(text[i])) ++i;
  if (i < text.size() && text[i] == '\r') return 0;  // only inside a number
  if (i + 1 < text.size() && text[i] == '&') {
    char kind = upper(text[i + 1]);
    if (kind == 'H') return radixValue(text, i + 2, 16);
    if (kind == 'O') return radixValue(text, i + 2, 8);
  }

  // Gather the number's characters without the blanks inside it, then let the
  // standard library read them.
  std::string number;
  auto next = [&]() {
    while (i < text.size() && isInnerBlank(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  char c = next();
  bool negative = c == '-';
  if (c == '+' || c == '-') ++i;
  bool digits = false;
  bool point = false;
  for (c = next(); i < text.size(); c = next()) {
    if (isDigit(c)) {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
    number += c;
    ++i;
  }
  if (!digits) return 0;
  c = upper(next());
  if (c == 'E' || c == 'D') {
    std::size_t mark = i;
    ++i;
    std::string exponent = "e";
    c = next();
    if (c == '+' || c == '-') {
      exponent += c;
      ++i;
    }
    bool exponentDigits = false;
    for (c = next(); i < text.size() && isDigit(c); c = next()) {
      exponent += c;
      exponentDigits = true;
      ++i;
    }
    if (exponentDigits) {
      number += exponent;
    } else {
      i = mark;
    }
  }
  double value = 0;
  auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  // Out of a double's range: strtod tells an overflow (infinity) from an underflow (0).
  if (result.ec == std::errc::result_out_of_range) value = std::strtod(number.c_str(), nullptr);
  return negative ? -value : value;
}

long fieldValue(std::string_view text) {
  double value = numericValue(text);
  if (!std::isfinite(value) || std::fabs(value) > 1e15) throw Error{error_code::kOverflow};
  return std::lrint(value);  // the default rounding mode takes halves to even
}
