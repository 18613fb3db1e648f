#pragma once

#include <string>
#include <string_view>

#include "config/config.h"
#include "platform/platform.h"
#include "records/records.h"

/// The calls of all speed classes, the statistics box's total.
float totalCalls(const RunTotals& totals);

/// The usage percentage: minutes logged as a share of the elapsed minutes,
/// an elapsed time of 0 counting as 1.
float usagePercentage(float minutesLogged, float elapsedMinutes);

/// The statistics box's top line, its title naming `version`: as wide on
/// screen as the box's other lines for any version of up to 34 characters.
std::string boxTopLine(std::string_view version);

/// Writes the display file named by configuration line 4 from the totals, with
/// its console status lines; the usage percentage is of `elapsedMinutes`.
void writeDisplayFile(const Config& config, const RunTotals& totals, float elapsedMinutes,
                      Platform& platform);
