/*
 * Talks to logind over sd-bus. The one-shot calls open a connection, send one method call and
 * close the connection again, with CallManager serving those that need no answer. Watch instead
 * hands its connection to a Watcher, whose thread delivers the signals until an eventfd tells it
 * to stop. The map of watchers and the next id are shared between callers and guarded by lock_,
 * while a running watcher's connection is used by its own thread alone.
 */
#include "platform/system/SdBusLoginManager.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <systemd/sd-bus.h>
#include <systemd/sd-login.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"

namespace {

constexpr const char* kService = "org.freedesktop.login1";
constexpr const char* kPath = "/org/freedesktop/login1";
constexpr const char* kManager = "org.freedesktop.login1.Manager";

void Log(const std::string& line) { pm::PlatformLogSink::Write(pm::Utf8ToWide("logind: " + line)); }

struct BusDeleter {
  void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusDeleter>;

// A new connection to the bus; null (logged, last error set) when there is none.
Bus Connect(const std::string& address, const char* what) {
  sd_bus* bus = nullptr;
  int r = 0;
  if (address.empty()) {
    r = sd_bus_open_system(&bus);
  } else {
    r = sd_bus_new(&bus);
    if (r >= 0) r = sd_bus_set_address(bus, address.c_str());
    // A plain address gives only a peer link; as a bus client the connection also says Hello to
    // the bus daemon, which is needed before it can reach a named service.
    if (r >= 0) r = sd_bus_set_bus_client(bus, 1);
    if (r >= 0) r = sd_bus_start(bus);
  }
  if (r < 0) {
    // The connection never started, so there is nothing to flush and dropping the reference is
    // enough.
    if (bus) sd_bus_unref(bus);
    Log(std::string(what) + " failed: no system bus (" + std::strerror(-r) + ")");
    ::SetLastError(ERROR_SERVICE_NOT_ACTIVE);
    return nullptr;
  }
  return Bus(bus);
}

// Logs a failed method call and sets the last error from it.
void CallFailed(const char* what, const sd_bus_error& error, int r) {
  // The bus error carries a message when the other side refused the call; a local failure leaves
  // it null and only the negative errno in r tells the reason.
  Log(std::string(what) + " failed: " + (error.message ? error.message : std::strerror(-r)));
  pm::SetLastErrorFromErrno(-r);
}

struct Reply {
  sd_bus_message* message = nullptr;
  ~Reply() { sd_bus_message_unref(message); }
};

// Calls a method of the manager with no answer needed beyond success.
bool CallManager(const std::string& address, const char* method, const char* signature, int boolArg,
                 const char* textArg) {
  Bus bus = Connect(address, method);
  if (!bus) return false;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  Reply reply;
  int r = 0;
  // The call is variadic, so the argument must fit the signature: a string pointer for "s", an int
  // for "b". A non-null textArg selects the string form and boolArg is then ignored.
  if (textArg != nullptr) {
    r = sd_bus_call_method(bus.get(), kService, kPath, kManager, method, &error, &reply.message, signature, textArg);
  } else {
    r = sd_bus_call_method(bus.get(), kService, kPath, kManager, method, &error, &reply.message, signature, boolArg);
  }
  if (r < 0) CallFailed(method, error, r);
  // Freed only after CallFailed has logged the message that the error owns.
  sd_bus_error_free(&error);
  return r >= 0;
}

}  // namespace

namespace pm {

// One watch: a connection of its own, served by a thread until the stop descriptor fires.
class SdBusLoginManager::Watcher {
 public:
  Watcher(Bus bus, SignalHandler handler) : bus_(std::move(bus)), handler_(std::move(handler)) {}
  ~Watcher() { Stop(); }

  bool Start() {
    stopFd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stopFd_ < 0) return false;
    // Both matches are made before the thread starts, because an sd-bus connection must not be
    // used by two threads at once. After a failure here the destructor cleans up what was already
    // made.
    if (!Match("PrepareForSleep", &Watcher::OnSleep) || !Match("PrepareForShutdown", &Watcher::OnShutdown)) {
      return false;
    }
    thread_ = std::thread([this] { Run(); });
    return true;
  }

  void Stop() {
    if (thread_.joinable()) {
      // The eventfd becomes readable and ends the poll in Run, even when no bus message arrives.
      // The descriptor is closed only after the join, as the thread still polls it until then.
      const std::uint64_t one = 1;
      (void)!::write(stopFd_, &one, sizeof one);
      thread_.join();
    }
    if (stopFd_ >= 0) ::close(stopFd_);
    stopFd_ = -1;
    // The slots go once the thread is gone and before bus_, the connection they belong to, is
    // destroyed.
    for (sd_bus_slot* slot : slots_) sd_bus_slot_unref(slot);
    slots_.clear();
  }

 private:
  using Callback = int (*)(sd_bus_message*, void*, sd_bus_error*);

  bool Match(const char* member, Callback callback) {
    sd_bus_slot* slot = nullptr;
    // The bus keeps this as the callback's argument, so a Watcher must not move; the manager
    // therefore holds it through a unique_ptr.
    const int r = sd_bus_match_signal(bus_.get(), &slot, kService, kPath, kManager, member, callback, this);
    if (r < 0) {
      Log(std::string("watching ") + member + " failed: " + std::strerror(-r));
      SetLastErrorFromErrno(-r);
      return false;
    }
    slots_.push_back(slot);
    return true;
  }

  static int Deliver(sd_bus_message* message, void* self, LoginSignal signal) {
    // sd-bus writes a "b" value as an int, so a bool here would be too small.
    int start = 0;
    if (sd_bus_message_read(message, "b", &start) < 0) return 0;
    static_cast<Watcher*>(self)->handler_(signal, start != 0);
    return 0;
  }
  static int OnSleep(sd_bus_message* m, void* self, sd_bus_error*) { return Deliver(m, self, LoginSignal::kPrepareForSleep); }
  static int OnShutdown(sd_bus_message* m, void* self, sd_bus_error*) {
    return Deliver(m, self, LoginSignal::kPrepareForShutdown);
  }

  void Run() {
    for (;;) {
      int r = 0;
      // Worked off until nothing is left, because messages already read into the connection's
      // buffer would not make the poll below return.
      while ((r = sd_bus_process(bus_.get(), nullptr)) > 0) {
      }
      if (r < 0) {
        Log(std::string("watch ended: ") + std::strerror(-r));
        return;
      }
      pollfd fds[2] = {{sd_bus_get_fd(bus_.get()), static_cast<short>(sd_bus_get_events(bus_.get())), 0},
                       {stopFd_, POLLIN, 0}};
      std::uint64_t usec = 0;
      int timeoutMs = -1;
      // The value is an absolute time, not a span, so it is not passed to poll. While sd-bus has a
      // deadline, the loop wakes after at most 1000 ms and lets sd_bus_process look at it; without
      // one it sleeps until a descriptor is ready.
      if (sd_bus_get_timeout(bus_.get(), &usec) > 0 && usec != UINT64_MAX) timeoutMs = 1000;
      if (::poll(fds, 2, timeoutMs) < 0 && errno != EINTR) return;
      // After an interrupted poll revents is still the 0 it was initialized with, so the loop goes
      // round again.
      if (fds[1].revents != 0) return;
    }
  }

  Bus bus_;
  SignalHandler handler_;
  std::vector<sd_bus_slot*> slots_;
  int stopFd_ = -1;
  std::thread thread_;
};

SdBusLoginManager::SdBusLoginManager(std::string busAddress) : address_(std::move(busAddress)) {}

SdBusLoginManager::~SdBusLoginManager() {
  std::lock_guard<std::mutex> guard(lock_);
  watchers_.clear();
}

int SdBusLoginManager::Inhibit(const std::string& what, const std::string& who, const std::string& why,
                               const std::string& mode) {
  Bus bus = Connect(address_, "Inhibit");
  if (!bus) return -1;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  Reply reply;
  int r = sd_bus_call_method(bus.get(), kService, kPath, kManager, "Inhibit", &error, &reply.message, "ssss",
                             what.c_str(), who.c_str(), why.c_str(), mode.c_str());
  int fd = -1;
  if (r >= 0) r = sd_bus_message_read(reply.message, "h", &fd);
  if (r < 0) {
    CallFailed("Inhibit", error, r);
    sd_bus_error_free(&error);
    return -1;
  }
  sd_bus_error_free(&error);
  // The descriptor belongs to the reply; the caller gets its own copy.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (own < 0) SetLastErrorFromErrno(errno);
  return own;
}

bool SdBusLoginManager::TerminateSession() {
  char* session = nullptr;
  std::string id;
  // Process 0 means the calling one. The lookup fails for a process outside a session's scope,
  // such as a user service; the environment variable then names the session. The returned string
  // is malloc'ed and must be freed.
  if (sd_pid_get_session(0, &session) >= 0 && session != nullptr) id = session;
  std::free(session);
  if (id.empty()) {
    const char* fromEnvironment = std::getenv("XDG_SESSION_ID");
    if (fromEnvironment != nullptr) id = fromEnvironment;
  }
  if (id.empty()) {
    Log("TerminateSession failed: the program runs in no login session");
    ::SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  return CallManager(address_, "TerminateSession", "s", 0, id.c_str());
}

// The false argument is logind's "interactive": the user is not asked to authenticate, and a call
// that would need it fails.
bool SdBusLoginManager::PowerOff() { return CallManager(address_, "PowerOff", "b", 0, nullptr); }

bool SdBusLoginManager::Reboot() { return CallManager(address_, "Reboot", "b", 0, nullptr); }

int SdBusLoginManager::Watch(SignalHandler handler) {
  Bus bus = Connect(address_, "Watch");
  if (!bus) return 0;
  auto watcher = std::make_unique<Watcher>(std::move(bus), std::move(handler));
  // The thread already runs when this returns true, so the handler may be called before the caller
  // has the id.
  if (!watcher->Start()) return 0;
  std::lock_guard<std::mutex> guard(lock_);
  const int id = nextId_++;
  watchers_.emplace(id, std::move(watcher));
  return id;
}

void SdBusLoginManager::Unwatch(int id) {
  std::unique_ptr<Watcher> watcher;
  {
    std::lock_guard<std::mutex> guard(lock_);
    auto it = watchers_.find(id);
    if (it == watchers_.end()) return;
    watcher = std::move(it->second);
    watchers_.erase(it);
  }
  // Destroyed outside the lock, since this joins the thread: a handler still running may call
  // Watch or Unwatch for another id without a deadlock. It must not end its own watch, as the
  // thread would wait for itself.
  watcher.reset();
}

}  // namespace pm
