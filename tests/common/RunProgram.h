#pragma once
// Runs another program to its end from an argument vector (no shell), for tests that drive
// tools such as xdotool or mkfs.fat.

#include <string>
#include <vector>

namespace pm::test {

// Its exit code; -1 when it cannot start, ends by a signal or runs past the time.
int RunProgram(const std::vector<std::string>& argv, unsigned timeoutMs = 30000, bool hidden = false);

}  // namespace pm::test
