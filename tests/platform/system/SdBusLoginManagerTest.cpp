// The system's login manager link over a real D-Bus: a private bus daemon with a fake
// logind service on it, and an address where no bus listens.

#include "platform/system/SdBusLoginManager.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/PlatformLogCapture.h"
#include "common/TempDir.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/Sync.h"

// Drives the login manager link from both ends of a private message bus. The fixture starts a bus
// daemon on a socket in a temporary folder, then connects FakeLogind, which claims logind's name
// there and serves its calls on a thread of its own. Each test points an SdBusLoginManager at the
// same address, calls it and compares the result with what the fake recorded, or lets the fake
// emit signals and collects what the watches receive. The last test needs no daemon, as its
// address has no socket.
extern char** environ;

namespace {

using pm::test::TempDir;

// Runs the program with the environment and waits for it; its wait status.
int RunProbe(const std::vector<std::string>& args, const std::vector<std::string>& environment) {
  // argv and envp borrow the strings of the caller's vectors, which live until the child has been
  // reaped. Both arrays must end in a null pointer.
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
  int status = 0;
  return ::waitpid(pid, &status, 0) == pid ? status : -1;
}

// logind's manager object as far as the program uses it, recording the calls.
class FakeLogind {
 public:
  // Any step that fails leaves ready_ false and starts no thread, so the caller can drop the
  // object and try again with a new one. The address and the bus client mode must be set before
  // sd_bus_start. The object is added before the thread runs, so the first call that Serve handles
  // already finds its method.
  explicit FakeLogind(const std::string& address) {
    if (sd_bus_new(&bus_) < 0 || sd_bus_set_address(bus_, address.c_str()) < 0 || sd_bus_set_bus_client(bus_, 1) < 0 ||
        sd_bus_start(bus_) < 0 || sd_bus_request_name(bus_, "org.freedesktop.login1", 0) < 0 ||
        sd_bus_add_object_vtable(bus_, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", kVtable,
                                 this) < 0) {
      return;
    }
    ready_ = true;
    thread_ = std::thread([this] { Serve(); });
  }
  // The thread must be joined first, since Serve uses the bus and its handlers add to kept_. It
  // sees stop_ after one wait at the latest, about 5 ms.
  ~FakeLogind() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    for (int fd : kept_) ::close(fd);
    sd_bus_flush_close_unref(bus_);
  }

  bool Ready() const { return ready_; }
  std::vector<std::string> Calls() {
    std::lock_guard<std::mutex> guard(lock_);
    return calls_;
  }
  // Whether the client still holds the inhibitor handed out as the nth (0-based).
  bool Held(std::size_t n) {
    // kept_ has the read end of each inhibitor's pipe. While a write end is open anywhere and
    // nothing is written, poll reports 0; once the last one is closed it reports a hang-up, so the
    // result is 1 and the lock counts as released. An n that was never handed out throws from
    // at().
    std::lock_guard<std::mutex> guard(lock_);
    pollfd p{kept_.at(n), POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
  }
  void Emit(const char* member, bool start) {
    // Keeps the emit from running in the middle of sd_bus_process on the serving thread.
    std::lock_guard<std::mutex> guard(lock_);
    sd_bus_emit_signal(bus_, "/org/freedesktop/login1", "org.freedesktop.login1.Manager", member, "b", start ? 1 : 0);
  }

 private:
  // Runs inside sd_bus_process with lock_ already held by Serve, as the other handlers do, so it
  // must not take the lock again: std::mutex is not recursive. The strings read belong to the
  // message and are copied into the record.
  static int OnInhibit(sd_bus_message* m, void* self, sd_bus_error*) {
    const char *what, *who, *why, *mode;
    if (sd_bus_message_read(m, "ssss", &what, &who, &why, &mode) < 0) return -EINVAL;
    auto* fake = static_cast<FakeLogind*>(self);
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return -errno;
    fake->calls_.push_back(std::string("Inhibit ") + what + " " + mode);
    fake->kept_.push_back(ends[0]);
    // sd-bus puts a duplicate of the descriptor into the reply. The fake's own write end must
    // therefore be closed afterwards, or Held would stay true for good.
    const int r = sd_bus_reply_method_return(m, "h", ends[1]);
    ::close(ends[1]);
    return r;
  }
  // Serves PowerOff and Reboot alike and takes the name from the message, so a Reboot call with
  // interactive false is recorded as "Reboot 0".
  static int OnPower(sd_bus_message* m, void* self, sd_bus_error*) {
    int interactive = 1;
    if (sd_bus_message_read(m, "b", &interactive) < 0) return -EINVAL;
    static_cast<FakeLogind*>(self)->calls_.push_back(std::string(sd_bus_message_get_member(m)) + " " +
                                                      std::to_string(interactive));
    return sd_bus_reply_method_return(m, "");
  }
  static int OnTerminateSession(sd_bus_message* m, void* self, sd_bus_error*) {
    const char* id = nullptr;
    if (sd_bus_message_read(m, "s", &id) < 0) return -EINVAL;
    static_cast<FakeLogind*>(self)->calls_.push_back(std::string("TerminateSession ") + id);
    return sd_bus_reply_method_return(m, "");
  }
  // sd-bus keeps a pointer to this table instead of a copy, so it has to outlive the connection,
  // which a static member does.
  static constexpr sd_bus_vtable kVtable[] = {
      SD_BUS_VTABLE_START(0),
      SD_BUS_METHOD("Inhibit", "ssss", "h", OnInhibit, 0),
      SD_BUS_METHOD("PowerOff", "b", "", OnPower, 0),
      SD_BUS_METHOD("Reboot", "b", "", OnPower, 0),
      SD_BUS_METHOD("TerminateSession", "s", "", OnTerminateSession, 0),
      SD_BUS_SIGNAL("PrepareForSleep", "b", 0),
      SD_BUS_SIGNAL("PrepareForShutdown", "b", 0),
      SD_BUS_VTABLE_END};

  // Handles everything that is pending under the lock, then waits without it, so that Calls, Held
  // and Emit get their turn between two rounds.
  void Serve() {
    while (!stop_) {
      {
        std::lock_guard<std::mutex> guard(lock_);
        while (sd_bus_process(bus_, nullptr) > 0) {
        }
      }
      sd_bus_wait(bus_, 5000);  // 5 ms
    }
  }

  sd_bus* bus_ = nullptr;
  bool ready_ = false;
  std::atomic<bool> stop_{false};
  std::mutex lock_;  // the bus and the records; handlers run under it
  std::vector<std::string> calls_;
  std::vector<int> kept_;
  std::thread thread_;
};

class SdBusLogin : public ::testing::Test {
 protected:
  // The open policy lets the fake own logind's name on this bus. A skip or a failed assertion here
  // still leads to TearDown, which copes with a daemon that was never started.
  void SetUp() override {
    address_ = "unix:path=" + dir_.File("bus");
    pm::test::WriteFileBytes(dir_.File("bus.conf"),
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>" + address_ + "</listen>\n"
                             "<policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/><allow receive_sender=\"*\"/><allow user=\"*\"/></policy>\n"
                             "</busconfig>\n");
    daemon_ = pm::StartProcess({"dbus-daemon", "--config-file=" + dir_.File("bus.conf"), "--nofork", "--nopidfile"}, true);
    if (daemon_ == nullptr) GTEST_SKIP() << "dbus-daemon is missing (scripts/install-deps.sh installs it)";
    // The socket file shows up when the daemon binds, a moment before it accepts.
    for (int i = 0; i < 500; ++i) {
      // A failed attempt is replaced by a whole new connection; 500 attempts with 10 ms between
      // them give the daemon at least 5 s.
      logind_ = std::make_unique<FakeLogind>(address_);
      if (logind_->Ready()) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(logind_->Ready());
  }
  // The fake leaves while its daemon still runs. The daemon is then ended and waited for before
  // its handle is closed, and so before dir_ removes the folder with the socket.
  void TearDown() override {
    logind_.reset();
    if (daemon_ != nullptr) {
      TerminateProcess(daemon_, 1);
      WaitForSingleObject(daemon_, INFINITE);
      CloseHandle(daemon_);
    }
  }

  TempDir dir_;
  std::string address_;
  HANDLE daemon_ = nullptr;
  std::unique_ptr<FakeLogind> logind_;
};

TEST_F(SdBusLogin, InhibitorIsADescriptorThatReleasesTheLockWhenClosed) {
  pm::SdBusLoginManager manager(address_);
  const int fd = manager.Inhibit("sleep:idle", "Panel Mirror", "Measuring", "block");
  ASSERT_GE(fd, 0);
  // No wait is needed: the handler records the call before it replies, and Inhibit has returned
  // with the descriptor from that reply.
  EXPECT_EQ(logind_->Calls(), (std::vector<std::string>{"Inhibit sleep:idle block"}));
  EXPECT_TRUE(logind_->Held(0));
  ::close(fd);
  // The bus daemon lets go of its passing copy a moment after the reply went out.
  for (int i = 0; i < 200 && logind_->Held(0); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(logind_->Held(0));
  EXPECT_TRUE(manager.PowerOff());
  EXPECT_TRUE(manager.Reboot());
  EXPECT_EQ(logind_->Calls(), (std::vector<std::string>{"Inhibit sleep:idle block", "PowerOff 0", "Reboot 0"}));
}

TEST_F(SdBusLogin, SignalsReachEveryWatchUntilItEnds) {
  pm::SdBusLoginManager manager(address_);
  std::mutex lock;
  std::vector<std::string> seen;
  auto record = [&](const char* who) {
    // who is captured by value because it is a parameter of record, which has returned by the time
    // the watch is called.
    return [&, who](pm::LoginSignal signal, bool start) {
      std::lock_guard<std::mutex> guard(lock);
      seen.push_back(std::string(who) + (signal == pm::LoginSignal::kPrepareForSleep ? " sleep " : " shutdown ") +
                     (start ? "1" : "0"));
    };
  };
  const int first = manager.Watch(record("a"));
  const int second = manager.Watch(record("b"));
  ASSERT_GT(first, 0);
  ASSERT_GT(second, 0);
  logind_->Emit("PrepareForSleep", true);
  logind_->Emit("PrepareForShutdown", false);
  auto count = [&] {
    std::lock_guard<std::mutex> guard(lock);
    return seen.size();
  };
  // Two signals for two watches make four reports. They are sorted before the comparison, so the
  // test does not depend on which watch is served first.
  for (int i = 0; i < 500 && count() < 4; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  {
    std::lock_guard<std::mutex> guard(lock);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<std::string>{"a shutdown 0", "a sleep 1", "b shutdown 0", "b sleep 1"}));
    seen.clear();
  }
  manager.Unwatch(first);
  logind_->Emit("PrepareForSleep", false);
  for (int i = 0; i < 500 && count() < 1; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  // Gives a wrong report to the ended watch time to show up after the right one has arrived.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_EQ(seen, (std::vector<std::string>{"b sleep 0"}));
}

// The log-off ends the program's own session, which a test process may not have: the call
// runs in the helper program with the session given by its environment, as a desktop
// session without logind's record of the process gives it.
TEST_F(SdBusLogin, TheLogOffTerminatesTheOwnSession) {
  // A process in a session of logind's (a developer's desktop) is known by that one first.
  char* own = nullptr;
  std::string ownSession;
  // A pid of 0 means the calling process. The string is allocated for the caller, hence the copy
  // and the free.
  if (sd_pid_get_session(0, &own) >= 0 && own != nullptr) ownSession = own;
  std::free(own);
  struct Case {
    const char* what;
    const char* sessionVariable;  // null: none in the environment
  } cases[] = {{"a session in the environment", "XDG_SESSION_ID=pm-test-7"}, {"no session", nullptr}};
  std::size_t calls = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      // The inherited variable is left out, 15 characters being the length of the name with its
      // equals sign, so the case alone decides whether the child sees one.
      if (std::strncmp(*entry, "XDG_SESSION_ID=", 15) != 0) environment.emplace_back(*entry);
    }
    if (c.sessionVariable != nullptr) environment.emplace_back(c.sessionVariable);
    std::string expected = ownSession;
    // Takes the part behind the equals sign, here "pm-test-7". A session that logind knows for
    // this process goes before it, and then both cases expect that one.
    if (expected.empty() && c.sessionVariable != nullptr) expected = std::strchr(c.sessionVariable, '=') + 1;

    const int status = RunProbe({PM_SYSTEM_PROBE, "terminate-session", address_}, environment);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // The probe exits with 4 when TerminateSession reports failure.
    EXPECT_EQ(WEXITSTATUS(status), expected.empty() ? 4 : 0);
    const std::vector<std::string> recorded = logind_->Calls();
    if (expected.empty()) {
      EXPECT_EQ(recorded.size(), calls);  // without a session nothing is asked
    } else {
      // calls follows the record over both cases, as they share one fake. Without an own session
      // it goes to 1 in the first case and stays there in the second.
      ASSERT_EQ(recorded.size(), ++calls);
      EXPECT_EQ(recorded.back(), "TerminateSession " + expected);
    }
  }
}

TEST(SdBusLoginWithoutBus, EveryCallFailsWithTheServiceErrorAndALogLine) {
  pm::test::PlatformLogCapture log;
  pm::SdBusLoginManager manager("unix:path=/nonexistent/pm-test-bus");
  // Cleared first, so that the error checked below can only come from Inhibit.
  SetLastError(0);
  EXPECT_EQ(manager.Inhibit("sleep:idle", "Panel Mirror", "Measuring", "block"), -1);
  EXPECT_EQ(GetLastError(), ERROR_SERVICE_NOT_ACTIVE);
  EXPECT_FALSE(manager.PowerOff());
  EXPECT_FALSE(manager.Reboot());
  // 0 stands for no watch; a watch that was registered has a positive number.
  EXPECT_EQ(manager.Watch([](pm::LoginSignal, bool) {}), 0);
  EXPECT_TRUE(log.Holds(L"logind: Inhibit failed: no system bus"));
  EXPECT_TRUE(log.Holds(L"logind: PowerOff failed: no system bus"));
  EXPECT_TRUE(log.Holds(L"logind: Watch failed: no system bus"));
}

}  // namespace
