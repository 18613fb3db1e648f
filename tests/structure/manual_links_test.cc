// The manual's cross-references lead somewhere: every Markdown link of
// README.md and docs/*.md names a file of the repository (and, after a `#`, a
// heading of it), and every `see "Section"` names a heading of its own file,
// above or below it as it says. A section renamed or moved fails here.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

struct Heading {
  std::string text;  // without its #s and backticks
  std::size_t offset;
};

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string withoutBackticks(std::string text) {
  std::erase(text, '`');
  return text;
}

/// The headings outside fenced code; an indented block's lines begin with
/// blanks, so no `#` line of one is taken for a heading.
std::vector<Heading> headingsOf(const std::string& text) {
  std::vector<Heading> headings;
  bool fenced = false;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.starts_with("```")) fenced = !fenced;
    if (!fenced && line.starts_with('#')) {
      const std::size_t hashes = line.find_first_not_of('#');
      if (hashes != std::string::npos && line[hashes] == ' ') {
        headings.push_back({withoutBackticks(line.substr(hashes + 1)), start});
      }
    }
    start = end + 1;
  }
  return headings;
}

/// The anchor a Markdown renderer gives a heading: lower case, blanks as
/// dashes, other punctuation dropped.
std::string anchorOf(const std::string& heading) {
  std::string anchor;
  for (const unsigned char c : heading) {
    if (std::isalnum(c) || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    } else if (c >= 0x80) {
      anchor += static_cast<char>(c);
    }
  }
  return anchor;
}

bool hasAnchor(const std::vector<Heading>& headings, const std::string& anchor) {
  return std::ranges::any_of(
      headings, [&](const Heading& heading) { return anchorOf(heading.text) == anchor; });
}

/// A text that a line end may break, and the blanks of an indented line
/// follow, as one line with single blanks.
std::string oneLine(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank) {
      line += c;
    } else if (!line.empty() && line.back() != ' ') {
      line += ' ';
    }
  }
  return line;
}

/// The manual's files: the README and every Markdown file of docs/.
std::vector<fs::path> manualFiles() {
  const fs::path root = TALLIX_REPOSITORY_DIR;
  std::vector<fs::path> files = {root / "README.md"};
  for (const fs::directory_entry& entry : fs::directory_iterator(root / "docs")) {
    if (entry.path().extension() == ".md") files.push_back(entry.path());
  }
  std::ranges::sort(files);
  return files;
}

std::string shown(const fs::path& file) {
  return fs::relative(file, TALLIX_REPOSITORY_DIR).string();
}

/// What is wrong with each link of `file`, one text a fault.
std::vector<std::string> linkFaults(const fs::path& file) {
  const std::string text = fileText(file);
  std::vector<std::string> faults;
  for (std::size_t at = text.find("]("); at != std::string::npos; at = text.find("](", at + 2)) {
    const std::size_t close = text.find(')', at + 2);
    if (close == std::string::npos) break;
    const std::string target = text.substr(at + 2, close - at - 2);
    if (target.empty() || target.find_first_of(" \n") != std::string::npos) continue;
    if (target.starts_with("http://") || target.starts_with("https://") ||
        target.starts_with("mailto:")) {
      continue;
    }
    const std::size_t hash = target.find('#');
    const std::string pathPart = target.substr(0, hash);
    const fs::path linked = pathPart.empty() ? file : file.parent_path() / pathPart;
    if (!fs::exists(linked)) {
      faults.push_back(shown(file) + ": (" + target + ") names no file");
      continue;
    }
    if (hash == std::string::npos) continue;
    if (!hasAnchor(headingsOf(fileText(linked)), target.substr(hash + 1))) {
      faults.push_back(shown(file) + ": (" + target + ") names no heading of " + shown(linked));
    }
  }
  return faults;
}

/// What is wrong with each `see "Section"` of `file`: the section must be a
/// heading of the same file, before the reference when it says "above" and
/// after it when it says "below".
std::vector<std::string> sectionFaults(const fs::path& file) {
  const std::string text = fileText(file);
  const std::vector<Heading> headings = headingsOf(text);
  std::vector<std::string> faults;
  for (std::size_t at = 0; (at = text.find("ee", at + 1)) != std::string::npos;) {
    const std::size_t see = at - 1;
    if (at == 0 || (text[see] != 's' && text[see] != 'S')) continue;
    if (see > 0 && std::isalnum(static_cast<unsigned char>(text[see - 1]))) continue;
    const std::size_t open = text.find_first_not_of(" \n", at + 2);
    if (open == at + 2 || open == std::string::npos || text[open] != '"') continue;
    const std::size_t close = text.find('"', open + 1);
    if (close == std::string::npos) break;
    const std::string name = withoutBackticks(oneLine(text.substr(open + 1, close - open - 1)));
    const std::size_t next = text.find_first_not_of(" \n", close + 1);
    const std::string following = next == std::string::npos ? "" : text.substr(next, 5);
    const std::string direction = following == "above" || following == "below" ? following : "";
    const auto heading = std::ranges::find(headings, name, &Heading::text);
    const std::string where = shown(file) + ": see \"" + name + "\"";
    if (heading == headings.end()) {
      faults.push_back(where + " names no heading of the file");
    } else if (direction == "above" && heading->offset > at) {
      faults.push_back(where + " above, but the section is below");
    } else if (direction == "below" && heading->offset < at) {
      faults.push_back(where + " below, but the section is above");
    }
  }
  return faults;
}

std::string joined(const std::vector<std::string>& faults) {
  std::string text;
  for (const std::string& fault : faults) text += fault + "\n";
  return text;
}

TEST(ManualLinks, EveryLinkNamesAFileAndAHeadingThatExist) {
  std::vector<std::string> faults;
  for (const fs::path& file : manualFiles())
    std::ranges::copy(linkFaults(file), std::back_inserter(faults));
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

TEST(ManualLinks, EverySectionNamedBySeeIsAHeadingWhereItSays) {
  std::vector<std::string> faults;
  for (const fs::path& file : manualFiles()) {
    std::ranges::copy(sectionFaults(file), std::back_inserter(faults));
  }
  EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The checks themselves, on a manual written for them: each kind of fault is
// found, and the right forms pass.
TEST(ManualLinks, TheChecksFindEachKindOfFault) {
  const fs::path folder =
      fs::temp_directory_path() /
      ("manual_links_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::create_directories(folder / "docs");
  {
    std::ofstream(folder / "docs" / "other.md") << "# Other\n\n## The `--html` page\n";
    std::ofstream(folder / "README.md")
        << "# Top\n\nSee \"Later\" below and see \"Top\" above.\n"
           "[ok](docs/other.md#the---html-page) [ok](#later) [web](https://example.org/x)\n"
           "[gone](docs/missing.md) [bad](docs/other.md#nowhere) [bad](#earlier)\n"
           "See \"Later\" above, see \"Top\" below, see \"Nowhere\".\n\n## Later\n";
  }
  const std::vector<std::string> links = linkFaults(folder / "README.md");
  const std::vector<std::string> sections = sectionFaults(folder / "README.md");
  fs::remove_all(folder);
  EXPECT_EQ(links.size(), 3U) << joined(links);
  ASSERT_EQ(sections.size(), 3U) << joined(sections);
  EXPECT_NE(sections[0].find("above, but the section is below"), std::string::npos);
  EXPECT_NE(sections[1].find("below, but the section is above"), std::string::npos);
  EXPECT_NE(sections[2].find("names no heading"), std::string::npos);
}

}  // namespace
