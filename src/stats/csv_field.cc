/*
 * Turns a text into one CSV field in three steps, each working on the result of the one before:
 * control bytes replaced, formulas disarmed, then quotes added where needed.
 */
#include "stats/csv_field.h"

#include "stats/text_grid.h"

std::string csvText(std::string_view text) {
  std::string field = printable(text);
  if (!field.empty() && std::string_view("=+-@").find(field.front()) != std::string_view::npos) {
    field.insert(0, 1, '\'');
  }
  if (field.find_first_of(",\"\r\n") == std::string::npos) return field;
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}
