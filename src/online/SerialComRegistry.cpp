/*
 * Hands out COM ports by number to one holder at a time and keeps each port object in the table
 * once it is made. Reserve claims an entry under the lock, then opens the port or waits outside
 * it, so a slow port does not hold up the users of others. Return ends the claim through Release.
 */
#include "online/SerialComRegistry.h"

#include <mutex>

#include "online/SerialCom.h"
#include "online/SerialComSettings.h"
#include "platform/base/WinTime.h"

namespace {

std::mutex g_instanceLock;
SerialComRegistry* g_instance = nullptr;

}  // namespace

void SerialComRegistry::Create() {
  std::lock_guard<std::mutex> g(g_instanceLock);
  // A reference taken from Instance() earlier is dead after this, so no user may still hold one.
  delete g_instance;
  g_instance = new SerialComRegistry;
}

void SerialComRegistry::Destroy() {
  std::lock_guard<std::mutex> g(g_instanceLock);
  delete g_instance;
  g_instance = nullptr;
}

SerialComRegistry& SerialComRegistry::Instance() {
  std::lock_guard<std::mutex> g(g_instanceLock);
  if (g_instance == nullptr) g_instance = new SerialComRegistry;
  return *g_instance;
}

SerialComRegistry::~SerialComRegistry() {
  for (auto& [number, entry] : entries_) entry.port->Close();
}

SerialCom* SerialComRegistry::Reserve(const CString& clientName, const SerialComSettings& settings, bool verbose,
                                      bool logErrors, bool settleAfterOpen) {
  if (settings.port < 0) return nullptr;
  int wait = static_cast<int>(kWaitMs);
  CString lastHolder;
  for (;;) {
    SerialCom* port = nullptr;
    {
      CSingleLock g(&lock_, TRUE);
      Entry& entry = entries_[settings.port];
      if (!entry.port) entry.port = std::make_unique<SerialCom>(settings.port);
      if (entry.busy) {
        // The first busy poll only notes the holder. One holder is polled 60 times (6000 / 100)
        // before the wait runs out; another name puts it back to 6000.
        if (!lastHolder.IsEmpty() && lastHolder != entry.holder) wait = static_cast<int>(kWaitMs);
        lastHolder = entry.holder;
      } else {
        entry.busy = true;
        entry.holder = clientName;
        port = entry.port.get();
      }
    }
    if (port != nullptr) {
      // An open port is only renamed: the settings and the settle time count just for the
      // reservation that opens it.
      if (port->IsOpen()) {
        port->SetName(clientName);
        return port;
      }
      if (port->Open(clientName, settings, verbose, logErrors)) {
        if (settleAfterOpen) Sleep(kSettleMs);
        return port;
      }
      // Without this the entry would stay busy after a failed open and later users would wait in
      // vain.
      Release(port);
      return nullptr;
    }
    Sleep(kPollMs);
    wait -= static_cast<int>(kPollMs);
    if (wait <= 0) {
      // A holder that keeps the port this long is stuck in a driver: the holder keeps its
      // reservation, and the device is restarted under it.
      SerialCom* held = nullptr;
      {
        CSingleLock g(&lock_, TRUE);
        held = entries_[settings.port].port.get();
      }
      // The pointer holds without the lock, since entries are not erased while the registry lives.
      held->Restart(L"access error " + clientName);
      return nullptr;
    }
  }
}

bool SerialComRegistry::Return(SerialCom*& port, bool closeFirst) {
  if (port == nullptr) return true;
  const bool result = closeFirst ? port->Close() : true;
  // Freed only after the close, so that nobody can reserve the port halfway through it.
  Release(port);
  port = nullptr;
  return result;
}

void SerialComRegistry::Release(SerialCom* port) {
  CSingleLock g(&lock_, TRUE);
  const auto it = entries_.find(port->GetPortNumber());
  if (it != entries_.end() && it->second.port.get() == port) it->second.busy = false;
}
