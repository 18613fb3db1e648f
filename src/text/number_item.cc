/*
 * Turns a number into its console form: numberText builds the sign and digits, and the numberItem
 * overloads add the trailing blank. A float is expanded exactly, cut and rounded to 7 digits as
 * text, stripped of trailing zeros, then laid out in fixed or exponential form.
 */
#include "text/number_item.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

std::string numberText(float value) {
  // Zero must leave here: stripping its zeros below would leave no digits. NaN prints as zero too.
  if (value == 0.0f || std::isnan(value)) return " 0";
  std::string text(1, std::signbit(value) ? '-' : ' ');
  if (std::isinf(value)) return text.append("INF");

  // The float's exact decimal expansion, so that the rounding below sees the
  // true eighth digit.
  char buffer[160];
  auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(static_cast<double>(value)),
                    std::chars_format::scientific, 120);
  std::string_view exact(buffer, static_cast<std::size_t>(end - buffer));
  std::size_t e = exact.find('e');
  int exponent = std::atoi(std::string(exact.substr(e + 1)).c_str());
  std::string digits;
  digits += exact[0];
  digits += exact.substr(2, 6);  // 7 significant digits in all
  bool roundUp = exact[8] >= '5' && exact[8] <= '9';
  if (roundUp) {
    int i = 6;
    for (; i >= 0 && digits[i] == '9'; --i) digits[i] = '0';
    // All nines carried over: 9999999.5 becomes 1000000 with exponent 7, printed as 1E+07.
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      digits.pop_back();
      ++exponent;
    } else {
      ++digits[i];
    }
  }
  digits.erase(digits.find_last_not_of('0') + 1);

  // value = D * 10^e with D the n digits read as a whole number.
  int n = static_cast<int>(digits.size());
  int e10 = exponent - (n - 1);
  // 1E-07 has n = 1 and e10 = -7, so it stays fixed; 1.5E-07 is 15 * 10^-8 and goes exponential.
  if (std::abs(e10) <= 7 && n + e10 <= 7) {
    if (e10 >= 0) {
      text.append(digits).append(static_cast<std::size_t>(e10), '0');
    } else if (n + e10 > 0) {
      text.append(digits, 0, n + e10).append(1, '.').append(digits, n + e10);
    } else {
      text.append(1, '.').append(static_cast<std::size_t>(-(n + e10)), '0').append(digits);
    }
  } else {
    text.append(digits, 0, 1);
    if (n > 1) text.append(1, '.').append(digits, 1);
    text.append(exponent < 0 ? "E-" : "E+");
    int magnitude = std::abs(exponent);
    if (magnitude < 10) text.append(1, '0');
    text.append(std::to_string(magnitude));
  }
  return text;
}

std::string numberItem(float value) { return numberText(value).append(1, ' '); }

std::string numberItem(int value) {
  std::string text(1, value < 0 ? '-' : ' ');
  // Widened before abs, since the lowest int has no positive counterpart in int.
  return text.append(std::to_string(std::abs(static_cast<long long>(value)))).append(1, ' ');
}
