#pragma once

#include <cstddef>

#include "platform/console.h"

/// The scan's progress spinner, turned once per line read: each turn writes
/// the next of "|\-/" in the cursor's column and leaves the cursor one column
/// to the left (not past column 1), so that it eats a message that stays on
/// its line from the end. A terminal is drawn on once every `kTurnsPerDrawing` turns:
/// turns not yet drawn are drawn then, and always by `draw()` and when
/// the spinner goes, leaving the screen as if every turn had been drawn on its
/// own. One spinner turns through a whole run, so that each node's scan goes
/// on from the character the last one left.
class Spinner {
 public:
  /// At the scan's top speed, some 30 million lines a second, about 15
  /// drawings a second: more would cost the terminal, not show more.
  static constexpr std::size_t kTurnsPerDrawing = std::size_t{1} << 21;

  /// `index`: the last character drawn, 1 to 4; 0 before the first turn.
  explicit Spinner(Console& console, int index = 0) : console_(console), index_(index) {}
  ~Spinner() { draw(); }
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  /// Turns the spinner once for each of `lines` lines.
  void turn(std::size_t lines = 1);
  /// Draws the turns not drawn yet.
  void draw();
  /// The character of the latest turn, 1 to 4 for "|\-/"; 0 before the first.
  int index() const { return index_; }

 private:
  Console& console_;
  int index_;
  std::size_t undrawn_ = 0;
};

/// Draws the spinner's waiting turns when it goes, however the scope ends: a
/// node's scan holds one, so that a log that fails halfway leaves the screen
/// as if every turn had been drawn before the error report.
class SpinnerDrawnAtEnd {
 public:
  explicit SpinnerDrawnAtEnd(Spinner& spinner) : spinner_(spinner) {}
  ~SpinnerDrawnAtEnd() { spinner_.draw(); }
  SpinnerDrawnAtEnd(const SpinnerDrawnAtEnd&) = delete;
  SpinnerDrawnAtEnd& operator=(const SpinnerDrawnAtEnd&) = delete;

 private:
  Spinner& spinner_;
};
