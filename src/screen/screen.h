#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

/// A caller's 80-column text screen as the host paints it from a display file.

/// A colour attribute of the PC text screen: the high four bits the background,
/// the low four the foreground, each one of the 16 colours (8 to 15 bright).
using Colour = std::uint8_t;

/// Grey on black, the screen's colour before the first colour code.
inline constexpr Colour kDefaultColour = 0x07;

struct Cell {
  char byte = ' ';  ///< code page 437
  Colour colour = kDefaultColour;
};

/// The rows lie end to end in one array, so that a screen of many short rows
/// takes little more memory than its cells (a display file of empty lines
/// costs four bytes a row).
struct Screen {
  static constexpr int kWidth = 80;
  /// The cells of every row, from the top row down; a row holds the cells
  /// written to it, from column 1, at most kWidth.
  std::vector<Cell> cells;
  /// Where each row's cells end in `cells` (32 bits hold them: a display file
  /// is at most 16 MiB). Rows after the last one with a cell are not kept.
  std::vector<std::uint32_t> rowEnds;
};

/// The cells of row `index` (0-based, below `screen.rowEnds.size()`).
std::span<const Cell> rowOf(const Screen& screen, std::size_t index);

/// A screen of the given rows, from the top row down, empty rows at the end
/// left out.
Screen screenOfRows(const std::vector<std::vector<Cell>>& rows);

/// Paints a screen from display file lines, as the host shows them: "@XY@"
/// (two hex digits) sets background X and foreground Y, the control codes
/// @CLS@ (clears the screen), @PAUSE@, @NOPAUSE@, @STOP@ and @NOSTOP@ show
/// nothing, and any other text between "@" signs is shown as written. Text
/// that passes column 80 goes on at column 1 of the next row. The colour stays
/// from one line to the next.
class ScreenPainter {
 public:
  /// Paints one line (without its line end), then moves to the next row.
  void paintLine(std::string_view line);
  /// The screen painted, handed over.
  Screen screen() &&;

 private:
  /// The length of the host code at the start of `text` (which starts with
  /// "@"), 0 when it is none; applies the code.
  std::size_t applyCode(std::string_view text);
  void put(char byte);

  Screen screen_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
  Colour colour_ = kDefaultColour;
};

/// The most a display file may hold: one is a few kilobytes, and the memory
/// of its screen and of its forms is some times its size.
inline constexpr std::size_t kMaxDisplayFileBytes = 16 * 1024 * 1024;

/// The screen that the display file at `path` shows. Throws `Error` when the
/// file cannot be read, and `Error` 14 (with its detail for the message) when
/// it holds more than kMaxDisplayFileBytes.
Screen readScreen(const std::string& path, FileSystem& files);
/// The same for a file already open (standard input), read from where it
/// stands; `name` names it in the message.
Screen readScreen(InputFile& file, const std::string& name);

/// The BBS name that a display file's title row names ("Activity from ... to
/// ... on NAME"), without blanks at its end; empty when the first row is no
/// such title.
std::string bbsNameOf(const Screen& screen);
