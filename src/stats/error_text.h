#pragma once

#include <string>

/// What an error code of a file operation means, for a message on standard error.
std::string errorText(int code);
