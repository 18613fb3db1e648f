#pragma once

#include <cstdint>
#include <string>

/// A plain 64-bit linear congruential generator, so that the same bytes come
/// out of every run and every tool that compares its speed on them.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed = 1995) : state_(seed) {}
  std::uint32_t next() {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33);
  }
  std::uint32_t below(std::uint32_t n) { return next() % n; }

 private:
  std::uint64_t state_;
};

/// Writes activity-log lines of a busy board, one caller session after
/// another, with a clock that runs on through the days of 1995: connects at
/// every speed, local logons, messages, up- and downloads, doors, new users,
/// events and sign-offs with the time logged. Lines end with CR LF.
class LogGenerator {
 public:
  explicit LogGenerator(std::uint64_t seed = 1995) : random_(seed) {}

  /// Appends one session (a connect or local logon, some activity, the
  /// sign-off, now and then an event) to `out`.
  void session(std::string& out);

 private:
  void line(std::string& out, const std::string& text);
  std::string dateField() const;

  Lcg random_;
  unsigned seconds_ = 0;
};
