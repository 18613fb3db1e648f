#include "display/line_template.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "errors/error.h"
#include "support/expect_error.h"

namespace {

struct DigitCase {
  float value;
  int width;
  bool grouped;
  std::string written;
};

TEST(FormatDigitField, RightAlignsRoundsGroupsAndOverflows) {
  const DigitCase cases[] = {
      // Plain fields.
      {0, 3, false, "  0"},
      {5, 3, false, "  5"},
      {120, 3, false, "120"},
      {1234, 3, false, "%1234"},
      {10000, 3, false, "%10000"},
      // Grouped fields never lead with a comma.
      {7, 6, true, "     7"},
      {999, 6, true, "   999"},
      {1234, 6, true, " 1,234"},
      {12345, 6, true, "12,345"},
      {123456, 6, true, "%123,456"},
      {1234567, 6, true, "%1,234,567"},
      {123456, 7, true, "123,456"},
      {123456784, 7, true, "%123,456,784"},  // four too wide: still written whole
      // The sign counts as one character.
      {-5, 6, true, "    -5"},
      {-1234, 6, true, "-1,234"},
      {-99, 3, false, "-99"},
      {-100, 3, false, "%-100"},
      // Halves go away from zero; the exact binary value is rounded.
      {45.33f, 2, false, "45"},
      {45.5f, 2, false, "46"},
      {44.5f, 2, false, "45"},
      {2.5f, 2, false, " 3"},
      {0.5f, 3, false, "  1"},
      {0.49f, 3, false, "  0"},
      {0.4f, 2, false, " 0"},
      {std::nextafter(0.5f, 0.0f), 3, false, "  0"},
      {-0.4f, 2, false, " 0"},
      {-0.5f, 2, false, "-1"},
      {-2.5f, 3, false, " -3"},
      {99.5f, 2, false, "%100"},
      {100, 2, false, "%100"},
      {250, 2, false, "%250"},
      // More than four too wide: the exponential form of a number item.
      {12345678, 3, false, "%1.234568E+07"},
      {-12345678, 3, false, "%-1.234568E+07"},
      {1234567936, 7, true, "%1.234568E+09"},
  };
  for (const DigitCase& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.value << " in width " << c.width << (c.grouped ? " grouped" : ""));
    EXPECT_EQ(formatDigitField(c.value, c.width, c.grouped), c.written);
  }
}

TEST(FormatTextField, FillsOrCutsToTheWidth) {
  const struct {
    std::string text;
    int width;
    std::string written;
  } cases[] = {
      {"Mon, 01-02-95", 13, "Mon, 01-02-95"},
      {"Mon, ", 13, "Mon,         "},
      {"Mon, 01-02-95 and more", 13, "Mon, 01-02-95"},
      {"", 13, std::string(13, ' ')},
      {"", 1, " "},
      {"\xDB\xDC", 1, "\xDB"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    EXPECT_EQ(formatTextField(c.text, c.width), c.written);
  }
}

struct TemplateCase {
  std::string lineTemplate;
  std::vector<TemplateItem> items;
  std::string written;
};

TEST(ApplyTemplate, FillsFieldsBetweenLiterals) {
  const TemplateCase cases[] = {
      // "@" never starts a field: colour codes are written as they stand.
      {"@0F@###", {5.0f}, "@0F@  5"},
      {"@0D@##_%@0F@", {45.5f}, "@0D@46%@0F@"},
      {"@0D@##_%@0F@", {100.0f}, "@0D@%100%@0F@"},
      // "+", "-", "=" and runs of blanks are literals.
      {"300-1200 bps = ##,###  33600+ bps = ##,###",
       {3.0f, 1234.0f},
       "300-1200 bps =      3  33600+ bps =  1,234"},
      // The escape writes the next byte, even a field character, and not itself.
      {"_#_!__ !", {"x"}, "#!_ x"},
      // The literal tail after the last field is written before the line ends.
      {"\xB3 ! \xB3@0F@  \xB3", {"\xDB"}, "\xB3 \xDB \xB3@0F@  \xB3"},
      // A backslash without a closing one after its blanks is a literal.
      {"\\ x\\  \\", {"abcdef"}, "\\ xabcd"},
      {"\\\\", {"abc"}, "ab"},
      // Too few items: writing stops before the next field.
      {"A#B#C", {1.0f}, "A1B"},
      // Too many: filling starts over at the template's first byte.
      {"<#>", {1.0f, 2.0f}, "<1><2>"},
      {"head ###", {}, "head "},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lineTemplate));
    std::string out;
    applyTemplate(out, c.lineTemplate, c.items, false);
    EXPECT_EQ(out, c.written);
  }
}

TEST(ApplyTemplate, AppendsToWhatTheLineHoldsAndEndsItOnRequest) {
  const std::string title =
      "@0E@Activity from @0B@\\           \\@0E@ to @0B@\\           \\@0E@ on @0A@";
  std::string line = "@NOPAUSE@   ";
  applyTemplate(line, title, {"Mon, 01-02-95", "Fri, 1-6"}, false);
  EXPECT_EQ(line,
            "@NOPAUSE@   @0E@Activity from @0B@Mon, 01-02-95@0E@ to @0B@Fri, 1-6     "
            "@0E@ on @0A@");

  applyTemplate(line, "###", {12.0f}, true);
  EXPECT_EQ(line.substr(line.size() - 5), " 12\r\n");
}

TEST(ApplyTemplate, AnItemOfTheWrongKindOrWithoutAFieldIsAnIllegalValue) {
  const TemplateCase cases[] = {
      {"###", {"12"}, ""},
      {"!", {1.0f}, ""},
      {"no fields", {1.0f}, ""},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.lineTemplate));
    std::string out;
    EXPECT_TRUE(failsWith([&] { applyTemplate(out, c.lineTemplate, c.items, true); },
                          error_code::kIllegalValue, 0));
  }
}

}  // namespace
