#pragma once
// The objects a HANDLE names (events, threads, and whatever else the platform layers
// hand out as handles) and the one table that maps handle values to them. A handle
// value is a number of ours, never an address, so a stale or made-up handle is
// recognised and fails with ERROR_INVALID_HANDLE instead of touching freed memory.
// The table holds shared ownership: an object stays alive while a call that looked
// it up still uses it, even when another thread closes the handle meanwhile.

#include <memory>

#include "platform/base/LastError.h"
#include "platform/base/WinTypes.h"

// Results of the waits (WAIT_TIMEOUT comes with the error codes).
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;

namespace pm {

class KernelObject {
 public:
  KernelObject() = default;
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject() = default;

  // WaitForSingleObject on this object: WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED.
  // Objects that cannot be waited on keep this default, which fails with ERROR_INVALID_HANDLE.
  virtual DWORD WaitFor(DWORD milliseconds);
};

// Enters the object into the table and returns its new handle (never null, never
// INVALID_HANDLE_VALUE). Null for a null object.
HANDLE OpenHandle(std::shared_ptr<KernelObject> object);

// The object of a handle; null with ERROR_INVALID_HANDLE set when the handle is not open.
std::shared_ptr<KernelObject> FindHandle(HANDLE handle);

void SetInvalidHandleError();

// The object of a handle when it is of kind T; null with ERROR_INVALID_HANDLE otherwise.
template <class T>
std::shared_ptr<T> FindHandleOf(HANDLE handle) {
  std::shared_ptr<T> object = std::dynamic_pointer_cast<T>(FindHandle(handle));
  if (!object) SetInvalidHandleError();
  return object;
}

}  // namespace pm

// Removes the handle from the table; the object goes when its last user lets go.
// Asks the fault hook "CloseHandle" first (an injected failure leaves the handle open).
BOOL CloseHandle(HANDLE handle);
