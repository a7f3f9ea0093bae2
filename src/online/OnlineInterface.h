#pragma once
// What the boards and the measurement engine call of on-line monitoring. On-line mode is on only when "use queue"
// of "online.cfg" is above 1; without it there is no interface, so no processor gets a cell and no output board
// exists.

#include <atomic>
#include <memory>
#include <string>

#include "core/log/WorkerThread.h"
#include "online/OnlineCell.h"
#include "online/OnlineQueueCfg.h"

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class DataBuffer;
}
class OnlineQueue;
class OnlineServer;

// The on-line part of one running measurement: the global packet queue, the two TCP
// servers and the cells of the buffers. The servers open on a thread of their own that
// retries every kRetryMs while a port is taken, so the end of a measurement's
// initialisation never waits for a port; release stops that thread at once.
class OnlineInterface {
 public:
  static constexpr DWORD kRetryMs = 5000;

  // Where the interface works; the program's own places by default.
  struct Places {
    std::wstring queueFolder;
    std::string portA = "37161";
    std::string portB = "37163";
  };

  // The program's interface: the data folder's "queue", ports 37161 and 37163, the
  // program's on-line settings.
  OnlineInterface(const CString& projectName, bool dataLogger);
  OnlineInterface(const CString& projectName, bool dataLogger, const OnlineQueueCfg& cfg, const Places& places);
  virtual ~OnlineInterface();
  OnlineInterface(const OnlineInterface&) = delete;
  OnlineInterface& operator=(const OnlineInterface&) = delete;

  // Null when the buffer gets no cell.
  virtual std::unique_ptr<OnlineCell> createCell(m7100::DataBuffer& buffer);
  // Servers first (waiting for their threads), then the queue; also run by the destructor.
  void release();
  // True once both servers listen.
  bool serversOpen() const { return serversOpen_.load(); }
  // The ports listened on (0 while closed).
  int portA() const;
  int portB() const;

 protected:
  // An interface without queue and servers, for stand-ins.
  OnlineInterface();

 private:
  void openServers();

  CString projectName_;
  OnlineQueueCfg cfg_;
  Places places_;
  std::unique_ptr<OnlineQueue> queue_;
  std::unique_ptr<OnlineServer> serverA_;
  std::unique_ptr<OnlineServer> serverB_;
  std::atomic<bool> serversOpen_{false};
  std::unique_ptr<WorkerThread> opener_;
};

// The interface of the running program, null while on-line mode is off.
OnlineInterface* GetOnlineInterface();
void SetOnlineInterface(OnlineInterface* onlineInterface);
