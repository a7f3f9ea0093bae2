#pragma once
// The optional temperature board on a serial port. A worker asks it "TEMP;" at start and
// then every "delay[sec]" seconds; the answer is "," and a decimal number up to ";". The
// last good temperature stands in for one DC channel of a measurement; the answers can
// go to rotating log files. The port is shared with the other users of the same COM port:
// it is reserved for one query and given back on every path out of the query.
//
// Settings, section "TEMPERATURE BOARD": the port ("port", "baud"; a port below 0 means no
// board), "file path", "lines", "files", "dc channel", "delay[sec]", "loglevel".
// Waits run on the program's clock.

#include <atomic>
#include <limits>
#include <memory>

#include "boards/FrameDecoder.h"
#include "core/log/Logger.h"
#include "core/log/WorkerThread.h"
#include "online/SerialComClient.h"
#include "online/SerialComSettings.h"
#include "platform/base/CString.h"
#include "platform/base/Sync.h"

class SettingsStore;

inline constexpr wchar_t kTemperatureBoardSection[] = L"TEMPERATURE BOARD";

struct TemperatureBoardSettings {
  CString filePath;        // "file path": the value log (empty: none)
  int fileLines = 100000;  // "lines"
  int filesCount = 2;      // "files"
  int dcChannel = -1;      // "dc channel": the DC channel the temperature replaces
  int intervalSec = 60;    // "delay[sec]": below 1 is taken as 1
  int logLevel = 0;        // "loglevel": above 0 every query is logged in detail

  // Each missing key keeps the current value.
  void Read(const SettingsStore& store, const CString& section);
  // "filePath=%s, fileLines=%d, filesCnt=%d, dcChannel=%d, intervalSec=%d, logLevel=%d"
  CString ToString() const;
};

// The last temperature under its own lock; the largest float (no value) until the first answer. It is the
// external DC value that replaces the board's DC channel the settings name.
class TemperatureValueSource : public ExternalDcValue {
 public:
  TemperatureValueSource() { value = std::numeric_limits<float>::max(); }
  float Get();
  void Set(float value);
};

class TemperatureBoard {
 public:
  static constexpr DWORD kMultiplexerPortDelayMs = 2000;
  static constexpr DWORD kStopWaitMs = 5000;

  TemperatureBoard(const CString& sectionName, const SerialComSettings& port, const TemperatureBoardSettings& settings);
  ~TemperatureBoard();
  TemperatureBoard(const TemperatureBoard&) = delete;
  TemperatureBoard& operator=(const TemperatureBoard&) = delete;

  void Start();
  // Logs "<name> stopping" and asks the worker to end; a wait for the next query ends at once.
  void RequestStop();
  void WaitFinished();
  // RequestStop, then a wait of at most that long for the worker.
  void Stop(DWORD milliseconds);
  bool IsRunning() const { return worker_.IsRunning(); }

  int GetDcChannel() const { return settings_.dcChannel; }
  TemperatureValueSource& GetValueSource() { return value_; }
  // The last query failed.
  bool HasError() const { return error_; }

 private:
  void Run();
  // Waits on the stop event; true when a stop was requested.
  bool WaitStop(DWORD milliseconds);
  void Query(bool verbose);
  // The number after the leading ","; false, logged, for any other answer.
  bool ParseAnswer(const char* answer, float& value);
  void LogValue(const char* answer);
  bool OnMultiplexerPort() const;

  CString sectionName_;
  SerialComClient client_;
  TemperatureBoardSettings settings_;
  TemperatureValueSource value_;
  std::unique_ptr<Logger> valueLog_;
  std::atomic<bool> error_{false};
  CEvent stopEvent_{FALSE, TRUE};
  WorkerThread worker_;  // last: its thread ends before the members it uses go
};

// Null, logged "<section>: not used", when the section's port is below 0.
std::unique_ptr<TemperatureBoard> CreateTemperatureBoard();
// Asks the board to stop and waits up to kStopWaitMs for its worker.
void StopTemperatureBoard(TemperatureBoard* board);
