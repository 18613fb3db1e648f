#pragma once

/// How many processors this process may run on: its affinity mask, which
/// taskset, a container's CPU set or a batch system narrows, or else all the
/// machine has. Never less than 1.
int usableProcessors();
