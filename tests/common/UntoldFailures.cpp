/*
 * Picks out the log lines that speak of a failure and are not excused, and fails the running test
 * for each. The installed sink receives the lines of one input handling, filters them by the
 * failure words and then by the list of excused beginnings, and reports what is left. For example,
 * "Error while loading image: a.png" holds "error" but has an excused beginning, so it is dropped.
 */
#include "common/UntoldFailures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <string_view>

#include "platform/base/InputWatch.h"

namespace pm::test {
namespace {

// Matched anywhere in the lowercased line, so entries here must be lowercase or they never match.
constexpr std::wstring_view kFailureWords[] = {
    L"could not", L"cannot", L"can't", L"failed", L"failure", L"error", L"not saved", L"not written",
    L"not deleted", L"refused", L"denied",
};

// An excuse covers only lines with this exact beginning, case included; the same words later in a
// line excuse nothing.
struct NoWordLine {
  std::wstring_view start;  // the line begins with it
  const char* reason;
};

// Each line here is logged on purpose without a box: the reason says why the user needs none.
constexpr NoWordLine kNeedNoWord[] = {
    {L"ReplayPacer: no audio for channel",
     "a replayed record without a sound card is paced by the clock instead; it plays on, silent"},
    {L"ReplayPacer: audio output dropped",
     "the sound of a replay stops while its measurement goes on; the user hears that it stopped"},
    {L"USB Manager: confirm error",
     "the keypad link's own handshake out of step: the manager sends again, no command of the user failed"},
    {L"USB Manager: error state", "the keypad link's state after such a handshake, reset by the manager"},
    {L"SimpleBrowser: ", "a help page's link to a page outside the instrument: help shows local pages only"},
    {L"Error while loading image: ",
     "a skin picture that is missing or damaged leaves its place empty; the skin ships with the program, nothing the "
     "user did or can mend"},
};

std::wstring Lower(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return std::towlower(c); });
  return lower;
}

// For the failure message only: each character outside ASCII becomes one question mark, so the
// line keeps its length in characters.
std::string Narrow(const std::wstring& text) {
  std::string out;
  for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
  return out;
}

}  // namespace

bool IsFailureLine(const std::wstring& line) {
  const std::wstring lower = Lower(line);
  return std::any_of(std::begin(kFailureWords), std::end(kFailureWords),
                     [&lower](std::wstring_view word) { return lower.find(word) != std::wstring::npos; });
}

// Takes the line as logged, not lowercased, because the listed beginnings are in mixed case.
bool NeedsNoWord(const std::wstring& line) {
  return std::any_of(std::begin(kNeedNoWord), std::end(kNeedNoWord),
                     [&line](const NoWordLine& allowed) { return line.starts_with(allowed.start); });
}

std::vector<std::wstring> UntoldFailures(const std::vector<std::wstring>& lines) {
  std::vector<std::wstring> untold;
  for (const std::wstring& line : lines)
    if (IsFailureLine(line) && !NeedsNoWord(line)) untold.push_back(line);
  return untold;
}

// Called once before the tests run; the failure is added to whichever test is running when the
// sink is called.
void WatchUntoldFailures() {
  pm::SetUntoldLinesSink([](const std::vector<std::wstring>& lines) {
    for (const std::wstring& line : UntoldFailures(lines))
      ADD_FAILURE() << "logged while a key or tap was handled, and no box told the user: " << Narrow(line);
  });
}

}  // namespace pm::test
