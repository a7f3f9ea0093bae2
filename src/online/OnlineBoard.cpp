/*
 * Drives a serial output board from a worker thread. Set-up has a fixed order: loop and relay
 * definitions first, then the buffers, which attach to matching definitions, then initialise,
 * which drops the loops and relays left without use, and last startThread. While the system relay
 * is on, the worker's cycle reads the inputs, steps the relays and sends changed loop currents,
 * leaving the results in the status record under the cycle lock. When the port is lost, the
 * remembered outputs are forgotten, so that the next connection sends them afresh.
 */
#include "online/OnlineBoard.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>

#include "buffers/DataBuffer.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "datamodel/records/RecordStatus.h"
#include "datamodel/records/TrendTimer.h"
#include "platform/base/CodePage.h"
#include "core/text/TextConversion.h"

namespace {

constexpr char kBoardName[] = "M5200_ONLINE_BOARD";
constexpr int kCycleSteps = 10;      // one cycle a second
constexpr int kReconnectSteps = 20;  // a lost port is tried again after 2 s
constexpr std::uint32_t kInputBits = 0xFFFF;

// A hexadecimal number of 1 to 8 digits ending at the stop character; false otherwise.
bool ParseHexWord(const char*& text, char stop, std::uint32_t& value) {
  value = 0;
  int digits = 0;
  for (; *text != stop; ++text, ++digits) {
    const char c = *text;
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      // The terminating zero is no hexadecimal digit either, so a text without the stop character
      // ends here and is not read past its end.
      return false;
    }
    // Eight digits fill the 32 bits; a ninth would shift the first one out.
    if (digits == 8) return false;
    value = value << 4 | static_cast<std::uint32_t>(d);
  }
  ++text;
  return digits > 0;
}

// "BIN:<hex>,<hex>;" into its two words.
bool ParseInputs(const char* answer, std::uint32_t& first, std::uint32_t& second) {
  if (std::strncmp(answer, "BIN:", 4) != 0) return false;
  const char* at = answer + 4;
  // "BIN:1F,0;" gives 31 and 0; anything after the semicolon makes the answer invalid.
  return ParseHexWord(at, ',', first) && ParseHexWord(at, ';', second) && *at == 0;
}

}  // namespace

OnlineCurrentLoop::OnlineCurrentLoop(const OrnatChannelEntry& entry, Logger* loopLogger)
    : logger(loopLogger), definition(entry) {
  char text[32];
  // The command is formatted in two passes: the index goes in here and %%.4f becomes %.4f, the
  // current follows later. Index 10 gives "LOP:0A,%.4f;", and 12 mA then gives "LOP:0A,12.0000;".
  std::snprintf(text, sizeof text, "LOP:%.02X,%%.4f;", entry.loopIndex);
  format = text;
  // Maps the range linearly to 4..20 mA. For -10 to 10 the scale is 0.8 and the offset 12, so 0
  // gives 12 mA and 10 gives 20 mA. The ends must differ, which addLoops checks beforehand.
  scale = 16.0 / (entry.valueHigh - entry.valueLow);
  offset = 4.0 - scale * entry.valueLow;
}

bool OnlineCurrentLoop::bind(m7100::DataBuffer* candidate) {
  if (candidate == nullptr || candidate->GetItem().id != definition.sourceId) return false;
  buffer = candidate;
  return true;
}

double OnlineCurrentLoop::output(double value, std::uint32_t recordStatus) const {
  // The order sets the priority: a sensor error wins over other faults, and the value is compared
  // with the range only when its status is 0 and it is finite. The range ends themselves are still
  // scaled.
  if (m7100::HasIcpError(recordStatus)) return definition.currentOnSensorError;
  if (m7100::HasOverload(recordStatus) || recordStatus != 0 || !std::isfinite(value))
    return definition.currentOnOtherFault;
  if (value > definition.valueHigh) return definition.currentAboveRange;
  if (value < definition.valueLow) return definition.currentBelowRange;
  return value * scale + offset;
}

OnlineBoard::OnlineBoard() : binaryInputs_(g_MeasDefLimits) { run_.store(false); }

OnlineBoard::OnlineBoard(int boardNumber, const SerialComSettings& settings, const OnlineBoardIo& io)
    : boardNumber_(boardNumber), io_(io), binaryInputs_(g_MeasDefLimits) {
  CString name;
  if (boardNumber == 0) {
    name.Format(L"%hs", kBoardName);
  } else {
    name.Format(L"%hs_%u", kBoardName, static_cast<unsigned>(boardNumber));
  }
  client_.SetPort(name, settings);
  MainLog.WriteLog(0, L"%s COM: %s", client_.GetName(), settings.ToString());
  MainLog.WriteLog(0, L"%s IO: %s", client_.GetName(), io_.ToString());
  GetLocalFileTimeAndBias(startTime_, startBias_);
}

OnlineBoard::~OnlineBoard() { stopThread(); }

void OnlineBoard::stopThread() {
  // run_ must be cleared before the join, or the worker would go on looping and the join would not
  // return. The destructor relies on this, as destroying a joinable std::thread ends the program.
  run_.store(false);
  if (thread_.joinable()) thread_.join();
}

bool OnlineBoard::addLoops(const std::vector<OrnatChannelEntry>& definitions, Logger* loopLogger) {
  const int count = static_cast<int>(definitions.size());
  status_.loopCount = std::min(count, kMaxOutputs);
  if (count > kMaxOutputs) {
    MainLog.WriteLog(0, L"%s error: could not add %d loops", client_.GetName(), count);
    status_.loopCount = 0;
    return false;
  }
  for (const OrnatChannelEntry& definition : definitions) {
    const auto index = definition.loopIndex;
    if (index >= static_cast<std::uint32_t>(count)) {
      MainLog.WriteLog(0, L"%s error: could not add loop (loop_index = %d)", client_.GetName(), index);
    } else if (!(definition.valueHigh != definition.valueLow) || !std::isfinite(definition.valueHigh - definition.valueLow)) {
      // Equal range ends give no scale: such a loop would put out a division by zero.
      MainLog.WriteLog(0, L"%s error: loop %d has no range", client_.GetName(), index);
    } else {
      prepareLoops(definition, loopLogger);
    }
  }
  return true;
}

void OnlineBoard::prepareLoops(const OrnatChannelEntry& definition, Logger* logger) {
  // The first definition of an index wins; a repeated one is dropped without a log line.
  if (findLoop(static_cast<int>(definition.loopIndex)) == nullptr) loops_.emplace_back(definition, logger);
}

OnlineCurrentLoop* OnlineBoard::findLoop(int index) {
  for (OnlineCurrentLoop& loop : loops_)
    if (static_cast<int>(loop.definition.loopIndex) == index) return &loop;
  return nullptr;
}

bool OnlineBoard::addRelays(const std::vector<ExtensionEntry>& definitions) {
  const int count = static_cast<int>(definitions.size());
  if (count > kMaxOutputs) {
    MainLog.WriteLog(0, L"%s error: could not add %d relays", client_.GetName(), count);
    status_.relayCount = 0;
    return false;
  }
  status_.relayCount = count;
  for (const ExtensionEntry& definition : definitions) {
    if (definition.relay >= static_cast<std::uint32_t>(count)) {
      MainLog.WriteLog(0, L"%s error: could not add relay (relay_index = %d)", client_.GetName(), definition.relay);
    } else {
      relays_.addRelays(definition);
    }
  }
  return true;
}

void OnlineBoard::addBuffer(m7100::DataBuffer& buffer) {
  if (buffer.IsBinary()) return;
  relays_.addBuffer(&buffer);
  bindLoops(buffer);
}

void OnlineBoard::bindLoops(m7100::DataBuffer& buffer) {
  for (OnlineCurrentLoop& loop : loops_) loop.bind(&buffer);
}

bool OnlineBoard::addBinaryBuffer(m7100::DataBuffer& buffer, int& code, std::vector<CString>& errors) {
  relays_.addBuffer(&buffer);
  return binaryInputs_.add(&buffer, code, errors);
}

void OnlineBoard::removeUnusedLoops() {
  std::erase_if(loops_, [](const OnlineCurrentLoop& loop) { return loop.buffer == nullptr || loop.definition.enabled == 0; });
}

void OnlineBoard::initialise(OnlineInterface* onlineInterface) {
  relays_.removeRelaysWithoutAlarms();
  // Must follow the last addBuffer: a loop whose buffer has not come by now is erased, and a later
  // buffer finds nothing to bind to.
  removeUnusedLoops();
  binaryInputs_.bindCells(onlineInterface);
  status_.initialised = 1;
  updateRequested_.store(true);
}

void OnlineBoard::signalStart(const FILETIME& time, LONG bias) {
  std::lock_guard<std::mutex> g(startLock_);
  startTime_ = time;
  startBias_ = bias;
}

bool OnlineBoard::startThread() {
  // A joinable thread counts as started even after its loop has ended; the result is then false,
  // and no second worker starts until joinThread has been called.
  if (thread_.joinable()) return running_.load();
  run_.store(true);
  // Set before the thread exists, so that isRunning is true at once; set afterwards, it could
  // overwrite the false left by a worker that ended quickly.
  running_.store(true);
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::exception&) {
    running_.store(false);
    return false;
  }
  return true;
}

void OnlineBoard::joinThread() {
  if (thread_.joinable()) thread_.join();
}

bool OnlineBoard::sendAnyAnswer(const char* command) {
  return client_.SendCommand(command, static_cast<int>(std::strlen(command)), true);
}

bool OnlineBoard::initDevice(bool skipInit) {
  if (!skipInit && !sendAnyAnswer("INIT;")) return false;
  if (!sendAnyAnswer("RDY;")) return false;
  char command[24];
  std::snprintf(command, sizeof command, "WDT:%X;", static_cast<unsigned>(io_.wdt));
  return sendAnyAnswer(command);
}

bool OnlineBoard::connect() { return client_.ReservePort(true, true, false) && initDevice(io_.keepVals); }

bool OnlineBoard::measBoardsFine() const {
  if (!health_) return true;
  for (const MeasBoardHealth& board : health_()) {
    if (board.errorCode != 0 || (io_.turnOffWhenICPError && board.icpError)) return false;
  }
  return true;
}

void OnlineBoard::sleepWhileRunning(int ms) {
  // Sleeping in steps lets a stop be noticed after about 100 ms instead of after the whole wait.
  for (int slept = 0; slept < ms && run_.load(); slept += kStepMs) Sleep(kStepMs);
}

void OnlineBoard::forgetLoopOutputs() {
  for (OnlineCurrentLoop& loop : loops_) loop.lastSent.clear();
}

void OnlineBoard::run() {
  try {
    {
      std::lock_guard<std::mutex> g(startLock_);
      GetLocalFileTimeAndBias(startTime_, startBias_);
      TrendTimer::Global().SetHold(0);
      TrendTimer::Global().Start(startTime_);
    }
    relays_.resetStates();
    forgetLoopOutputs();
    // A failed connection is not fatal: the first cycle passes without a port, and the reconnect
    // branch of the loop below tries again later.
    connect();
    systemRelayOff_ = false;
    while (run_.load()) {
      while (TrendTimer::Global().IsPointDue() && run_.load()) Sleep(kStepMs);
      const bool allOk = measBoardsFine();
      // Acts on changes alone, so the command goes out once per transition. While the relay is off
      // no cycle runs and this loop does not reconnect a lost port; both wait until the
      // measurement boards are fine again.
      if (!systemRelayOff_ && !allOk) {
        MainLog.WriteLog(0, L"%s: System relay is going off.", client_.GetName());
        sendAnyAnswer("WDT:7d00;");
        systemRelayOff_ = true;
      } else if (systemRelayOff_ && allOk) {
        MainLog.WriteLog(0, L"%s: System relay is going on.", client_.GetName());
        initDevice(true);
        systemRelayOff_ = false;
      }
      if (!systemRelayOff_) cycle();
      if (client_.HoldsOpenPort() || systemRelayOff_) {
        sleepWhileRunning(kCycleSteps * kStepMs);
      } else {
        relays_.resetStates();
        forgetLoopOutputs();
        sleepWhileRunning(kReconnectSteps * kStepMs);
        if (run_.load() && client_.ReservePort(true, false, false)) initDevice(io_.keepVals);
      }
    }
    if (!systemRelayOff_ && io_.keepVals) sendAnyAnswer("WDT:0;");
  } catch (const std::exception& e) {
    // An exception leaving the thread function would end the whole program, so it is logged and
    // the worker finishes in order.
    MainLog.WriteLog(0, L"%s: worker stopped: %hs", client_.GetName(), e.what());
  }
  // The port goes back before running_ falls, so whoever sees the worker as stopped finds this
  // step done.
  client_.ReturnPort(true);
  running_.store(false);
}

void OnlineBoard::cycle() {
  std::lock_guard<std::recursive_mutex> g(cycleLock_);
  // Inputs come first: the read can reset the relay states and store new records in binary buffers
  // that the relays were offered too, and the relay step then works on that result.
  readBinaryInputs(status_);
  updateRelays();
  updateCurrentLoops();
}

void OnlineBoard::readBinaryInputs(OnlineBoardStatus& status) {
  status.inputWord = 0;
  status.secondWord = 0;
  if (client_.HoldsOpenPort() && client_.SendCommand("TBI;", 4, false)) {
    std::uint32_t input = 0, second = 0;
    if (ParseInputs(client_.GetAnswer(), input, second)) {
      if (second > 0) relays_.resetStates();
      FILETIME now{};
      LONG bias = 0;
      GetLocalFileTimeAndBias(now, bias);
      if (TrendTimer::Global().IsEnabled()) TrendTimer::Global().Tick(now);
      // Board 2 has its inputs four bits higher: 0x000F becomes 0x00F0, and what passes bit 15 is
      // cut off next.
      if (boardNumber_ == 2) input <<= 4;
      input &= kInputBits;
      // The request is taken and cleared in one step, after a good answer, so a failed read leaves
      // it pending for a later cycle.
      binaryInputs_.store(input, updateRequested_.exchange(false), now, static_cast<std::uint32_t>(bias));
      status.inputWord = input;
      status.secondWord = second;
    } else {
      client_.OnUnexpectedAnswer("TBI;", true, false);
      if (client_.HoldsOpenPort()) client_.ReturnPort(false);
    }
  }
  status.inputStatus = client_.GetStatus();
  status.inputErrorCode = client_.GetErrorCode();
}

void OnlineBoard::updateRelays() {
  for (const auto& relay : relays_.relays()) {
    const int index = relay->index();
    if (index < status_.relayCount) relays_.step(*relay, client_, status_.relays[index]);
  }
}

void OnlineBoard::updateCurrentLoops() {
  for (OnlineCurrentLoop& loop : loops_) {
    if (static_cast<int>(loop.definition.loopIndex) < status_.loopCount) updateCurrentLoop(loop);
  }
}

void OnlineBoard::updateCurrentLoop(OnlineCurrentLoop& loop) {
  if (loop.buffer == nullptr) return;
  OnlineBoardStatus::Loop& slot = status_.loops[loop.definition.loopIndex];
  if (!client_.HoldsOpenPort()) {
    slot = {client_.GetStatus(), client_.GetErrorCode(), 0.0};
    return;
  }
  double value = 0.0;
  std::uint32_t recordStatus = 0;
  // The value and its status are copied under the buffer lock so that they belong to the same
  // record; the serial exchange comes after the unlock and does not hold up the buffer.
  loop.buffer->Lock();
  const bool hasValue = loop.buffer->HasData();
  if (hasValue) {
    const auto& values = loop.buffer->GetOnlineValues();
    value = values.empty() ? 0.0 : std::hypot(values[0].first, values[0].second);
    recordStatus = loop.buffer->GetHeader().status;
  }
  loop.buffer->Unlock();
  if (!hasValue) return;
  double output = loop.output(value, recordStatus);
  // Currents from 3.5 to 24 mA pass unchanged; 3.0 becomes 3.75, 30 becomes 22, and an infinite or
  // undefined one becomes 3.75.
  if (output < kLowestCurrent || !std::isfinite(output)) output = kLowClamp;
  if (output > kHighestCurrent) output = kHighClamp;
  char command[48];
  std::snprintf(command, sizeof command, loop.format.c_str(), output);
  // Comparing the texts ignores changes beyond the fourth decimal: 12.00001 after 12.00002 sends
  // nothing.
  if (loop.lastSent == command) return;
  slot.milliamperes = output;
  loop.acknowledged =
      client_.SendCommandAck(command, static_cast<int>(std::strlen(command)), loop.acknowledged, false, false);
  if (loop.logger != nullptr)
    loop.logger->WriteLog(0, L"%hs %s", command, SerialComClient::StatusText(client_.GetStatus(), client_.GetErrorCode()));
  // An unacknowledged command is forgotten, so the next cycle sends it again even when the value
  // has not changed.
  loop.lastSent = loop.acknowledged ? std::string(command) : std::string();
  slot = {client_.GetStatus(), client_.GetErrorCode(), output};
}
