#pragma once
// The process-wide table of shared COM ports. A user reserves a port for one exchange
// and returns it afterwards; a second user waits, polling every kPollMs on the program's
// clock, for up to kWaitMs of one holder (a change of holder starts the wait again). A port
// is opened by the reservation that finds it closed and stays open between holders.
//
// The lock guards the table, the busy flags and the holder names only; opening, closing
// and the I/O of a reserved port are the holder's, outside the lock.

#include <map>
#include <memory>

#include "platform/base/CString.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTypes.h"

class SerialCom;
struct SerialComSettings;

class SerialComRegistry {
 public:
  static constexpr DWORD kWaitMs = 6000;
  static constexpr DWORD kPollMs = 100;
  static constexpr DWORD kSettleMs = 1000;

  // Builds the global registry (destroying an existing one first, which closes its ports).
  static void Create();
  // Destroys it; every open port is closed.
  static void Destroy();
  // The global registry, built on first use when Create was not called.
  static SerialComRegistry& Instance();

  SerialComRegistry() = default;
  ~SerialComRegistry();
  SerialComRegistry(const SerialComRegistry&) = delete;
  SerialComRegistry& operator=(const SerialComRegistry&) = delete;

  // The port of the settings, open and reserved under the client's name, or null: a port
  // number below 0, a port that does not open, or one held by others beyond the wait
  // (which restarts the port's device, "access error <client name>").
  // With settleAfterOpen a port that had to be opened is left kSettleMs to settle first.
  SerialCom* Reserve(const CString& clientName, const SerialComSettings& settings, bool verbose, bool logErrors,
                     bool settleAfterOpen);
  // Frees the reservation (closing the port first when asked; the close's result is the
  // result) and sets the pointer to null. True for a null pointer.
  bool Return(SerialCom*& port, bool closeFirst);

 private:
  struct Entry {
    bool busy = false;
    CString holder;
    std::unique_ptr<SerialCom> port;
  };

  void Release(SerialCom* port);

  CCriticalSection lock_;
  std::map<int, Entry> entries_;
};
