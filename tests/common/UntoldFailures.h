#pragma once
// What the tests make of the log lines of a key or tap handling that showed the user
// nothing (platform/base/InputWatch.h): a line that speaks of a failure must have come
// with a box, unless it is one of the few that need no word.

#include <string>
#include <vector>

namespace pm::test {

// Whether the line speaks of a failure ("could not", "cannot", "failed", "error", ...).
bool IsFailureLine(const std::wstring& line);
// Whether the line is one that needs no word to the user (the list, with each reason, is
// in the source).
bool NeedsNoWord(const std::wstring& line);
// The failure lines among those a handling logged that need a word.
std::vector<std::wstring> UntoldFailures(const std::vector<std::wstring>& lines);

// Makes every handling of input that logs an untold failure fail the running test.
void WatchUntoldFailures();

}  // namespace pm::test
