#pragma once

#include <gtest/gtest.h>

#include "platform/database.h"

/// The `DatabaseError` that `operation` throws; a test failure, and an empty
/// error, when it throws none.
template <typename Operation>
DatabaseError databaseErrorOf(Operation operation) {
  try {
    operation();
  } catch (const DatabaseError& error) {
    return error;
  }
  ADD_FAILURE() << "no DatabaseError";
  return {};
}
