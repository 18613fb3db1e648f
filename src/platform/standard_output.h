#pragma once

#include <string_view>

/// Standard output as a whole, for programs that write their result there.

/// Whether standard output is a terminal that understands escape sequences:
/// it is a terminal and TERM is set and not "dumb". Pipes, files and cron mail
/// are not.
bool standardOutputIsTerminal();

/// Writes `bytes` to standard output, unbuffered and unchanged. Throws `Error`
/// when the operating system refuses (a full disk, a closed pipe).
void writeStandardOutput(std::string_view bytes);
