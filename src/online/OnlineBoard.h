#pragma once
// An on-line output board: a small serial device with up to 128 current-loop outputs
// (4-20 mA), up to 128 relays, binary inputs, a system relay held on while every
// measurement board is fine, and a watchdog. A worker thread of its own drives it once a
// second: it reads the binary inputs ("TBI;"), steps the relay alarms and sends every loop
// whose command changed; a lost port is reconnected after 2 s and everything sent again.
//
// Attached to a running measurement (MeasEngine): the engine hands over the script's loop
// and relay definitions, offers every buffer, calls initialise at the end of its set-up,
// starts the worker with the measurement, signals each complete cycle (requestUpdate) and
// stops and destroys the board with the measurement. The health of the measurement
// boards comes from a reader the engine installs.
//
// Threads: the worker alone uses the port; requestUpdate, stop and the run flags are
// atomics; the status record is written under the cycle lock (Lock/Unlock for readers).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "online/OnlineBinaryInputs.h"
#include "online/OnlineBoardIo.h"
#include "online/OnlineRelayAlarms.h"
#include "online/SerialComClient.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "projects/OrnatChannelEntry.h"

namespace m7100 {
class DataBuffer;
}
class Logger;
class OnlineInterface;

// One current-loop output and the buffer whose value drives it.
struct OnlineCurrentLoop {
  explicit OnlineCurrentLoop(const OrnatChannelEntry& definition, Logger* logger);
  // Binds the buffer when its id is the loop's source.
  bool bind(m7100::DataBuffer* buffer);
  // The current in mA for the value and record status (before the clamp).
  double output(double value, std::uint32_t status) const;

  Logger* logger = nullptr;
  m7100::DataBuffer* buffer = nullptr;
  OrnatChannelEntry definition;
  bool acknowledged = true;
  std::string format;    // "LOP:0A,%.4f;"
  std::string lastSent;  // empty: send at the next update
  double scale = 0.0;
  double offset = 0.0;
};

// What the worker leaves for readers, written under the cycle lock.
struct OnlineBoardStatus {
  struct Loop {
    int status = 0;
    int errorCode = 0;
    double milliamperes = 0.0;
  };
  int first = 2;
  int relayCount = 0;
  int loopCount = 0;
  int initialised = 0;
  OnlineRelayStatus relays[128];
  Loop loops[128];
  int inputStatus = 0;
  int inputErrorCode = 0;
  std::uint32_t inputWord = 0;
  std::uint32_t secondWord = 0;
};

// The health of one measurement board as the worker weighs it.
struct MeasBoardHealth {
  std::int32_t errorCode = 0;
  bool icpError = false;
};

class OnlineBoard {
 public:
  static constexpr int kMaxOutputs = 128;
  static constexpr double kLowestCurrent = 3.5;
  static constexpr double kLowClamp = 3.75;
  static constexpr double kHighestCurrent = 24.0;
  static constexpr double kHighClamp = 22.0;
  static constexpr int kStepMs = 100;

  using HealthReader = std::function<std::vector<MeasBoardHealth>()>;

  OnlineBoard(int boardNumber, const SerialComSettings& settings, const OnlineBoardIo& io);
  virtual ~OnlineBoard();
  OnlineBoard(const OnlineBoard&) = delete;
  OnlineBoard& operator=(const OnlineBoard&) = delete;

  bool isPortConfigured() const { return client_.GetSettings().port >= 0; }

  // Definitions: at most 128, their indexes below their count; the others are logged.
  bool addLoops(const std::vector<OrnatChannelEntry>& definitions, Logger* loopLogger);
  bool addRelays(const std::vector<ExtensionEntry>& definitions);
  virtual void addBuffer(m7100::DataBuffer& buffer);
  virtual bool addBinaryBuffer(m7100::DataBuffer& buffer, int& code, std::vector<CString>& errors);
  // Drops relays without alarms and loops without buffer, binds the inputs' cells.
  virtual void initialise(OnlineInterface* onlineInterface);
  void setHealthReader(HealthReader reader) { health_ = std::move(reader); }

  // Readers of the status record hold the cycle lock.
  virtual void Lock() { cycleLock_.lock(); }
  virtual void Unlock() { cycleLock_.unlock(); }
  // Starts the worker (once); false when none runs.
  virtual bool startThread();
  virtual void joinThread();
  virtual void requestUpdate() { updateRequested_.store(true); }
  virtual void stop() { run_.store(false); }
  // The common start time of the measurement.
  virtual void signalStart(const FILETIME& time, LONG bias);

  bool isRunning() const { return running_.load(); }
  // Every measurement board is fine: no error code and, with turnOffWhenICPError, no ICP
  // error (true without a health reader).
  bool measBoardsFine() const;
  const OnlineBoardStatus& status() const { return status_; }
  const CString& name() const { return client_.GetName(); }
  OnlineRelayAlarms& relays() { return relays_; }
  std::vector<OnlineCurrentLoop>& loops() { return loops_; }
  const OnlineBinaryInputs& binaryInputs() const { return binaryInputs_; }

  // The parts of the worker, usable alone.
  bool initDevice(bool skipInit);
  bool connect();
  void readBinaryInputs(OnlineBoardStatus& status);
  void updateCurrentLoops();
  void updateRelays();
  void forgetLoopOutputs();

 protected:
  // A board without port and worker, for stand-ins.
  OnlineBoard();

 private:
  void run();
  void cycle();
  void updateCurrentLoop(OnlineCurrentLoop& loop);
  bool sendAnyAnswer(const char* command);
  void sleepWhileRunning(int ms);
  void prepareLoops(const OrnatChannelEntry& definition, Logger* logger);
  OnlineCurrentLoop* findLoop(int index);
  void bindLoops(m7100::DataBuffer& buffer);
  void removeUnusedLoops();
  void stopThread();

  int boardNumber_ = 0;
  SerialComClient client_;
  OnlineBoardIo io_;
  OnlineBinaryInputs binaryInputs_;
  OnlineRelayAlarms relays_;
  std::vector<OnlineCurrentLoop> loops_;
  bool systemRelayOff_ = false;
  std::atomic<bool> run_{true};
  std::atomic<bool> running_{false};
  std::atomic<bool> updateRequested_{false};
  std::mutex startLock_;
  FILETIME startTime_{};
  LONG startBias_ = 0;
  std::recursive_mutex cycleLock_;
  OnlineBoardStatus status_;
  HealthReader health_;
  std::thread thread_;
};
