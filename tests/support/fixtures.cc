/*
 * Reads a fixture whole in binary mode, so line ends and control bytes arrive unchanged.
 */
#include "support/fixtures.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

std::string fixture(const std::string& name) {
  std::ifstream in(std::string(TALLIX_FIXTURES) + "/" + name, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + name);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}
