#include "history/day_columns.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "history/schema.h"

namespace {

/// Counts that differ in every column: column i holds 1000 + i.
DayCounts distinctCounts() {
  DayCounts counts;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    countOf(counts, kDayColumns[i]) = static_cast<std::int64_t>(1000 + i);
  }
  return counts;
}

TEST(DayColumns, EachColumnIsACountOfItsOwn) {
  // With the build's check that DayCounts holds as many counts as the table
  // has columns, this makes each field of DayCounts the count of one column.
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    SCOPED_TRACE(kDayColumns[i].name);
    DayCounts counts;
    countOf(counts, kDayColumns[i]) = 1;
    EXPECT_NE(counts, DayCounts{});
    for (std::size_t j = 0; j < kDayColumns.size(); ++j) {
      if (j != i) {
        EXPECT_EQ(countOf(counts, kDayColumns[j]), 0) << kDayColumns[j].name;
      }
    }
  }
}

TEST(DayColumns, CountsAddColumnByColumnAndTheCallsAreTheSpeedClasses) {
  DayCounts sum = distinctCounts();
  addCounts(sum, distinctCounts());
  std::int64_t calls = 0;
  for (std::size_t i = 0; i < kDayColumns.size(); ++i) {
    EXPECT_EQ(countOf(sum, kDayColumns[i]), 2 * static_cast<std::int64_t>(1000 + i))
        << kDayColumns[i].name;
    if (kDayColumns[i].group == CountGroup::kSpeed) calls += countOf(sum, kDayColumns[i]);
  }
  EXPECT_EQ(callsOf(sum), calls);
}

/// One argument of a man page's macro line after another: quoted or a word.
std::vector<std::string> macroArguments(const std::string& line) {
  std::vector<std::string> arguments;
  std::size_t at = line.find(' ');
  while (at != std::string::npos && at < line.size()) {
    while (at < line.size() && line[at] == ' ') ++at;
    if (at >= line.size()) break;
    std::size_t end;
    if (line[at] == '"') {
      end = line.find('"', at + 1);
      arguments.push_back(line.substr(at + 1, end - at - 1));
      ++end;
    } else {
      end = line.find(' ', at);
      arguments.push_back(line.substr(at, end - at));
    }
    at = end;
  }
  return arguments;
}

/// "hour_00" to "hour_23": every name between, with the same number of digits.
std::vector<std::string> nameRange(const std::string& first, const std::string& last) {
  const std::size_t digits = first.size() - first.find_last_not_of("0123456789") - 1;
  const std::string prefix = first.substr(0, first.size() - digits);
  EXPECT_EQ(last.substr(0, last.size() - digits), prefix) << first << " to " << last;
  std::vector<std::string> names;
  for (int n = std::stoi(first.substr(prefix.size())); n <= std::stoi(last.substr(prefix.size()));
       ++n) {
    std::string number = std::to_string(n);
    names.push_back(prefix + std::string(digits - std::min(digits, number.size()), '0') + number);
  }
  return names;
}

/// The columns that tallix.db(5) names under "days", in its order: the bold
/// words of each tag (".B name", ".BR a ", " b", ".BR a " to " b").
std::vector<std::string> manualsDayColumns(const std::string& page) {
  std::istringstream lines(page);
  std::vector<std::string> names;
  bool inDays = false;
  bool tagNext = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(".SS", 0) == 0) inDays = line == ".SS days";
    if (!inDays) continue;
    if (line == ".TP") {
      tagNext = true;
      continue;
    }
    if (!tagNext) continue;
    tagNext = false;
    std::string next;
    while (!line.empty() && line.back() == '\\' && std::getline(lines, next)) {
      line.pop_back();
      line += next;
    }
    const std::vector<std::string> arguments = macroArguments(line);
    if (line.rfind(".B ", 0) == 0) {
      names.insert(names.end(), arguments.begin(), arguments.end());
      continue;
    }
    EXPECT_EQ(line.rfind(".BR ", 0), 0u) << "a tag of days that is not a column: " << line;
    for (std::size_t i = 0; i < arguments.size(); i += 2) {
      if (i > 0 && arguments[i - 1] == " to ") {
        const std::vector<std::string> range = nameRange(names.back(), arguments[i]);
        names.insert(names.end(), range.begin() + 1, range.end());
      } else {
        names.push_back(arguments[i]);
      }
    }
  }
  return names;
}

std::string manualPage() {
  std::ifstream file(std::string(TALLIX_MAN_DIR) + "/tallix.db.5", std::ios::binary);
  EXPECT_TRUE(file) << "man/tallix.db.5";
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(DayColumns, TheManualNamesEveryColumnOfDaysInTheTablesOrder) {
  const std::string page = manualPage();
  std::vector<std::string> expected = {"node", "day"};
  for (const DayColumn& column : kDayColumns) {
    expected.emplace_back(column.name);
    // The manual tells of the calls right after the classes they sum.
    if (column.group == CountGroup::kSpeed && column.index + 1 == DayCounts{}.speed.size()) {
      expected.emplace_back("calls");
    }
  }
  EXPECT_EQ(manualsDayColumns(page), expected);
  EXPECT_NE(page.find("this is version " + std::to_string(kHistoryVersion) + "."),
            std::string::npos)
      << "the manual names the layout version this program writes";
}

}  // namespace
