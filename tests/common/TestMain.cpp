/*
 * Runs the linked tests under a UTF-8 character locale, with untold failures watched.
 */
#include <clocale>

#include <gtest/gtest.h>

#include "common/UntoldFailures.h"

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  ::testing::InitGoogleTest(&argc, argv);
  pm::test::WatchUntoldFailures();
  return RUN_ALL_TESTS();
}
