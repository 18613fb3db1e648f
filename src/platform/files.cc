#include "platform/files.h"

// What works over any file system: the real one and the tests' fake.

std::string readRemaining(InputFile& file) {
  std::string bytes;
  char block[65536];
  while (std::size_t got = file.read(block, sizeof block)) bytes.append(block, got);
  return bytes;
}

void renameByLinking(FileSystem& files, const std::string& from, const std::string& to) {
  files.link(from, to);
  files.remove(from);
}
