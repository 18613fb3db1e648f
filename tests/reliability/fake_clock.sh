# Sourced by the reliability scripts: the fake clock's library, preloaded into
# each run, and the leftovers of runs killed under it.
#
# libfaketime keeps a shared-memory segment and a semaphore named after each
# process and removes them when the process ends; a run killed with SIGKILL
# leaves them behind, and a later process that gets the same number cannot
# start ("shm_open failed: File exists"). Scripts that kill runs clear the
# leftovers of processes that are gone.

libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime.so.1$' | head -n 1)
[ -n "$libfaketime" ] || { echo "libfaketime not found" >&2; exit 1; }
# File times as the system keeps them: the history tells a file another
# program wrote by its change time.
export NO_FAKE_STAT=1

clear_killed_fake_clocks() {
  local segment pid
  for segment in /dev/shm/faketime_shm_*; do
    [ -e "$segment" ] || continue
    pid=${segment##*_}
    kill -0 "$pid" 2>/dev/null && continue
    rm -f "$segment" "/dev/shm/sem.faketime_sem_$pid"
  done
}
