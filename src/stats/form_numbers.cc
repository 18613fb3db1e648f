#include "stats/form_numbers.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "text/number_item.h"

std::string shownText(float value) {
  const std::string numberItemText = numberText(value);
  std::string_view item = numberItemText;
  std::string text;
  if (item.starts_with('-')) text += '-';
  item.remove_prefix(1);  // the sign character
  // A value below 1 is written without its leading zero (".5"); other
  // readers expect one.
  if (item.starts_with('.')) text += '0';
  text += item;
  return text;
}

double shownValue(float value) {
  const std::string text = shownText(value);
  double number = 0;
  std::from_chars(text.data(), text.data() + text.size(), number);
  return number;
}

std::string percentText(double percent) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %%", percent);
  return text;
}
