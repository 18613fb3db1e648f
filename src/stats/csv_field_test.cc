#include "stats/csv_field.h"

#include <gtest/gtest.h>

namespace {

struct FieldCase {
  std::string text;
  std::string field;
};

class CsvTexts : public testing::TestWithParam<FieldCase> {};

// A kept file's name, an event's detail or a period read from the history
// may hold anything: the field must stay one field, steer no terminal and
// run no formula in a spreadsheet.
TEST_P(CsvTexts, AreOneHarmlessField) { EXPECT_EQ(csvText(GetParam().text), GetParam().field); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvTexts,
    testing::Values(
        FieldCase{"", ""}, FieldCase{"scan", "scan"},
        FieldCase{"2026-12-22 08:00:00", "2026-12-22 08:00:00"}, FieldCase{"a,b", "\"a,b\""},
        FieldCase{"say \"hi\"", "\"say \"\"hi\"\"\""}, FieldCase{"line\r\nbreak", "line??break"},
        FieldCase{"\x1b[2J\x07", "?[2J?"}, FieldCase{std::string("a\0b\x7f\t", 5), "a?b??"},
        FieldCase{"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        FieldCase{"+1", "'+1"}, FieldCase{"-2", "'-2"}, FieldCase{"@SUM(A1)", "'@SUM(A1)"},
        FieldCase{"a=b", "a=b"}, FieldCase{"\t=1", "?=1"}, FieldCase{"\xDB\x9B", "\xDB\x9B"}));

}  // namespace
