// Writes a generated activity log of a busy board to standard output: about
// as many bytes as the first argument asks for, the same bytes every time.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/log_generator.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BYTES > ACTIVITY.1\n", argv[0]);
    return 2;
  }
  const long long wanted = std::atoll(argv[1]);
  LogGenerator generator;
  std::string chunk;
  for (long long written = 0; written < wanted; written += static_cast<long long>(chunk.size())) {
    chunk.clear();
    while (chunk.size() < (1 << 20)) generator.session(chunk);
    if (std::fwrite(chunk.data(), 1, chunk.size(), stdout) != chunk.size()) return 1;
  }
  return 0;
}
