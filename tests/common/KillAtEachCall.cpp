#include "common/KillAtEachCall.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/base/FaultHooks.h"

namespace pm::test {
namespace {

// Far more calls than any operation under test makes: a run that never completes is a
// fault of its own.
constexpr unsigned kMostCalls = 20000;

// The child's end: SIGKILL at call k, or its exit status.
int RunKilledAt(unsigned k, const std::function<bool(const std::string&)>& operation, const std::string& root) {
  std::fflush(nullptr);  // nothing buffered here is written again by the child
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    pm::ResetFaults();
    pm::KillAtCall(pm::kAnyCall, k);
    const bool ok = operation(root);
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return status;
}

// Failures of the running test so far, so that a run stops at its own first failure.
int FailuresSoFar() {
  const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
  int failures = 0;
  for (int i = 0; i < result->total_part_count(); ++i) failures += result->GetTestPartResult(i).failed() ? 1 : 0;
  return failures;
}

}  // namespace

unsigned KillAtEachCall(const std::string& base, const std::function<void(const std::string& root)>& setUp,
                        const std::function<bool(const std::string& root)>& operation,
                        const std::function<void(const KillRun& run)>& check) {
  const int failuresBefore = FailuresSoFar();
  for (unsigned k = 1; k <= kMostCalls; ++k) {
    const std::string root = base + "/run" + std::to_string(k);
    setUp(root);
    if (FailuresSoFar() != failuresBefore) return k - 1;
    const int status = RunKilledAt(k, operation, root);
    const bool killed = status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    if (!killed) {
      EXPECT_TRUE(status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "the run armed to die at call " << k << " ended with status " << status;
      check(KillRun{0, root});
      return k - 1;
    }
    check(KillRun{k, root});
    if (FailuresSoFar() != failuresBefore) return k;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  ADD_FAILURE() << "the operation did not complete within " << kMostCalls << " file calls";
  return kMostCalls;
}

}  // namespace pm::test
