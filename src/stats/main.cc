/*
 * Runs the tallix-stats command. It parses the arguments, answers help and version itself, and
 * leaves the report to `writeStatsOutput`, which hands back the text in pieces through a callback.
 * Notes gather in a string shared with that call and go to standard error, while the report goes
 * to standard output. Failures arrive as exceptions, and `main` turns them into one line on
 * standard error and an exit status.
 */
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_parser.h"
#include "platform/files.h"
#include "stats/command_line.h"
#include "stats/stats_error.h"
#include "stats/stats_run.h"
#include "version/version.h"

namespace {

// Printed as it stands for --help. It states defaults and exit statuses that are set in code, such
// as the 0, 1 and 2 that `main` returns, so a change to those needs one here.
constexpr std::string_view kHelp =
    "Usage: tallix-stats [-C DIR] [--json | --csv] [STATEFILE]\n"
    "       tallix-stats [-C DIR] [--json | --csv] QUERY [--node N] [--begin DAY]\n"
    "                    [--end DAY] [HISTORY]\n"
    "       tallix-stats [-C DIR] --html [-o FILE] [--node N] [--begin DAY]\n"
    "                    [--end DAY]\n"
    "       tallix-stats [-C DIR] --png FILE --days | --months | --hours [--node N]\n"
    "                    [--begin DAY] [--end DAY] [HISTORY]\n"
    "       tallix-stats [-C DIR] --summary [--day DAY] [--node N] [HISTORY]\n"
    "Shows what the TALLIX state file holds: the start of the statistics, the\n"
    "last run, the totals of the display file and each node's log position,\n"
    "calls by speed and weekday, and activity by hour. With a QUERY, shows the\n"
    "history by day instead (TALLIX.DB). It never writes TALLIX.DAT or TALLIX.DB.\n"
    "\n"
    "  STATEFILE                the state file to read (default: TALLIX.DAT in\n"
    "                           the data directory that TALLIX.CFG names)\n"
    "  HISTORY                  the history to read (default: TALLIX.DB beside it)\n"
    "  -C DIR, --directory DIR  work in DIR, as if started there\n"
    "  --json                   one JSON document\n"
    "  --csv                    CSV: one row per node and one for the totals, or\n"
    "                           one per period or event\n"
    "  --html                   one self-contained web page: the headline figures,\n"
    "                           charts of the history (the last 31 days up to today\n"
    "                           or --end, 24 months, hours, weekdays, speeds), the\n"
    "                           busiest days, the latest events, the totals and the\n"
    "                           display file\n"
    "  --png FILE               the chart of --days, --months or --hours as a PNG\n"
    "  -o FILE, --output FILE   write FILE (any form but --png), replaced at once:\n"
    "                           the old one stays until the new one is complete\n"
    "  -h, --help               this text\n"
    "  --version                the version\n"
    "\n"
    "Queries (one of them):\n"
    "  --days, --months, --years  one row per day, month or year with activity\n"
    "  --top N                  the N busiest days by calls\n"
    "  --events                 the runs, resets, replaced logs and new beginnings\n"
    "  --hours                  with --png: activity by hour\n"
    "  --summary                one day in a dozen plain lines, for a daily mail\n"
    "  --day DAY                the day of --summary (default: yesterday)\n"
    "  --node N                 only node N (1 to 255)\n"
    "  --begin DAY, --end DAY   only the days from or up to DAY (YYYY-MM-DD, today\n"
    "                           or yesterday), both inclusive\n"
    "\n"
    "Exit status: 0 when the report was printed or written, 1 on any error, 2 for\n"
    "a command line it refuses.\n";

// Writes by length, so the text needs no closing zero and a percent sign in it has no special
// meaning.
void print(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

/// The notes gathered so far, each on its own line of standard error.
void printNotes(std::string& notes) {
  for (std::size_t start = 0; start < notes.size();) {
    // One past the newline, so the note is printed with its own line end. Every note must end in a
    // newline: without one, npos + 1 wraps to 0, `start` goes back to the beginning and the loop
    // does not end.
    std::size_t end = notes.find('\n', start) + 1;
    print(stderr, "tallix-stats: " + notes.substr(start, end - start));
    start = end;
  }
  // Emptied so that the next call prints only what was added since.
  notes.clear();
}

}  // namespace

int main(int argc, char** argv) {
  try {
    // Skips the program's name. Today's date goes in as well, since a DAY may be given as today or
    // yesterday.
    const StatsCommandLine commandLine =
        parseStatsCommandLine(std::vector<std::string>(argv + 1, argv + argc), systemToday());
    // Help and version return before the file system object is made or a report begun.
    if (commandLine.help) {
      print(stdout, kHelp);
      return 0;
    }
    if (commandLine.version) {
      print(stdout, "tallix-stats " + std::string(kProgramVersion) + "\n");
      return 0;
    }
    std::string notes;
    PosixFileSystem files;
    // The notes come before the report's text, which comes a piece at a time.
    writeStatsOutput(commandLine, notes, files, [&](std::string_view bytes) {
      // `notes` is captured by reference and is the same string the call above fills, so a note
      // added between two pieces appears before the second.
      printNotes(notes);
      print(stdout, bytes);
    });
    // For notes added after the last piece, or when the callback was not called at all.
    printNotes(notes);
    // Standard output may still hold buffered text; if writing that out fails, the status is 1.
    return std::fflush(stdout) == 0 ? 0 : 1;
  } catch (const UsageError& error) {
    print(stderr, usageErrorLine("tallix-stats", error) + "\n");
    // Returns here because the end of `main`, which the other handlers fall through to, gives 1.
    return 2;
  } catch (const StatsError& error) {
    print(stderr, "tallix-stats: " + error.message + "\n");
  } catch (const std::bad_alloc&) {
    // Caught ahead of std::exception, its base class, and reported with a literal, so that the
    // message itself needs no memory.
    print(stderr, "tallix-stats: out of memory\n");
  } catch (const std::exception& error) {
    print(stderr, std::string("tallix-stats: ") + error.what() + "\n");
  }
  return 1;
}
