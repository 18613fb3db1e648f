/*
 * Checks usableProcessors against the affinity mask the system reports, first as found, then cut
 * to one processor and, where there are enough, to two. NarrowedAffinity sets the smaller mask and
 * puts the saved one back when its block ends, so the last check expects the first count again.
 */
#include "platform/processors.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace {

/// Narrows the calling thread to `cpus` of its processors for its lifetime.
class NarrowedAffinity {
 public:
  explicit NarrowedAffinity(int cpus) {
    CPU_ZERO(&saved_);
    // On failure narrowed_ stays false, so the destructor sets no mask back.
    if (::sched_getaffinity(0, sizeof saved_, &saved_) != 0) return;
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu) {
      if (!CPU_ISSET(cpu, &saved_)) continue;
      CPU_SET(cpu, &narrowed);
      ++taken;
    }
    // With fewer processors allowed than asked for, the mask is left alone: one allowed and two
    // wanted ends with taken at 1.
    narrowed_ = taken == cpus && ::sched_setaffinity(0, sizeof narrowed, &narrowed) == 0;
  }
  ~NarrowedAffinity() {
    if (narrowed_) ::sched_setaffinity(0, sizeof saved_, &saved_);
  }
  NarrowedAffinity(const NarrowedAffinity&) = delete;
  NarrowedAffinity& operator=(const NarrowedAffinity&) = delete;
  bool narrowed() const { return narrowed_; }

 private:
  cpu_set_t saved_;
  bool narrowed_ = false;
};

// Gives 0 when the mask cannot be read, which stops the test at its first assertion.
int processorsInMask() {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  if (::sched_getaffinity(0, sizeof usable, &usable) != 0) return 0;
  return CPU_COUNT(&usable);
}

}  // namespace

TEST(UsableProcessors, AreThoseOfTheAffinityMask) {
  const int all = processorsInMask();
  ASSERT_GT(all, 0);
  EXPECT_EQ(usableProcessors(), all);
  // taskset -c 0 and the like narrow the mask: the count follows it, not
  // the machine's processors.
  {
    NarrowedAffinity one(1);
    ASSERT_TRUE(one.narrowed());
    EXPECT_EQ(usableProcessors(), 1);
  }
  if (all >= 2) {
    NarrowedAffinity two(2);
    ASSERT_TRUE(two.narrowed());
    EXPECT_EQ(usableProcessors(), 2);
  }
  EXPECT_EQ(usableProcessors(), all);
}
