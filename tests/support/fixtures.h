#pragma once

#include <string>

/// The bytes of a file of the fixtures folder, tests/fixtures, by its path
/// there ("display/all_zero.bbs").
std::string fixture(const std::string& name);
