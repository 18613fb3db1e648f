/*
 * Turns console calls into bytes on a borrowed stream, while `row_` and `column_` follow where
 * those bytes leave the cursor. The mode decides how a move is written; text and line ends take
 * the same path in both modes. `openStandardConsole` settles the mode once, when the console is
 * made.
 */
#include "platform/stream_console.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

#include "platform/standard_output.h"

// The stream is not owned and must outlive the console, which still flushes it here.
StreamConsole::~StreamConsole() { out_.flush(); }

void StreamConsole::clear() {
  if (mode_ == Mode::kTerminal) out_ << "\x1b[H\x1b[2J";
  row_ = 1;
  column_ = 1;
}

void StreamConsole::moveTo(int row, int column) {
  if (row < 1) row = 1;
  if (column < 1) column = 1;
  if (column > kWidth) column = kWidth;
  if (mode_ == Mode::kTerminal) {
    // A move within the row names the column alone, so it holds even when the screen has scrolled
    // and `row_` is no longer the row on the screen.
    if (row == row_) {
      out_ << "\x1b[" << column << 'G';
    } else {
      out_ << "\x1b[" << row << ';' << column << 'H';
    }
    row_ = row;
    column_ = column;
    return;
  }
  if (row > row_) {
    for (; row_ < row; ++row_) out_ << '\n';
    // The line ends have brought the cursor to column 1, so the blanks below are counted from
    // there.
    column_ = 1;
  } else if (row < row_) {
    return;
  }
  if (column > column_) {
    out_ << std::string(column - column_, ' ');
    column_ = column;
  }
}

void StreamConsole::write(std::string_view text) {
  for (char c : text) {
    // The wrap waits for the next character: after 80 characters `column_` is 81 and the row
    // unchanged, so a `lineEnd` at that point writes one line end, not two.
    if (column_ > kWidth) lineEnd();
    out_.put(c);
    ++column_;
  }
}

void StreamConsole::lineEnd() {
  out_ << '\n';
  ++row_;
  column_ = 1;
}

void StreamConsole::sound(int, int) {
  if (mode_ == Mode::kTerminal) out_ << '\a' << std::flush;
}

void StreamConsole::diagnose(std::string_view line) { std::cerr << line << '\n' << std::flush; }

std::unique_ptr<Console> openStandardConsole() {
  // A reader that goes away (tallix | head -1) must not end the run: the
  // write fails, the stream stops writing, and the run goes on.
  ::signal(SIGPIPE, SIG_IGN);
  return std::make_unique<StreamConsole>(std::cout, standardOutputIsTerminal()
                                                        ? StreamConsole::Mode::kTerminal
                                                        : StreamConsole::Mode::kPlain);
}
