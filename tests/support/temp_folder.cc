/*
 * Gives a test its own uniquely named folder under the system's temporary directory and removes
 * the whole tree on destruction. File access is binary, so bytes go in and come back untranslated.
 */
#include "support/temp_folder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempFolder::TempFolder() {
  std::string pattern = (fs::temp_directory_path() / "tallix-test-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real folder name only after this
  // call.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code overload reports failure without throwing a filesystem error out of the
  // destructor.
  fs::remove_all(path_, ignored);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream out(pathOf(name), std::ios::binary | std::ios::trunc);
  out << bytes;
}

void TempFolder::append(const std::string& name, const std::string& bytes) const {
  std::ofstream out(pathOf(name), std::ios::binary | std::ios::app);
  out << bytes;
}

std::string TempFolder::read(const std::string& name) const {
  std::ifstream in(pathOf(name), std::ios::binary);
  std::ostringstream content;
  // For a missing or empty file this inserts nothing, and str() then gives an empty string.
  content << in.rdbuf();
  return content.str();
}

bool TempFolder::exists(const std::string& name) const { return fs::exists(pathOf(name)); }

void TempFolder::makeDirectory(const std::string& name) const {
  fs::create_directories(pathOf(name));
}
