#pragma once
// Crash tests: an operation runs in a child process that is killed with SIGKILL just
// before its k-th file call (the fault hooks' kill action), for k = 1, 2, ... in turn,
// until a run ends without reaching call k. After each run this process, standing for
// the next start of the program, judges what the run left behind.

#include <functional>
#include <string>

namespace pm::test {

struct KillRun {
  unsigned killedAt;  // the call the child was killed before; 0 for the run that completed
  std::string root;   // the run's own folder
};

// setUp makes the fixture in a fresh folder under base (the run's root), operation runs
// in the child (a run that completes must return true), check judges the folder in this
// process. Stops at the first run whose check fails. Returns the number of kills.
unsigned KillAtEachCall(const std::string& base, const std::function<void(const std::string& root)>& setUp,
                        const std::function<bool(const std::string& root)>& operation,
                        const std::function<void(const KillRun& run)>& check);

}  // namespace pm::test
