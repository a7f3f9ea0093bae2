/*
 * Holds the one installed login manager behind a mutex and creates the system's on the first
 * request.
 */
#include "platform/system/LoginManager.h"

#include <mutex>
#include <utility>

#include "platform/system/SdBusLoginManager.h"

namespace {

std::mutex& ManagerLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<pm::LoginManager>& Installed() {
  static std::shared_ptr<pm::LoginManager> manager;
  return manager;
}

}  // namespace

namespace pm {

std::shared_ptr<LoginManager> GetLoginManager() {
  std::lock_guard<std::mutex> guard(ManagerLock());
  if (!Installed()) Installed() = std::make_shared<SdBusLoginManager>();
  return Installed();
}

// After null the next GetLoginManager builds a new SdBusLoginManager; callers that still hold the
// old pointer keep that manager alive.
std::shared_ptr<LoginManager> SetLoginManager(std::shared_ptr<LoginManager> manager) {
  std::lock_guard<std::mutex> guard(ManagerLock());
  return std::exchange(Installed(), std::move(manager));
}

}  // namespace pm
