/*
 * Loads libftdi1 at run time, looks up its functions by name and hands out the program's own FT_
 * calls where the functions they need were found. A load fills a symbol table and publishes it
 * through one atomic pointer, from which the FT_ calls reach the library. A name registered as a
 * backend goes round this: its entries come from the registered lookup, and the published table
 * stays as it was. So a backend must be registered before the load that names it.
 */
#include "platform/usb/FtdiLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <map>
#include <mutex>
#include <string>

#include "platform/base/LastError.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/usb/FtdiSymbols.h"
#include "platform/usb/ftd2xx.h"

namespace pm {

// Either handle or backend is set. With a backend the symbol table stays all null, since
// GetFtdiProc does not look at it then.
class FtdiLibrary {
 public:
  void* handle = nullptr;
  FtdiSymbols symbols;
  FtdiProcLookup backend = nullptr;  // set for a backend inside the program
};

namespace {

using S = FtdiSymbol;

// Indexed by FtdiSymbol, so the order must be that of the enum: index 8 is InputFlush,
// "ftdi_tciflush". The assertion below catches a wrong count, not two names swapped.
constexpr const char* kSymbolNames[] = {
    "ftdi_new",       "ftdi_free",       "ftdi_usb_find_all",  "ftdi_list_free",
    "ftdi_usb_get_strings", "ftdi_usb_open_dev", "ftdi_usb_close", "ftdi_usb_reset",
    "ftdi_tciflush",  "ftdi_tcoflush",   "ftdi_read_data",     "ftdi_write_data",
    "ftdi_read_data_set_chunksize", "ftdi_write_data_set_chunksize", "ftdi_set_latency_timer",
    "ftdi_set_baudrate", "ftdi_set_line_property",
};
static_assert(std::size(kSymbolNames) == static_cast<std::size_t>(S::Count));

// What every call that looks at the devices on the bus needs.
constexpr std::initializer_list<S> kScan = {S::New, S::Free, S::UsbFindAll, S::ListFree, S::UsbGetStrings};

struct Entry {
  const char* name;
  void* call;
  bool scans;  // needs kScan besides its own functions
  std::initializer_list<S> needs;
};

// The name string and the address come from the same token, so they cannot drift apart, and a
// misspelt entry does not compile.
#define PM_FT_ENTRY(name, scans, ...) Entry{#name, reinterpret_cast<void*>(&::name), scans, __VA_ARGS__}

const Entry kEntries[] = {
    PM_FT_ENTRY(FT_CreateDeviceInfoList, true, {}),
    PM_FT_ENTRY(FT_GetDeviceInfoList, true, {}),
    PM_FT_ENTRY(FT_ListDevices, true, {}),
    PM_FT_ENTRY(FT_OpenEx, true, {S::UsbOpenDev, S::UsbClose}),
    PM_FT_ENTRY(FT_GetDeviceInfo, false, {}),
    PM_FT_ENTRY(FT_SetTimeouts, false, {}),
    PM_FT_ENTRY(FT_Close, false, {S::UsbClose, S::Free}),
    PM_FT_ENTRY(FT_Read, false, {S::ReadData}),
    PM_FT_ENTRY(FT_Write, false, {S::WriteData}),
    PM_FT_ENTRY(FT_ResetDevice, false, {S::UsbReset}),
    PM_FT_ENTRY(FT_Purge, false, {S::InputFlush, S::OutputFlush}),
    PM_FT_ENTRY(FT_ResetPort, false, {S::UsbReset}),
    PM_FT_ENTRY(FT_CyclePort, false, {}),
    PM_FT_ENTRY(FT_GetQueueStatus, false, {S::ReadData}),
    PM_FT_ENTRY(FT_SetEventNotification, false, {}),
    PM_FT_ENTRY(FT_GetStatus, false, {S::ReadData}),
    PM_FT_ENTRY(FT_SetUSBParameters, false, {S::ReadChunkSize, S::WriteChunkSize}),
    PM_FT_ENTRY(FT_SetLatencyTimer, false, {S::SetLatencyTimer}),
    PM_FT_ENTRY(FT_SetBaudRate, false, {S::SetBaudRate}),
    PM_FT_ENTRY(FT_SetDataCharacteristics, false, {S::SetLineProperty}),
    PM_FT_ENTRY(FT_EE_Read, false, {}),
    PM_FT_ENTRY(FT_EE_Program, false, {}),
};

#undef PM_FT_ENTRY

// Points into the FtdiLibrary loaded last and does not own it, so FreeFtdiLibrary has to take it
// back before the delete.
std::atomic<const FtdiSymbols*> g_current{nullptr};

std::mutex g_backendsLock;
std::map<std::string, FtdiProcLookup>& Backends() {
  static std::map<std::string, FtdiProcLookup> backends;
  return backends;
}

FtdiProcLookup FindBackend(const char* name) {
  if (!name) return nullptr;
  std::lock_guard<std::mutex> lock(g_backendsLock);
  const auto found = Backends().find(name);
  return found == Backends().end() ? nullptr : found->second;
}

void LogMissing(const char* entry, S symbol) {
  PlatformLogSink::Write(L"FTDI: " + Utf8ToWide(entry) + L" needs " +
                         Utf8ToWide(kSymbolNames[static_cast<std::size_t>(symbol)]) + L", missing in the library");
}

}  // namespace

const FtdiSymbols* CurrentFtdiSymbols() { return g_current.load(std::memory_order_acquire); }

void RegisterFtdiBackend(const char* name, FtdiProcLookup getProc) {
  if (!name) return;
  std::lock_guard<std::mutex> lock(g_backendsLock);
  if (getProc)
    Backends()[name] = getProc;
  else
    Backends().erase(name);
}

FtdiLibrary* LoadFtdiLibrary(const char* fileName) {
  if (const FtdiProcLookup backend = FindBackend(fileName)) {
    auto* library = new FtdiLibrary;
    library->backend = backend;
    return library;
  }
  // dlopen(nullptr) would succeed with a handle to the program itself, so a null name is made a
  // failure here.
  void* handle = fileName ? dlopen(fileName, RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!handle) {
    const char* reason = dlerror();
    PlatformLogSink::Write(L"FTDI: cannot load " + Utf8ToWide(fileName ? fileName : "") + L": " +
                           Utf8ToWide(reason ? reason : ""));
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto* library = new FtdiLibrary;
  library->handle = handle;
  // A function the library lacks leaves a null address and the load still succeeds; GetFtdiProc
  // refuses the entries that need it.
  for (std::size_t i = 0; i < std::size(kSymbolNames); ++i) library->symbols.address[i] = dlsym(handle, kSymbolNames[i]);
  // Stored after the table is filled: the release pairs with the acquire in CurrentFtdiSymbols, so
  // a reader that sees the pointer sees the addresses too.
  g_current.store(&library->symbols, std::memory_order_release);
  return library;
}

void* GetFtdiProc(FtdiLibrary* library, const char* entryName) {
  if (library && entryName && library->backend) {
    if (void* call = library->backend(entryName)) return call;
    ::SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  if (library && entryName) {
    for (const Entry& entry : kEntries) {
      if (std::strcmp(entry.name, entryName) != 0) continue;
      // The scan functions are checked first, then the entry's own: FT_OpenEx needs 5 + 2 = 7
      // functions, FT_GetDeviceInfo none.
      for (const auto& list : {entry.scans ? kScan : std::initializer_list<S>{}, entry.needs}) {
        for (S symbol : list) {
          if (!library->symbols[symbol]) {
            LogMissing(entry.name, symbol);
            ::SetLastError(ERROR_PROC_NOT_FOUND);
            return nullptr;
          }
        }
      }
      return entry.call;
    }
  }
  ::SetLastError(ERROR_PROC_NOT_FOUND);
  return nullptr;
}

void FreeFtdiLibrary(FtdiLibrary* library) {
  if (!library) return;
  const FtdiSymbols* mine = &library->symbols;
  // Cleared only if it still points to this library, so freeing an older one leaves a newer one in
  // use. It comes before dlclose, after which the addresses are no longer valid.
  g_current.compare_exchange_strong(mine, nullptr, std::memory_order_acq_rel);
  if (library->handle) dlclose(library->handle);
  delete library;
}

}  // namespace pm
