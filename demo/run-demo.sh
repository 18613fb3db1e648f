#!/bin/sh
# The demo: TALLIX run twice in a copy of the sample BBS folder (the first run
# prepares TALLIX.DAT, the second scans the two activity logs), then the display
# file it wrote, converted from code page 437 for a UTF-8 terminal.
set -e
tallix=$1
folder=$2
cd "$folder"
echo "===== First run: prepares TALLIX.DAT ====="
"$tallix"
echo
echo "===== Second run: scans the logs and writes STATS.BBS ====="
"$tallix"
echo
echo "----- $folder/STATS.BBS (code page 437 shown as UTF-8, @-codes as written) -----"
iconv -f CP437 -t UTF-8 STATS.BBS | tr -d '\r'
echo
