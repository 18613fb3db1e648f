/*
 * Runs a program in a test's folder as a child process and gathers what it printed, how it ended
 * and whether it ran out of time. Tallix runs pass through runProgram, which puts a faked clock
 * into the environment, and on to runCommand, which does the forking and reading. The captured
 * output is then cut into lines, which the helpers at the end narrow to what a test compares.
 */
#include "support/e2e.h"

#include <fcntl.h>
#include <glob.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

// The values go in unchecked, one a line with the second fixed, so a line break inside one would
// shift all that follow it.
void BbsFolder::writeConfig(const std::string& bbsName, const std::string& dataDir,
                            const std::string& displayFileName, const std::string& logCount,
                            const std::string& options, const std::string& backupPrefix) const {
  write("TALLIX.CFG", bbsName + "\r\n" + "sysop\r\n" + dataDir + "\r\n" + displayFileName + "\r\n" +
                          logCount + "\r\n" + options + "\r\n" + backupPrefix + "\r\n");
}

namespace {

// A final newline adds no empty line, but blank lines between others stay: "a\n\nb\n" gives "a",
// "" and "b". A carriage return stays on its line.
std::vector<std::string> splitLines(const std::string& output) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < output.size()) {
    std::size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    lines.push_back(output.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

std::string fakeClockLibrary() {
  glob_t found{};
  std::string library;
  if (::glob("/usr/lib/*/faketime/libfaketime.so.1", 0, nullptr, &found) == 0 &&
      found.gl_pathc > 0) {
    // Copied before globfree releases the paths.
    library = found.gl_pathv[0];
  }
  ::globfree(&found);
  if (library.empty()) throw std::runtime_error("libfaketime is not installed");
  return library;
}

RunResult runTallix(const BbsFolder& folder, const std::string& when,
                    const std::vector<std::string>& arguments) {
  return runProgram(TALLIX_BINARY, folder, when, arguments);
}

RunResult runProgram(const std::string& binary, const BbsFolder& folder, const std::string& when,
                     const std::vector<std::string>& arguments) {
  // The clock library of faketime, preloaded straight away: the faketime
  // command would fork the program and share a semaphore between runs.
  // File times as the system keeps them: the history tells a file another
  // program wrote by its change time.
  std::vector<std::string> words = {"env", "LD_PRELOAD=" + fakeClockLibrary(), "NO_FAKE_STAT=1",
                                    "FAKETIME=" + when, binary};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // env replaces itself with the binary, so the process runCommand kills at the deadline is the
  // program itself.
  return runCommand(folder, words);
}

RunResult runCommand(const TempFolder& folder, const std::vector<std::string>& command) {
  int out[2], err[2];
  if (::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    // The child leaves by _exit, so it neither flushes buffers nor runs exit handlers inherited
    // from the test; 126 means the folder could not be entered, 127 that the command could not be
    // started.
    if (::chdir(folder.path().c_str()) != 0) ::_exit(126);
    ::setenv("TZ", "UTC", 1);
    ::unsetenv("TERM");
    // The clock library is preloaded ahead of the sanitizer runtime.
    ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0", 1);
    // execvp takes pointers to writable characters and a null at the end, hence a copy of the
    // const command.
    std::vector<std::string> words = command;
    std::vector<char*> argv;
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  ::close(err[1]);
  RunResult result;
  // Both pipes are read together: a child blocked on a full error pipe would never finish its
  // output.
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  char buffer[65536];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kRunTimeoutSeconds);
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // After the kill the loop goes on, now waiting without limit, until both pipes end, so output
    // written before the deadline is kept.
    if (left.count() <= 0 && !result.timedOut) {
      ::kill(child, SIGKILL);
      result.timedOut = true;
    }
    if (::poll(fds, 2, result.timedOut ? -1 : static_cast<int>(left.count())) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got <= 0) {
        ::close(fds[i].fd);
        // poll skips a negative descriptor, so the ended pipe no longer wakes the loop.
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.output : result.errors).append(buffer, static_cast<std::size_t>(got));
      }
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal, as at the timeout, has no exit code and gets -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.lines = splitLines(result.output);
  return result;
}

std::vector<std::string> visibleLines(const std::string& output) {
  std::vector<std::string> visible;
  for (std::string line : splitLines(output)) {
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) visible.push_back(line);
  }
  return visible;
}

std::vector<std::string> visibleLinesAfter(const std::string& output, const std::string& marker,
                                           const std::string& end) {
  std::vector<std::string> lines = visibleLines(output);
  auto contains = [](const std::string& text) {
    return [&text](const std::string& line) { return line.find(text) != std::string::npos; };
  };
  auto first = std::find_if(lines.begin(), lines.end(), contains(marker));
  // A missing marker gives a line naming it, so a failed comparison shows the cause.
  if (first == lines.end()) return {"(no line with " + marker + ")"};
  // The search starts past the marker's line, and neither bound is returned; an end that is empty
  // or not found takes everything to the last line.
  auto last = end.empty() ? lines.end() : std::find_if(first + 1, lines.end(), contains(end));
  return std::vector<std::string>(first + 1, last);
}
