#!/bin/sh
# The demo: TALLIX run twice in a copy of the sample BBS folder (the first run
# prepares TALLIX.DAT, the second scans the two activity logs), then the display
# file it wrote, shown by tallix-view as a caller sees it, and what TALLIX.DAT
# holds, as tallix-stats reads it.
set -e
tallix=$1
folder=$2
view=$3
stats=$4
cd "$folder"
echo "===== First run: prepares TALLIX.DAT ====="
"$tallix"
echo
echo "===== Second run: scans the logs and writes STATS.BBS ====="
"$tallix"
echo
echo "----- $folder/STATS.BBS as a caller sees it (tallix-view) -----"
"$view" STATS.BBS
echo
echo "----- $folder/TALLIX.DAT as tallix-stats reads it -----"
"$stats"
echo
echo "----- $folder/TALLIX.DB, the history, day by day and month by month -----"
"$stats" --days
"$stats" --months
