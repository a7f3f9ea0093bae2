#include "platform/base/KernelObject.h"

#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

#include "platform/base/FaultHooks.h"
#include "platform/base/LastError.h"

namespace pm {
namespace {

struct HandleTable {
  std::shared_mutex lock;
  std::unordered_map<std::uintptr_t, std::shared_ptr<KernelObject>> objects;
  std::uintptr_t last = 0;
};

// Never destroyed: a detached thread may still close its handle while the process exits.
HandleTable& Table() {
  static HandleTable* const table = new HandleTable;
  return *table;
}

std::uintptr_t KeyOf(HANDLE handle) { return reinterpret_cast<std::uintptr_t>(handle); }

}  // namespace

DWORD KernelObject::WaitFor(DWORD) {
  SetInvalidHandleError();
  return WAIT_FAILED;
}

void SetInvalidHandleError() { ::SetLastError(ERROR_INVALID_HANDLE); }

HANDLE OpenHandle(std::shared_ptr<KernelObject> object) {
  if (!object) return nullptr;
  HandleTable& t = Table();
  std::unique_lock<std::shared_mutex> g(t.lock);
  // Multiples of 4 as on Windows; values are not reused, so a closed handle stays invalid.
  t.last += 4;
  t.objects.emplace(t.last, std::move(object));
  return reinterpret_cast<HANDLE>(t.last);
}

std::shared_ptr<KernelObject> FindHandle(HANDLE handle) {
  HandleTable& t = Table();
  {
    std::shared_lock<std::shared_mutex> g(t.lock);
    const auto it = t.objects.find(KeyOf(handle));
    if (it != t.objects.end()) return it->second;
  }
  SetInvalidHandleError();
  return nullptr;
}

}  // namespace pm

BOOL CloseHandle(HANDLE handle) {
  // An injected failure leaves the handle in the table.
  if (pm::FaultInjected("CloseHandle")) return FALSE;
  std::shared_ptr<pm::KernelObject> object;
  {
    pm::HandleTable& t = pm::Table();
    std::unique_lock<std::shared_mutex> g(t.lock);
    const auto it = t.objects.find(pm::KeyOf(handle));
    if (it == t.objects.end()) {
      pm::SetInvalidHandleError();
      return FALSE;
    }
    object = std::move(it->second);
    t.objects.erase(it);
  }
  // The object may be destroyed here, outside the table's lock.
  object.reset();
  return TRUE;
}
