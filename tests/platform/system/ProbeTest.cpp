// What only another process can show: the crash record of each fatal signal, with the
// process still ending by that signal, and the session-end signals read through the
// signalfd while every thread blocks them.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"

// Starts the helper program as a child process and judges it from outside, by its wait status and
// by the files it leaves in a temporary folder. The crash test runs one child per kind of crash
// and reads the dump after the child has been reaped. The session test keeps a single child alive,
// sends it signals and follows its events file until it ends by itself.
extern char** environ;

namespace {

using pm::test::ReadFileBytes;
using pm::test::TempDir;

// Gives -1 when the start fails. posix_spawn does no PATH search, so args[0] must be a path. The
// pointers in argv borrow the strings of args, which outlive the call.
pid_t Spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  return ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// On Linux a status of -1 reads as neither exited nor signalled, so a failed wait also fails the
// WIFSIGNALED and WIFEXITED checks of the tests.
int WaitStatus(pid_t pid) {
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

TEST(CrashProbe, EachFatalSignalLeavesADumpAndEndsTheProcessByIt) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the crash record is not installed in sanitizer builds";
#endif
  struct Case {
    const char* kind;
    int signal;
    const char* name;
  } cases[] = {
      {"segv", SIGSEGV, "SIGSEGV"}, {"abort", SIGABRT, "SIGABRT"}, {"fpe", SIGFPE, "SIGFPE"},
      {"ill", SIGILL, "SIGILL"},    {"bus", SIGBUS, "SIGBUS"},     {"thread", SIGSEGV, "SIGSEGV"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const pid_t pid = Spawn({PM_SYSTEM_PROBE, "crash", c.kind, dir.path()});
    ASSERT_GT(pid, 0);
    const int status = WaitStatus(pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << c.kind << " status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal) << c.kind;
    const std::string dump = ReadFileBytes(dir.File("dump.dmp"));
    // On Linux the segv case looks for "signal 11 SIGSEGV" up to the end of its line.
    EXPECT_NE(dump.find("signal " + std::to_string(c.signal) + " " + c.name + "\n"), std::string::npos) << c.kind;
    EXPECT_NE(dump.find("\nthread "), std::string::npos) << c.kind;
    // The backtrace names the probe, the memory map lists it.
    const std::size_t maps = dump.find("\nmaps\n");
    ASSERT_NE(maps, std::string::npos) << c.kind;
    EXPECT_NE(dump.find("system_probe"), std::string::npos) << c.kind;
    // Searching from the heading on keeps a mention in the backtrace from passing for a map entry.
    EXPECT_NE(dump.find("system_probe", maps), std::string::npos) << c.kind;
  }
  TempDir dir;
  WaitStatus(Spawn({PM_SYSTEM_PROBE, "crash", "segv", dir.path()}));
  EXPECT_NE(ReadFileBytes(dir.File("dump.dmp")).find("\naddress 0x0\n"), std::string::npos);
}

TEST(SessionProbe, TermHupAndIntEachAskOnceAndStartedProgramsBlockNothing) {
  TempDir dir;
  const pid_t pid = Spawn({PM_SYSTEM_PROBE, "session", dir.path()});
  ASSERT_GT(pid, 0);
  const std::string events = dir.File("events");
  for (int i = 0; i < 1000 && ReadFileBytes(events).find("ready") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(ReadFileBytes(events), "ready\n");
  std::string expected = "ready\n";
  // Waiting for the query line before the next kill ties each line to its signal.
  for (int signal : {SIGTERM, SIGHUP, SIGINT}) {
    ::kill(pid, signal);
    expected += "query\n";
    for (int i = 0; i < 500 && ReadFileBytes(events) != expected; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  const int status = WaitStatus(pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;  // none of the signals ended it
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes(events), expected);
  EXPECT_EQ(ReadFileBytes(dir.File("mask")), "SigBlk:\t0000000000000000\n");
}

}  // namespace
