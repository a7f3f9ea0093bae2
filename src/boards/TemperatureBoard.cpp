/*
 * Polls a temperature board over a serial port on a worker thread and keeps the last good reading.
 * Run calls Query at the set interval; Query reserves the port, sends the command, has the answer
 * parsed and stores the result in value_, whose lock lets other threads read it. Stopping needs
 * two signals: stopEvent_ ends a wait between queries, and the worker's own flag ends the loop.
 * Each way out of Query after a successful reservation gives the port back.
 */
#include "boards/TemperatureBoard.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/base/ClockWait.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"

namespace {

constexpr char kCommand[] = "TEMP;";
constexpr int kTries = 2;

}  // namespace

void TemperatureBoardSettings::Read(const SettingsStore& store, const CString& section) {
  // Each present value is passed as the fallback for its own key, so the defaults stay in the
  // struct.
  filePath = store.GetString(section, L"file path", filePath);
  fileLines = store.GetInt(section, L"lines", fileLines);
  filesCount = store.GetInt(section, L"files", filesCount);
  dcChannel = store.GetInt(section, L"dc channel", dcChannel);
  intervalSec = store.GetInt(section, L"delay[sec]", intervalSec);
  logLevel = store.GetInt(section, L"loglevel", logLevel);
}

CString TemperatureBoardSettings::ToString() const {
  CString text;
  text.Format(L"filePath=%s, fileLines=%d, filesCnt=%d, dcChannel=%d, intervalSec=%d, logLevel=%d", filePath,
              fileLines, filesCount, dcChannel, intervalSec, logLevel);
  return text;
}

float TemperatureValueSource::Get() {
  // The lock is held until the return value has been copied, so a reader does not overlap with Set
  // on the worker thread.
  CSingleLock g(&lock, TRUE);
  return value;
}

void TemperatureValueSource::Set(float temperature) {
  CSingleLock g(&lock, TRUE);
  value = temperature;
}

TemperatureBoard::TemperatureBoard(const CString& sectionName, const SerialComSettings& port,
                                   const TemperatureBoardSettings& settings)
    : sectionName_(sectionName), settings_(settings) {
  client_.SetPort(sectionName, port);
  MainLog.WriteLog(0, L"%s com: %s", client_.GetName(), port.ToString());
  MainLog.WriteLog(0, L"%s setup: %s", client_.GetName(), settings_.ToString());
}

TemperatureBoard::~TemperatureBoard() {
  // The worker may be waiting out a whole interval; the event wakes it, so the unlimited wait
  // below does not last that long.
  stopEvent_.SetEvent();
  worker_.Stop(INFINITE);
}

void TemperatureBoard::Start() {
  MainLog.WriteLog(0, L"%s starting", client_.GetName());
  // An event still set from an earlier stop would end the first wait at once, and the polling with
  // it.
  stopEvent_.ResetEvent();
  worker_.Start([this] { Run(); });
}

void TemperatureBoard::RequestStop() {
  MainLog.WriteLog(0, L"%s stopping", client_.GetName());
  stopEvent_.SetEvent();
  worker_.RequestStop();
}

void TemperatureBoard::WaitFinished() {
  worker_.Stop(INFINITE);
  MainLog.WriteLog(0, L"%s finished", client_.GetName());
}

void TemperatureBoard::Stop(DWORD milliseconds) {
  RequestStop();
  worker_.Stop(milliseconds);
  MainLog.WriteLog(0, L"%s finished", client_.GetName());
}

// True when a stop was requested, false when the time ran out, which is the signal for the next
// query.
bool TemperatureBoard::WaitStop(DWORD milliseconds) { return pm::WaitOnClock(stopEvent_, milliseconds) == WAIT_OBJECT_0; }

bool TemperatureBoard::OnMultiplexerPort() const {
  return client_.GetSettings().port == GetInstrumentGlobals().multiplexerPort;
}

void TemperatureBoard::Run() {
  error_ = false;
  // Fixed for the whole run; a level changed later counts from the next start.
  const bool log = settings_.logLevel > 0 || MainLog.GetLevel() > 0;
  // The multiplexer opens its port first and keeps it warm.
  if (OnMultiplexerPort() && WaitStop(kMultiplexerPortDelayMs)) return;
  // A delay below a second would ask the board without a pause.
  const DWORD delayMs = static_cast<DWORD>(std::max(settings_.intervalSec, 1)) * 1000;
  // The first query comes without a delay and is logged. Later ones are logged if logging is on or
  // the query before failed, so a lasting fault shows up from its second query even with logging
  // off.
  if (worker_.KeepRunning()) Query(true);
  while (worker_.KeepRunning() && !WaitStop(delayMs)) Query(log || error_);
  // Ends the value log with the run; LogValue opens a new one after the next start.
  valueLog_.reset();
}

bool TemperatureBoard::ParseAnswer(const char* answer, float& value) {
  // An answer is a comma and a number: ",23.5" gives 23.5.
  if (answer[0] != ',') {
    MainLog.WriteLog(0, L"%s error while parsing separator: %hs", sectionName_, answer);
    return false;
  }
  const char* begin = answer + 1;
  const char* end = answer + std::strlen(answer);
  double number = 0;
  // Reads the same in every locale, but accepts neither a leading space nor a plus sign. Text
  // after the number is ignored.
  const auto [rest, code] = std::from_chars(begin, end, number);
  // "nan" and "inf" read as numbers but are no temperature.
  if (code != std::errc() || rest == begin || !std::isfinite(number)) {
    MainLog.WriteLog(0, L"%s error while parsing answer: %hs", sectionName_, answer);
    return false;
  }
  value = static_cast<float>(number);
  return true;
}

void TemperatureBoard::Query(bool verbose) {
  error_ = false;
  if (!client_.ReservePort(verbose, true, !OnMultiplexerPort())) {
    error_ = true;
    return;
  }
  // A stop may have arrived while the port was being reserved; no command is sent then, and this
  // does not count as an error.
  if (!worker_.KeepRunning()) {
    client_.ReturnPort(true);
    return;
  }
  // Only an unreadable answer earns the second try; a failed send ends the query at once.
  for (int attempt = 0; attempt < kTries; ++attempt) {
    // The size is reduced by one to leave out the terminating zero: 5 bytes are sent.
    if (!client_.SendCommand(kCommand, static_cast<int>(sizeof kCommand - 1), verbose)) {
      // A refusal with code 4 leaves the port reserved: give it back to the other users.
      client_.ReturnPort(true);
      error_ = true;
      return;
    }
    float value = 0;
    // The port stays reserved for the repeat.
    if (!ParseAnswer(client_.GetAnswer(), value)) continue;
    // The port is released before the value is stored and logged, so writing the log file does not
    // hold up its other users. LogValue still reads the answer from the client afterwards.
    client_.ReturnPort(verbose);
    value_.Set(value);
    LogValue(client_.GetAnswer());
    return;
  }
  // Both answers were unreadable; value_ keeps the last good temperature.
  client_.ReturnPort(true);
  error_ = true;
}

void TemperatureBoard::LogValue(const char* answer) {
  if (!valueLog_) {
    // An empty path or a count of zero or less turns the value log off; the logger is otherwise
    // created with the first good value.
    if (settings_.filePath.IsEmpty() || settings_.fileLines <= 0 || settings_.filesCount <= 0) return;
    MainLog.WriteLog(0, L"%s initilizing logger", client_.GetName());
    valueLog_ = std::make_unique<Logger>();
    valueLog_->Open(settings_.filePath, settings_.fileLines, settings_.filesCount);
    MainLog.WriteLog(0, L"%s logger initialized", client_.GetName());
  }
  // The raw answer is written, with its leading comma.
  valueLog_->WriteLine(answer);
}

std::unique_ptr<TemperatureBoard> CreateTemperatureBoard() {
  const SettingsStore& store = GetSettingsStore();
  SerialComSettings port;
  port.Load(store, kTemperatureBoardSection);
  // A negative port number means no board is configured; the caller gets null, which
  // StopTemperatureBoard accepts.
  if (port.port < 0) {
    MainLog.WriteLog(0, L"%s: not used", kTemperatureBoardSection);
    return nullptr;
  }
  TemperatureBoardSettings settings;
  settings.Read(store, kTemperatureBoardSection);
  return std::make_unique<TemperatureBoard>(kTemperatureBoardSection, port, settings);
}

void StopTemperatureBoard(TemperatureBoard* board) {
  if (board != nullptr) board->Stop(TemperatureBoard::kStopWaitMs);
}
