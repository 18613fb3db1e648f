/*
 * Computes the check stored with a log mark and fills it in for the rows already in `logs`.
 * `markCheck` feeds a row's columns, in a fixed order, through one running digest, and
 * `sealLogMarks` stores the result row by row. Because the value is kept in the database, a change
 * to the order or the encoding makes marks sealed earlier fail.
 */
#include "history/mark_check.h"

#include <vector>

namespace {

/// FNV-1a over the bytes, each part preceded by its length or by its absence,
/// so that no two marks run together into the same bytes.
class Digest {
 public:
  void add(std::string_view bytes) {
    addNumber(static_cast<std::int64_t>(bytes.size()));
    for (char c : bytes) addByte(static_cast<unsigned char>(c));
  }
  void addNumber(std::int64_t value) {
    // Lowest byte first, by shifting and not by memory layout, so the check is the same on any
    // machine: 258 goes in as 2, 1 and six zeros.
    for (int byte = 0; byte < 8; ++byte) {
      addByte(static_cast<unsigned char>(static_cast<std::uint64_t>(value) >> (8 * byte)));
    }
  }
  template <typename T>
  void addOptional(const std::optional<T>& value) {
    // Keeps NULL apart from an empty text: the first adds a 0, the second a 1 and then a length of
    // zero.
    addByte(value ? 1 : 0);
    if (!value) return;
    if constexpr (std::is_same_v<T, std::string>) {
      add(*value);
    } else {
      addNumber(*value);
    }
  }
  std::int64_t value() const { return static_cast<std::int64_t>(digest_); }

 private:
  void addByte(unsigned char byte) { digest_ = (digest_ ^ byte) * 0x100000001b3ULL; }
  std::uint64_t digest_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::int64_t markCheck(const StoredMark& mark) {
  Digest digest;
  digest.addNumber(mark.node);
  digest.addNumber(mark.readPosition);
  digest.add(mark.fingerprint);
  digest.addOptional(mark.day);
  digest.addOptional(mark.lastStamp);
  digest.addOptional(mark.stateRecordBefore);
  return digest.value();
}

void sealLogMarks(Database& database) {
  // Gathered before the updates, so that `logs` does not change under a SELECT still stepping
  // through it.
  std::vector<StoredMark> marks;
  for (Statement rows = database.prepare(
           "SELECT node, read_position, fingerprint, day, last_stamp, state_record_before "
           "FROM logs");
       rows.step();) {
    StoredMark mark{.node = static_cast<int>(rows.integer(0)),
                    .readPosition = rows.integer(1),
                    .fingerprint = rows.text(2)};
    if (!rows.isNull(3)) mark.day = rows.text(3);
    if (!rows.isNull(4)) mark.lastStamp = rows.text(4);
    if (!rows.isNull(5)) mark.stateRecordBefore = rows.integer(5);
    marks.push_back(std::move(mark));
  }
  Statement seal = database.prepare("UPDATE logs SET mark_check = ?2 WHERE node = ?1");
  for (const StoredMark& mark : marks) {
    seal.bind(1, std::int64_t{mark.node});
    seal.bind(2, markCheck(mark));
    seal.step();
    // A stepped statement must be reset before it takes the next mark's values.
    seal.reset();
  }
}
