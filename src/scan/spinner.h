#pragma once

#include <cstddef>

#include "platform/console.h"
#include "records/records.h"

/// The scan's progress spinner, turned once per line read: each turn writes
/// the next of "|\-/" in the cursor's column and leaves the cursor one column
/// to the left (not past column 1), so that it eats a message that stays on
/// its line from the end. A terminal is drawn on once every `kTurnsPerDrawing` turns:
/// turns not yet drawn are drawn then, and always by `draw()` and when
/// the spinner goes, leaving the screen as if every turn had been drawn on its
/// own.
class Spinner {
 public:
  /// At the scan's top speed, some 30 million lines a second, about 15
  /// drawings a second: more would cost the terminal, not show more.
  static constexpr std::size_t kTurnsPerDrawing = std::size_t{1} << 21;

  Spinner(RunState& state, Console& console) : state_(state), console_(console) {}
  ~Spinner() { draw(); }
  Spinner(const Spinner&) = delete;
  Spinner& operator=(const Spinner&) = delete;

  /// Turns the spinner once for each of `lines` lines.
  void turn(std::size_t lines = 1);
  /// Draws the turns not drawn yet.
  void draw();

 private:
  RunState& state_;
  Console& console_;
  std::size_t undrawn_ = 0;
};
