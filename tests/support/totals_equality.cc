/*
 * Compares counts by their bit patterns and prints them precisely enough to show what differs.
 * Both comparisons send arrays through the span overload of sameBits, which hands each pair of
 * elements to the float overload; the dates in the run's totals compare as ordinary values. The
 * printers share one array helper and set the number format on the stream before calling it.
 */
#include "support/totals_equality.h"

#include <bit>
#include <cstdint>
#include <iomanip>
#include <span>

namespace {

// Plain == would call 0.0f and -0.0f equal, though their bits are 0x00000000 and 0x80000000. It
// would also call a NaN unequal to itself, while identical NaN bits match here.
bool sameBits(float a, float b) {
  return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

bool sameBits(std::span<const float> a, std::span<const float> b) {
  // Checked first, so the loop never indexes past the end of b; two empty spans are equal.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!sameBits(a[i], b[i])) return false;
  }
  return true;
}

// Relies on the caller's precision and sign flags: under showpos, counts 1 and 0 named "hour"
// print as "hour {+1, +0} ".
void print(std::ostream& out, const char* name, std::span<const float> counts) {
  out << name << " {";
  for (std::size_t i = 0; i < counts.size(); ++i) out << (i == 0 ? "" : ", ") << counts[i];
  out << "} ";
}

}  // namespace

bool operator==(const RunTotals& a, const RunTotals& b) {
  return sameBits(a.speed, b.speed) && sameBits(a.weekday, b.weekday) && sameBits(a.hour, b.hour) &&
         sameBits(a.minutesLogged, b.minutesLogged) && sameBits(a.doors, b.doors) &&
         sameBits(a.newUsers, b.newUsers) && sameBits(a.uploads, b.uploads) &&
         sameBits(a.downloads, b.downloads) && sameBits(a.messages, b.messages) &&
         a.fromDate == b.fromDate && a.toDate == b.toDate;
}

bool operator==(const NodeTallies& a, const NodeTallies& b) {
  return sameBits(a.speed, b.speed) && sameBits(a.weekday, b.weekday) && sameBits(a.hour, b.hour);
}

void PrintTo(const RunTotals& totals, std::ostream* out) {
  // Enough digits to tell any two singles apart, and the sign of a zero.
  *out << std::setprecision(9) << std::showpos;
  print(*out, "speed", totals.speed);
  print(*out, "weekday", totals.weekday);
  print(*out, "hour", totals.hour);
  *out << "minutesLogged " << totals.minutesLogged << " doors " << totals.doors << " newUsers "
       << totals.newUsers << " uploads " << totals.uploads << " downloads " << totals.downloads
       << " messages " << totals.messages << std::noshowpos << " fromDate \"" << totals.fromDate
       << "\" toDate \"" << totals.toDate << "\"";
}

void PrintTo(const NodeTallies& tallies, std::ostream* out) {
  *out << std::setprecision(9) << std::showpos;
  print(*out, "speed", tallies.speed);
  print(*out, "weekday", tallies.weekday);
  print(*out, "hour", tallies.hour);
  *out << std::noshowpos;
}
