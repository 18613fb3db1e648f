#include "display/line_template.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "errors/error.h"
#include "text/number_item.h"
#include "text/rounding.h"

namespace {

/// How far past its field a value may reach before it is written in
/// exponential form instead of in full.
constexpr int kMostOverflow = 4;

struct Field {
  std::size_t begin = 0;
  std::size_t end = 0;  ///< one past the field's last byte
  bool isDigits = false;
  bool grouped = false;
  int width() const { return static_cast<int>(end - begin); }
};

/// The field that starts at `pos`, if one does.
std::optional<Field> fieldAt(std::string_view lineTemplate, std::size_t pos) {
  char c = lineTemplate[pos];
  if (c == '#') {
    Field field{pos, pos + 1, true, false};
    while (field.end < lineTemplate.size() &&
           (lineTemplate[field.end] == '#' || lineTemplate[field.end] == ',')) {
      field.grouped = field.grouped || lineTemplate[field.end] == ',';
      ++field.end;
    }
    return field;
  }
  if (c == '!') return Field{pos, pos + 1};
  if (c == '\\') {
    std::size_t close = lineTemplate.find_first_not_of(' ', pos + 1);
    bool closed = close != std::string_view::npos && lineTemplate[close] == '\\';
    if (closed) return Field{pos, close + 1};
  }
  return std::nullopt;
}

/// Copies literal bytes from `pos` up to the next field, which it returns
/// without writing any of it; `pos` is left at the field or the template's end.
std::optional<Field> copyLiterals(std::string& out, std::string_view lineTemplate,
                                  std::size_t& pos) {
  while (pos < lineTemplate.size()) {
    if (std::optional<Field> field = fieldAt(lineTemplate, pos)) return field;
    if (lineTemplate[pos] == '_' && pos + 1 < lineTemplate.size()) ++pos;
    out += lineTemplate[pos++];
  }
  return std::nullopt;
}

std::string withGroups(const std::string& digits) {
  std::string grouped;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string exponentialForm(float value) {
  std::string text = numberText(value);
  if (text.front() == ' ') text.erase(0, 1);
  return "%" + text;
}

std::string formatItem(const TemplateItem& item, const Field& field) {
  if (field.isDigits) {
    const float* number = std::get_if<float>(&item);
    if (number == nullptr) throw Error{error_code::kIllegalValue};
    return formatDigitField(*number, field.width(), field.grouped);
  }
  const std::string* text = std::get_if<std::string>(&item);
  if (text == nullptr) throw Error{error_code::kIllegalValue};
  return formatTextField(*text, field.width());
}

}  // namespace

std::string formatDigitField(float value, int width, bool grouped) {
  if (!std::isfinite(value)) return exponentialForm(value);
  // The float's exact value is rounded, not its 7-digit decimal form, so that
  // 99.5 (exact in binary) reaches 100.
  double whole = roundedToWhole(static_cast<double>(value));
  char buffer[64];
  auto result =
      std::to_chars(buffer, buffer + sizeof buffer, std::fabs(whole), std::chars_format::fixed, 0);
  std::string text(buffer, result.ptr);
  if (grouped) text = withGroups(text);
  if (whole < 0) text.insert(text.begin(), '-');

  int length = static_cast<int>(text.size());
  if (length <= width) return std::string(width - length, ' ') + text;
  if (length <= width + kMostOverflow) return "%" + text;
  return exponentialForm(value);
}

std::string formatTextField(std::string_view text, int width) {
  std::string field(text.substr(0, static_cast<std::size_t>(width)));
  field.resize(static_cast<std::size_t>(width), ' ');
  return field;
}

void applyTemplate(std::string& out, std::string_view lineTemplate,
                   const std::vector<TemplateItem>& items, bool endsLine) {
  std::size_t pos = 0;
  std::optional<Field> field = copyLiterals(out, lineTemplate, pos);
  for (const TemplateItem& item : items) {
    if (!field) {
      pos = 0;
      field = copyLiterals(out, lineTemplate, pos);
      if (!field) throw Error{error_code::kIllegalValue};
    }
    out += formatItem(item, *field);
    pos = field->end;
    field = copyLiterals(out, lineTemplate, pos);
  }
  if (endsLine) out += kLineEnd;
}
