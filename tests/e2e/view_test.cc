// tallix-view on the demo's display file (tests/fixtures/view/STATS.BBS, the
// demo run under a fixed clock): each form against its golden file, the PNG's
// pixels, and the HTML page as headless Chromium draws it.
//
// The golden files are the program's own output, checked by eye when made:
// after a deliberate change, re-make them with
//   tallix-view --plain STATS.BBS >STATS.txt, --ansi >STATS.ANS, --html >STATS.html,
// and the terminal form from a terminal (TERM set) >STATS.term, and look at them.

#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/e2e.h"
#include "support/png_image.h"

namespace {

const std::string kDisplayFile = std::string(TALLIX_FIXTURES) + "/view/STATS.BBS";

RunResult runView(const TempFolder& folder, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {TALLIX_VIEW_BINARY};
  words.insert(words.end(), arguments.begin(), arguments.end());
  return runCommand(folder, words);
}

/// What the program writes to a terminal (TERM=xterm), byte for byte: the
/// terminal's own line discipline is switched off so that it adds nothing.
std::string onTerminal(const std::vector<std::string>& arguments) {
  int controller = -1;
  pid_t child = ::forkpty(&controller, nullptr, nullptr, nullptr);
  if (child < 0) return "(forkpty failed)";
  if (child == 0) {
    termios raw;
    ::tcgetattr(STDOUT_FILENO, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(STDOUT_FILENO, TCSANOW, &raw);
    ::setenv("TERM", "xterm", 1);
    std::vector<std::string> words = {TALLIX_VIEW_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  std::string output;
  char buffer[65536];
  for (ssize_t got; (got = ::read(controller, buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(controller);
  ::waitpid(child, nullptr, 0);
  return output;
}

/// The row and column (0-based, in screen cells) where `text` first stands in
/// the plain form; (-1, -1) when it does not.
std::pair<int, int> cellOf(const std::string& plain, const std::string& text) {
  int row = 0;
  std::size_t start = 0;
  while (start < plain.size()) {
    std::size_t end = plain.find('\n', start);
    const std::string line = plain.substr(start, end - start);
    if (std::size_t at = line.find(text); at != std::string::npos) {
      int column = 0;
      for (std::size_t i = 0; i < at; ++i) column += (line[i] & 0xC0) != 0x80;
      return {row, column};
    }
    ++row;
    start = end + 1;
  }
  return {-1, -1};
}

/// Pixels of a cell whose colour is within a small distance of `colour`
/// (a browser smooths the edges of its glyphs).
int pixelsNear(const PngImage& image, int left, int top, int width, int height,
               std::uint32_t colour) {
  int count = 0;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const std::uint32_t pixel = image.at(x, y);
      int distance = 0;
      for (int shift : {16, 8, 0}) {
        distance += std::abs(static_cast<int>((pixel >> shift) & 0xFF) -
                             static_cast<int>((colour >> shift) & 0xFF));
      }
      count += distance <= 24;
    }
  }
  return count;
}

constexpr std::uint32_t kBlue = 0x0000AA;
constexpr std::uint32_t kBrightRed = 0xFF5555;
constexpr std::uint32_t kBrightCyan = 0x55FFFF;

/// The cells the pictures are checked at, found in the plain form.
struct KnownCells {
  std::pair<int, int> titleBlank;   ///< the blank before "TALLIX v1.4", on blue
  std::pair<int, int> totalCalls;   ///< "TOTAL CALLS", red
  std::pair<int, int> hourBar;      ///< the full block of the 07 hour's bar in row 1, cyan
};

KnownCells knownCells() {
  const std::string plain = fixture("view/STATS.txt");
  KnownCells cells;
  cells.titleBlank = cellOf(plain, " TALLIX v1.4 ");
  cells.totalCalls = cellOf(plain, "TOTAL CALLS");
  cells.hourBar = cellOf(plain, "\xE2\x96\x88 \xE2\x96\x88 \xE2\x96\x88 \xE2\x96\x88");
  return cells;
}

/// Checks the three known cells of a picture whose cells are `cellWidth` x 16
/// pixels, the screen's top left corner at (`offset`, `offset`).
void expectKnownColours(const PngImage& image, int offset, int cellWidth) {
  const KnownCells cells = knownCells();
  ASSERT_NE(cells.titleBlank.first, -1);
  ASSERT_NE(cells.totalCalls.first, -1);
  ASSERT_NE(cells.hourBar.first, -1);
  auto left = [&](std::pair<int, int> cell) { return offset + cell.second * cellWidth; };
  auto top = [&](std::pair<int, int> cell) { return offset + cell.first * 16; };
  EXPECT_EQ(image.at(left(cells.titleBlank) + cellWidth / 2, top(cells.titleBlank) + 8), kBlue);
  const int word = 11 * cellWidth;
  EXPECT_GT(pixelsNear(image, left(cells.totalCalls), top(cells.totalCalls), word, 16, kBrightRed),
            40);
  EXPECT_EQ(pixelsNear(image, left(cells.totalCalls), top(cells.totalCalls), word, 16, kBrightCyan),
            0);
  EXPECT_GT(pixelsNear(image, left(cells.hourBar), top(cells.hourBar), cellWidth, 16, kBrightCyan),
            cellWidth * 12);
}

TEST(View, EachFormMatchesItsGoldenFile) {
  TempFolder folder;
  struct Form {
    const char* option;
    const char* golden;
  };
  for (const Form& form : {Form{"--plain", "view/STATS.txt"}, Form{"--ansi", "view/STATS.ANS"},
                           Form{"--html", "view/STATS.html"}}) {
    const RunResult run = runView(folder, {form.option, kDisplayFile});
    EXPECT_EQ(run.status, 0) << form.option << ": " << run.errors;
    EXPECT_EQ(run.output, fixture(form.golden)) << form.option;
  }
  // Without a form: plain text into a pipe, colour on a terminal.
  EXPECT_EQ(runView(folder, {kDisplayFile}).output, fixture("view/STATS.txt"));
  EXPECT_EQ(onTerminal({kDisplayFile}), fixture("view/STATS.term"));
}

TEST(View, ThePngShowsTheScreenInItsColours) {
  TempFolder folder;
  const RunResult run = runView(folder, {"--png", "-o", folder.pathOf("stats.png"), kDisplayFile});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.output, "");
  const PngImage image = readPng(folder.pathOf("stats.png"));
  EXPECT_EQ(image.width, 80 * 9);
  EXPECT_EQ(image.height, 21 * 16);
  expectKnownColours(image, 0, 9);
}

TEST(View, TheHtmlPageInABrowserShowsTheScreenInItsColours) {
  const char* chromium = "/usr/bin/chromium";
  if (!std::filesystem::exists(chromium)) GTEST_SKIP() << "chromium is not installed";
  TempFolder folder;
  const RunResult page = runView(folder, {"--html", kDisplayFile});
  ASSERT_EQ(page.status, 0) << page.errors;
  folder.write("stats.html", page.output);
  std::vector<std::string> words = {"timeout", "60", chromium, "--headless", "--disable-gpu",
                                    "--disable-quic", "--no-first-run",
                                    "--disable-background-networking",
                                    "--disable-component-update", "--disable-sync",
                                    "--user-data-dir=" + folder.pathOf("profile"),
                                    "--force-device-scale-factor=1", "--hide-scrollbars",
                                    "--window-size=800,400",
                                    "--screenshot=" + folder.pathOf("shot.png"),
                                    "file://" + folder.pathOf("stats.html")};
  if (::geteuid() == 0) words.insert(words.begin() + 4, "--no-sandbox");
  const RunResult shot = runCommand(folder, words);
  ASSERT_EQ(shot.status, 0) << shot.errors;
  const PngImage image = readPng(folder.pathOf("shot.png"));
  EXPECT_EQ(image.width, 800);
  expectKnownColours(image, 16, 9);
}

TEST(View, ReportsAFileItCannotRead) {
  TempFolder folder;
  const RunResult run = runView(folder, {"--plain", folder.pathOf("MISSING.BBS")});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output, "");
  EXPECT_EQ(run.errors, "tallix-view: cannot open " + folder.pathOf("MISSING.BBS") +
                            ": No such file or directory\n");
}

TEST(View, AnswersHelpAndVersion) {
  TempFolder folder;
  EXPECT_EQ(runView(folder, {"--version"}).output, "tallix-view 1.4\n");
  const RunResult help = runView(folder, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("Usage: tallix-view ", 0), 0u);
  const RunResult wrong = runView(folder, {"--plain"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.errors.find("no display file given"), std::string::npos);
}

}  // namespace
