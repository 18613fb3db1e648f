#pragma once

#include <string>
#include <vector>

#include "platform/console.h"

/// An in-memory screen of 80 columns and as many rows as the output needs, so
/// that tests can check what each row shows.
class MemoryConsole final : public Console {
 public:
  explicit MemoryConsole(bool animates = true) : animates_(animates) {}

  void clear() override;
  void moveTo(int row, int column) override;
  void write(std::string_view text) override;
  void lineEnd() override;
  int row() const override { return row_; }
  int column() const override { return column_; }
  void sound(int hertz, int clockTicks) override;
  bool animates() const override { return animates_; }
  void diagnose(std::string_view line) override { diagnostics_.emplace_back(line); }
  /// The lines given for standard error, in order.
  const std::vector<std::string>& diagnostics() const { return diagnostics_; }

  /// Row `row` (from 1) as shown, 80 characters, blanks where nothing stands.
  std::string rowText(int row) const;
  /// Row `row` without its trailing blanks.
  std::string trimmedRow(int row) const;
  /// The rows written so far, each without trailing blanks.
  std::vector<std::string> trimmedRows() const;
  int soundsMade() const { return sounds_; }

 private:
  std::string& rowAt(int row);

  std::vector<std::string> rows_;
  int row_ = 1;
  int column_ = 1;
  int sounds_ = 0;
  bool animates_;
  std::vector<std::string> diagnostics_;
};
