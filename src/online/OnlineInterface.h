#pragma once
// What the boards and the measurement engine call of on-line monitoring. On-line mode is on only when the work
// folder holds "online.cfg"; without it there is no interface, so no processor gets a cell and no output board
// exists. These declarations are what the callers need; the monitoring itself lives above them.

#include <memory>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class DataBuffer;
}

// The log of one cell's measurement steps.
class MeasDef;

class OnlineLogger {
 public:
  virtual ~OnlineLogger() = default;
  virtual void Log(const CString& text) = 0;
};

// One processor's output: sent after the processor has released its buffer's lock.
class OnlineCell {
 public:
  virtual ~OnlineCell() = default;
  virtual void write() = 0;
  virtual OnlineLogger* getLogger() { return nullptr; }
  // New limit levels of the cell's measurement (an evaluation that adapts them to the speed).
  virtual void updateParam(const MeasDef& def) { (void)def; }
};

class OnlineInterface {
 public:
  virtual ~OnlineInterface() = default;
  // Null when the buffer gets no cell.
  virtual std::unique_ptr<OnlineCell> createCell(m7100::DataBuffer& buffer) = 0;
};

// An output board of on-line mode; the engine locks each after its modules.
class OnlineBoard {
 public:
  virtual ~OnlineBoard() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
  virtual void addBuffer(m7100::DataBuffer& buffer) { (void)buffer; }
  // The common start time of the measurement's boards.
  virtual void signalStart(const FILETIME& time, LONG bias) {
    (void)time;
    (void)bias;
  }
  // Starts the board's worker; false when none runs. joinThread waits for it to end.
  virtual bool startThread() { return false; }
  virtual void joinThread() {}
  // Once per completed multiplexer cycle and on the manual trigger.
  virtual void requestUpdate() {}
  virtual void stop() {}
};

// The interface of the running program, null while on-line mode is off (no "online.cfg").
OnlineInterface* GetOnlineInterface();
void SetOnlineInterface(OnlineInterface* onlineInterface);
