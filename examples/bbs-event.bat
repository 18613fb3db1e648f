REM Lines for the BBS host's event batch files.
REM After each caller: the node of the call only (the host fills in %WCNODEID%).
tallix -C /bbs %WCNODEID%
REM Monthly: reset the statistics, keeping the old logs under the backup prefix.
tallix -C /bbs /RB
