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

#include "support/chromium.h"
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
  std::pair<int, int> titleBlank;  ///< the blank before "TALLIX v1.4", on blue
  std::pair<int, int> totalCalls;  ///< "TOTAL CALLS", red
  std::pair<int, int> hourBar;     ///< the full block of the 07 hour's bar in row 1, cyan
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
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
  TempFolder folder;
  const RunResult page = runView(folder, {"--html", kDisplayFile});
  ASSERT_EQ(page.status, 0) << page.errors;
  folder.write("stats.html", page.output);
  const RunResult shot =
      runChromium(folder, "stats.html",
                  {"--force-device-scale-factor=1", "--hide-scrollbars", "--window-size=800,400",
                   "--screenshot=" + folder.pathOf("shot.png")});
  ASSERT_EQ(shot.status, 0) << shot.errors;
  const PngImage image = readPng(folder.pathOf("shot.png"));
  EXPECT_EQ(image.width, 800);
  expectKnownColours(image, 16, 9);
}

/// `text` with its %XX escapes (encodeURIComponent's) decoded.
std::string uriDecoded(const std::string& text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      decoded += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

/// The lines of `text` without their trailing blanks.
std::vector<std::string> trimmedLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    line.erase(line.find_last_not_of(' ') + 1);
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// What a visitor does with the page: the browser's find, and the screen's
// text as the browser gives it to the clipboard and to a screen reader.
TEST(View, TheHtmlPageInABrowserIsTextInTheRowsOfThePlainForm) {
  if (!std::filesystem::exists(kChromium)) GTEST_SKIP() << "chromium is not installed";
  TempFolder folder;
  const RunResult page = runView(folder, {"--html", kDisplayFile});
  ASSERT_EQ(page.status, 0) << page.errors;
  const std::string probe =
      "<script>\n"
      "const found = window.find('TOTAL CALLS');\n"
      "const text = document.querySelector('pre').innerText;\n"
      "const out = document.createElement('output');\n"
      "out.id = 'probe';\n"
      "out.textContent = (found ? 'found' : 'not found') + ' ' + encodeURIComponent(text);\n"
      "document.body.appendChild(out);\n"
      "</script>\n";
  const std::size_t bodyEnd = page.output.rfind("</body>");
  ASSERT_NE(bodyEnd, std::string::npos);
  folder.write("probe.html", page.output.substr(0, bodyEnd) + probe + page.output.substr(bodyEnd));
  const RunResult dom = runChromium(folder, "probe.html", {"--dump-dom"});
  ASSERT_EQ(dom.status, 0) << dom.errors;
  const std::string open = "<output id=\"probe\">";
  const std::size_t at = dom.output.find(open);
  ASSERT_NE(at, std::string::npos) << dom.output;
  const std::string result =
      dom.output.substr(at + open.size(), dom.output.find("</output>", at) - at - open.size());
  EXPECT_EQ(result.substr(0, result.find(' ')), "found");
  EXPECT_EQ(trimmedLines(uriDecoded(result.substr(result.find(' ') + 1))),
            trimmedLines(fixture("view/STATS.txt")));
}

/// The terminal form without the colour codes the program itself writes: the
/// reset "ESC[0m" and "ESC[0;F;Bm" with a foreground F of 30-37 or 90-97 and
/// a background B of 40-47 or 100-107.
std::string withoutOwnColourCodes(const std::string& terminal) {
  auto isColour = [](const std::string& number, int normal, int bright) {
    if (number.empty() || number.size() > 3 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return false;
    }
    const int value = std::stoi(number);
    return (value >= normal && value <= normal + 7) || (value >= bright && value <= bright + 7);
  };
  std::string shown;
  for (std::size_t i = 0; i < terminal.size(); ++i) {
    if (terminal.compare(i, 4, "\x1b[0m") == 0) {
      i += 3;
      continue;
    }
    if (terminal.compare(i, 4, "\x1b[0;") == 0) {
      const std::size_t end = terminal.find('m', i);
      const std::string codes = terminal.substr(i + 4, end == std::string::npos ? 0 : end - i - 4);
      const std::size_t semicolon = codes.find(';');
      if (end != std::string::npos && semicolon != std::string::npos &&
          isColour(codes.substr(0, semicolon), 30, 90) &&
          isColour(codes.substr(semicolon + 1), 40, 100)) {
        i = end;
        continue;
      }
    }
    shown += terminal[i];
  }
  return shown;
}

// A caller's screen must not be steered by bytes in the file: a clear, a
// window title, a bell, and a fake of the program's own colour code.
TEST(View, ControlBytesShowAsTheirGlyphsInTheTextFormsAndStayInTheAnsiForm) {
  TempFolder folder;
  const std::string display =
      "@0E@Title\x1b]0;OWNED\x07 \x1b[2J\x7f\r\n"
      "\x1b[0;31;40mred? \x01\x1f\x1b\r\n";
  folder.write("HOSTILE.BBS", display);
  const std::string glyphs =
      "Title←]0;OWNED• ←[2J⌂\n"
      "←[0;31;40mred? ☺▼←\n";
  const RunResult plain = runView(folder, {"--plain", folder.pathOf("HOSTILE.BBS")});
  EXPECT_EQ(plain.status, 0) << plain.errors;
  EXPECT_EQ(plain.output, glyphs);

  const std::string terminal = onTerminal({folder.pathOf("HOSTILE.BBS")});
  EXPECT_EQ(terminal,
            "\x1b[0;93;40mTitle←]0;OWNED• ←[2J⌂\x1b[0m\n"
            "\x1b[0;93;40m←[0;31;40mred? ☺▼←\x1b[0m\n");
  const std::string shown = withoutOwnColourCodes(terminal);
  EXPECT_EQ(shown, glyphs);
  for (char control : shown) {
    if (control == '\n') continue;
    EXPECT_FALSE(static_cast<unsigned char>(control) < 0x20 || control == '\x7f')
        << "raw byte " << int(control);
  }

  const RunResult html = runView(folder, {"--html", folder.pathOf("HOSTILE.BBS")});
  EXPECT_EQ(html.status, 0) << html.errors;
  EXPECT_NE(html.output.find("Title←]0;OWNED• ←[2J⌂"), std::string::npos);
  EXPECT_EQ(html.output.find_first_of(std::string("\x1b\x07\x01\x1f\x7f")), std::string::npos);

  // The .ANS form is for programs that expect ANSI: the bytes as they are.
  const RunResult ansi = runView(folder, {"--ansi", folder.pathOf("HOSTILE.BBS")});
  EXPECT_EQ(ansi.status, 0) << ansi.errors;
  EXPECT_NE(ansi.output.find("Title\x1b]0;OWNED\x07 \x1b[2J\x7f"), std::string::npos);
  EXPECT_NE(ansi.output.find("\x1b[0;31;40mred? \x01\x1f\x1b"), std::string::npos);
}

TEST(View, AFileOver16MiBIsRefusedAndOneOf16MiBIsShown) {
  TempFolder folder;
  constexpr std::size_t kLimit = 16 * 1024 * 1024;
  // Empty lines, then two characters: the last row of a file of exactly 16 MiB.
  std::string lines;
  lines.reserve(kLimit + 1);
  while (lines.size() < kLimit - 2) lines += "\r\n";
  lines += "xy";
  ASSERT_EQ(lines.size(), kLimit);
  folder.write("LIMIT.BBS", lines);
  const RunResult shown = runView(folder, {"--plain", folder.pathOf("LIMIT.BBS")});
  EXPECT_EQ(shown.status, 0) << shown.errors;
  EXPECT_EQ(shown.output, std::string((kLimit - 2) / 2, '\n') + "xy\n");

  folder.write("LARGER.BBS", lines + "z");
  for (const char* form : {"--plain", "--html"}) {
    const RunResult refused = runView(folder, {form, folder.pathOf("LARGER.BBS")});
    EXPECT_EQ(refused.status, 1) << form;
    EXPECT_EQ(refused.output, "") << form;
    EXPECT_EQ(refused.errors, "tallix-view: cannot show " + folder.pathOf("LARGER.BBS") +
                                  ": larger than 16 MiB, too large for a display file\n")
        << form;
  }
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
