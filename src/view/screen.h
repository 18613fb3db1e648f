#pragma once

// The screen moved to its own folder, shared with tallix-stats' web page;
// this name stays until the fuzz target of the painter includes it there.
#include "screen/screen.h"
