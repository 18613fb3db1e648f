#pragma once

#include <optional>

/// The numbers of the run's steps, as an error report shows them: a failure
/// reports the step that was in progress (see `StepScope`). The numbers are
/// grouped by area, and within an area they follow the order of its work;
/// they are fixed, since sysops compare the reports. The numbers of a range
/// that are not named here are never reported: nothing can fail at them (a
/// file is closed when its reader goes; a reset ends after its last file
/// operation), or their work is part of a named step. 19 is not used.
namespace step {

// Start-up and the command line.
inline constexpr int kStartUp = 0;
inline constexpr int kSplitCommandLine = 1;
inline constexpr int kNodeArgument = 2;
inline constexpr int kUsageRequest = 7;

// The configuration file: opened and read whole at 10, line k taken at 10 + k.
inline constexpr int kOpenConfig = 10;
inline constexpr int kConfigLineCount = 7;

// The start line.
inline constexpr int kStartLineDate = 20;
inline constexpr int kStartLineWeekday = 21;
inline constexpr int kStartLinePrint = 22;

// The data directory's lock and what a run cut off left beside the state
// file, then the state file read and its header loaded; the elapsed minutes.
inline constexpr int kOpenStateFile = 23;
inline constexpr int kDefaultStartDate = 24;
inline constexpr int kElapsedMinutes = 26;

// Choosing the mode of the run.
inline constexpr int kLogCount = 34;
inline constexpr int kTooManyLogs = 35;
inline constexpr int kModeExternalReset = 36;
inline constexpr int kModeBackupReset = 37;
inline constexpr int kModeDeletionReset = 38;
inline constexpr int kModeFirstRunTest = 39;

// The scan: its range, the stored totals, and each node: its log read and
// classified, then its record stored.
inline constexpr int kScanRange = 40;
inline constexpr int kReadNodeRecord = 45;
inline constexpr int kNodeStatusLine = 53;
inline constexpr int kLogName = 54;
inline constexpr int kOpenLog = 55;
inline constexpr int kLogLength = 56;
inline constexpr int kNewLogTest = 57;
inline constexpr int kPositionLog = 58;
inline constexpr int kEndOfLogTest = 60;
inline constexpr int kNothingNew = 62;
inline constexpr int kReadLogLine = 64;
inline constexpr int kClassifyLines = 65;
inline constexpr int kStartDateOfLine = 66;
inline constexpr int kSpinnerDone = 70;
inline constexpr int kStoringStatusLine = 72;
inline constexpr int kReadStoredNode = 78;
inline constexpr int kAddTallies = 79;
inline constexpr int kWriteNodeRecord = 80;

// The display file.
inline constexpr int kDisplayFileLine = 86;
inline constexpr int kUsagePercentage = 87;
inline constexpr int kUsagePercentageLine = 88;
inline constexpr int kOpenDisplayFile = 89;
inline constexpr int kDisplayTitle = 90;
inline constexpr int kDisplayTopLine = 91;
inline constexpr int kDisplayStatistics = 92;
inline constexpr int kDisplayGraphHeader = 93;
inline constexpr int kDisplayGraphs = 94;
inline constexpr int kDisplayClosingLines = 95;
inline constexpr int kCommitDisplayFile = 96;

// The common data, and the closing lines.
inline constexpr int kOpenStateFileForCommonData = 97;
inline constexpr int kStampLastRun = 98;
inline constexpr int kWriteHeader = 99;
inline constexpr int kReadCommonRecord = 100;
inline constexpr int kWriteCommonRecord = 101;
inline constexpr int kClosingLines = 102;

// The resets: keeping a damaged state file aside before the first run's
// reset, the reset with log backup, the one with log deletion.
inline constexpr int kKeepInvalidStateFile = 1000;
inline constexpr int kBackupBegin = 2000;
inline constexpr int kBackupNames = 2001;
inline constexpr int kBackupLine = 2002;
inline constexpr int kBackupNoted = 2003;
inline constexpr int kBackupRename = 2004;
inline constexpr int kBackupCommit = 2006;
inline constexpr int kDeletionBegin = 3000;
inline constexpr int kDeletionNamesAndLine = 3001;
inline constexpr int kDeletionNoted = 3002;
inline constexpr int kDeletionDelete = 3003;
inline constexpr int kDeletionCommit = 3005;

// Initialising the state file, and stamping a new start of the statistics.
inline constexpr int kOpenNewStateFile = 4001;
inline constexpr int kReadOldHeader = 4002;
inline constexpr int kStampNewHeader = 4003;
inline constexpr int kTakeNewHeader = 4004;
inline constexpr int kBlankNodeRecords = 4007;
inline constexpr int kWriteNewStateFile = 4008;
inline constexpr int kStampStartDate = 4017;

// The calendar's calculations, which carry their own steps.
inline constexpr int kWeekdayMonthLookup = 703;
inline constexpr int kDayNumberMonthLookup = 903;

/// The step at which configuration line `line` (1 to 7) is read.
constexpr int configLine(int line) { return kOpenConfig + line; }

/// The configuration line read at `number`, if it is one of those steps.
constexpr std::optional<int> configLineAt(int number) {
  if (number < configLine(1) || number > configLine(kConfigLineCount)) return std::nullopt;
  return number - kOpenConfig;
}

}  // namespace step
