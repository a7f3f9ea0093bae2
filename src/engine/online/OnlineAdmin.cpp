/*
 * Runs one on-line measurement, from loading its script to the end of the engine's thread. start
 * makes the condition buffers, then the data buffers bound to them, gives both to the engine and
 * stays in MeasLoop until that thread ends or a stop request arrives. Buffers and conditions are
 * owned here but linked by plain pointers, so the engine must be closed before they are deleted.
 * Shared memory blocks carry the time stamp, the board count and the stop request, while a second
 * thread writes a log of its own.
 */
#include "engine/online/OnlineAdmin.h"

#include <algorithm>
#include <map>
#include <string>

#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/DataBufferFactory.h"
#include "core/fs/AppPaths.h"
#include "core/fs/Paths.h"
#include "core/log/FreezingDetector.h"
#include "core/log/Logger.h"
#include "core/log/WorkerThread.h"
#include "core/system/SystemHelpers.h"
#include "core/text/TextHelpers.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "online/Resetator.h"
#include "platform/base/Clock.h"
#include "platform/base/KernelObject.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"
#include "platform/base/WinTime.h"
#include "platform/system/SystemLoad.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "texts/SettingStatusTexts.h"
#include "texts/ValidationMessages.h"
#include "texts/ValueFormatters.h"

namespace {

// alive.log gains one line a minute, so 100000 lines last about 69 days. rdy.log gains at most one
// line per pass of MeasLoop, which sleeps a second each time, so there they last at least 27
// hours.
constexpr int kLogLinesPerFile = 100000;
constexpr int kLogFiles = 2;
constexpr DWORD kAliveIntervalMs = 60000;
constexpr DWORD kAliveStopWaitMs = 5000;
// 50 polls of 100 ms give the engine's thread about 5 seconds to end after Stop.
constexpr int kStopPolls = 50;
constexpr DWORD kStopPollMs = 100;

// The buffers of a run by their items' ids, for the engine's links between buffers.
class BufferList : public m7100::IDataBufferById {
 public:
  void Add(m7100::DataBuffer* buffer) { buffers_.push_back(buffer); }
  // The first match wins, and openEngine adds the condition buffers first, so an id used by both
  // kinds finds the condition. The list owns nothing: its pointers hold only as long as the
  // admin's buffers do.
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override {
    for (m7100::DataBuffer* buffer : buffers_) {
      if (buffer->GetItem().id == id) return buffer;
    }
    return nullptr;
  }

 private:
  std::vector<m7100::DataBuffer*> buffers_;
};

CString Joined(const std::vector<CString>& texts) { return JoinTexts(texts, L"\n"); }

CString ItemName(const m7100::DataBuffer* buffer) { return FormatItemName(&buffer->GetItem()); }

// Writes the lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
// checkStopRequest reads its value in the same order.
void PutU32(BYTE* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<BYTE>(value >> (8 * i));
}

// The buffer of a script entry; null, logged with the formats, when its definition is not
// valid or no buffer can be made for it.
std::unique_ptr<m7100::DataBuffer> MakeScriptBuffer(const ProjectItem& item, const wchar_t* invalid,
                                                    const wchar_t* notMade) {
  const CString name = FormatItemName(&item);
  std::vector<CString> violations;
  // The two formats take different arguments: invalid needs a place for the name and one for the
  // joined violations, notMade only one for the name.
  if (!ValidateMeasDef(item.node.measurement.definition, &g_MeasDefLimits, violations)) {
    MainLog.WriteLog(0, invalid, name, Joined(violations));
    return nullptr;
  }
  std::unique_ptr<m7100::DataBuffer> buffer = m7100::CreateDataBufferForItem(&item, nullptr);
  if (!buffer) MainLog.WriteLog(0, notMade, name);
  return buffer;
}

std::wstring LogFile(const wchar_t* name) { return JoinPath(AppPaths::Get().LogDir, name); }

}  // namespace

// The state of the reset supervisor's ready signal over one loop.
struct OnlineAdmin::ReadySignal {
  // Set when a port is configured and cleared for the rest of the loop once the failures reach
  // their limit; MeasLoop then no longer calls SendReady, which also ends the load reports.
  bool on = false;
  bool verbose = true;  // the first call, and the one after a failure, says more
  int failures = 0;
  std::uint64_t lastReportMs = 0;
  int highestCpu = 0;
  bool havePrevious = false;
  std::uint64_t idle = 0;
  std::uint64_t busy = 0;  // kernel + user

  // Takes the processor times and keeps the highest usage since the last report.
  void SampleCpu() {
    FILETIME i{}, k{}, u{};
    if (!GetSystemTimes(&i, &k, &u)) return;
    // The kernel time of GetSystemTimes includes the idle time, so kernel plus user is the whole
    // time and idle a part of it. If idle grew by 300 and the sum by 400, the share is 0.75 and
    // the usage 25 %.
    const std::uint64_t nowIdle = pm::FileTimeValue(i);
    const std::uint64_t nowBusy = pm::FileTimeValue(k) + pm::FileTimeValue(u);
    // The first call has nothing to compare with and only stores the times. The second condition
    // also prevents a division by zero when no time has passed between two calls.
    if (havePrevious && nowBusy > busy) {
      const double share = static_cast<double>(nowIdle - idle) / static_cast<double>(nowBusy - busy);
      highestCpu = std::max(highestCpu, static_cast<int>((1.0 - share) * 100.0));
    }
    havePrevious = true;
    idle = nowIdle;
    busy = nowBusy;
  }

  // The load report when one is due, else empty.
  CString TakeReport() {
    const std::uint64_t now = pm::SteadyMs();
    // MeasLoop sets lastReportMs at its start, so the first report comes a full interval later.
    // Until then highestCpu goes on collecting, and it is cleared only when a report has used it.
    if (now - lastReportMs <= kReadyReportMs) return CString();
    lastReportMs = now;
    CString text;
    MEMORYSTATUSEX memory;
    if (GlobalMemoryStatusEx(&memory)) {
      text.Format(L"total memory load: %d%%;", memory.dwMemoryLoad);
    } else {
      text.Format(L"total memory load: NA (err %d);", GetLastError());
    }
    CString cpu;
    cpu.Format(L"cpu usage: %d%%;", highestCpu);
    highestCpu = 0;
    return text + cpu;
  }
};

// The watchdog block is created here with 8 bytes, the size of the one time stamp UpdateWatchdog
// writes. The stop request block is only named; checkStopRequest opens it once another process has
// made it.
OnlineAdmin::OnlineAdmin()
    : engine_(ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}),
      watchdog_(kWatchdogBlock),
      stopRequest_(kStopRequestBlock) {
  if (!watchdog_.Create(8)) MainLog.WriteLog(0, L"OnlineAdmin: the block %hs could not be made", kWatchdogBlock);
}

// The engine goes first because it was given plain pointers to the buffers deleted next.
OnlineAdmin::~OnlineAdmin() {
  engine_.Close();
  DeleteBuffers();
  watchdog_.Release();
  stopRequest_.Unmap();
  reader_.clear();
}

// Users go before what they point to: data buffers may refer to condition buffers and speed
// conditions, and condition buffers to value conditions.
void OnlineAdmin::DeleteBuffers() {
  dataBuffers_.clear();
  conditionBuffers_.clear();
  speedConditions_.clear();
  valueConditions_.clear();
}

// 0 means that no script is loaded or that it names no interval; openEngine raises the value to at
// least 1 before the engine gets it.
int OnlineAdmin::GetInterval() const {
  return reader_.isLoaded() ? static_cast<int>(reader_.getScript().settings.secondNumber) : 0;
}

// Opens the block on first use if this object has no access to it yet, first for reading and
// writing, then for writing alone. False when neither works, and nothing is written then.
bool OnlineAdmin::WriteBlock(SharedMemoryBlock& block, const void* data, DWORD n) {
  if (block.GetAccess() == SharedMemoryBlock::kNone) {
    block.Unmap();
    if (!block.Open(SharedMemoryBlock::kReadWrite, false) && !block.Open(SharedMemoryBlock::kWrite, false))
      return false;
  }
  return block.Write(data, n);
}

bool OnlineAdmin::UpdateWatchdog() {
  GetSystemTimeAsFileTime(&watchdogTime_);
  BYTE bytes[8];
  const std::uint64_t value = pm::FileTimeValue(watchdogTime_);
  PutU32(bytes, static_cast<std::uint32_t>(value));
  PutU32(bytes + 4, static_cast<std::uint32_t>(value >> 32));
  return WriteBlock(watchdog_, bytes, sizeof bytes);
}

// Blocks for the whole measurement. False means that a step before the loop failed; once MeasLoop
// has run the result is true, however the loop ended.
bool OnlineAdmin::start() {
  startSysAlive();
  engine_.Close();
  DeleteBuffers();
  // Stamped before the script is loaded and the engine opened, since MeasLoop renews the time only
  // after those steps.
  UpdateWatchdog();
  SharedMemoryBlock global(kGlobalBlock);
  if (!global.Create(8)) MainLog.WriteLog(0, L"OnlineAdmin: the block %hs could not be made", kGlobalBlock);
  MainLog.WriteLog(0, L"Starting meas...");
  bool result = reader_.load(nullptr, true);
  if (result) {
    GetSettingsStore().Save();
    MainLog.WriteLog(0, L"Meas interval: %d", GetInterval());
    GetInstrument().LoadSignalSources(AppPaths::Get().SettingsFile.c_str());
    // Must come before createDataBuffers, whose bindCondition looks the conditions up among the
    // buffers made here.
    createConditions();
    result = createDataBuffers();
  }
  if (result) {
    BYTE payload[8];
    PutU32(payload, kGlobalTag);
    PutU32(payload + 4, static_cast<std::uint32_t>(GetInstrument().GetBoardCount()));
    WriteBlock(global, payload, sizeof payload);
    result = openEngine();
  }
  if (result) {
    // The thread uses this local object by reference, so it is stopped before the block ends.
    // MeasLoop runs on the calling thread in between.
    WorkerThread alive;
    alive.Start([&alive] { AliveLoop(alive); });
    MeasLoop();
    alive.Stop(kAliveStopWaitMs);
  }
  global.Release();
  return result;
}

// ---- Buffers

bool OnlineAdmin::createDataBuffers() {
  // An entry whose buffer cannot be made is logged and skipped, and a failed binding does not
  // remove its buffer. Only a script that yields no buffer at all makes this return false.
  for (const OrnatItemEntry& entry : reader_.getScript().items) {
    std::unique_ptr<m7100::DataBuffer> buffer =
        MakeScriptBuffer(entry.item, L"Databuf %s not created.\n%s", L"Databuf %s not created.");
    if (!buffer) continue;
    MainLog.WriteLog(0, L"Databuf %s created succesfully. Ctrlbutton = %d.", ItemName(buffer.get()), entry.word);
    bindCondition(buffer.get());
    bindSpeedCondition(buffer.get());
    dataBuffers_.push_back(std::move(buffer));
  }
  if (dataBuffers_.empty()) {
    MainLog.WriteLog(0, L"No databufs created.");
    return false;
  }
  MainLog.WriteLog(0, L"Databuffs created succesfuly (%d meases).", dataBuffers_.size());
  return true;
}

// Each condition buffer is stored together with the condition it points to. The condition lives on
// the heap, so its address stays the same when it is moved into the vector or the vector grows.
void OnlineAdmin::createConditions() {
  for (const ScriptPoint& point : reader_.getScript().scriptPoints) {
    std::unique_ptr<m7100::DataBuffer> buffer =
        MakeScriptBuffer(point.item, L"Condition %s not created. %s", L"Condition %s not created.");
    if (!buffer) continue;
    // The buffer keeps a pointer to its condition: a copy of ours that lives as long.
    auto condition = std::make_unique<ValueCondition>(point.condition);
    if (!buffer->SetCondition(condition.get())) {
      MainLog.WriteLog(0, L"Condition %s not created.\nunacceptable data type", ItemName(buffer.get()));
      continue;
    }
    MainLog.WriteLog(0, L"Condition %s: %g, %g, %d", condition->label, condition->threshold, condition->high,
                     condition->type);
    valueConditions_.push_back(std::move(condition));
    conditionBuffers_.push_back(std::move(buffer));
  }
}

// Id 0 stands for a buffer without a condition. An unknown id, a condition marked as not valid or
// a refused link is only logged, and the buffer stays in the run without this link.
void OnlineAdmin::bindCondition(m7100::DataBuffer* buffer) {
  const std::uint32_t id = buffer->GetItem().node.measurement.conditionId;
  if (id == 0) return;
  const auto found = std::find_if(conditionBuffers_.begin(), conditionBuffers_.end(),
                                  [id](const auto& condition) { return condition->GetItem().id == id; });
  if (found == conditionBuffers_.end()) {
    MainLog.WriteLog(0, L"Condition error: buf(%s); could not find condition id %d", ItemName(buffer), id);
    return;
  }
  m7100::DataBuffer* condition = found->get();
  if (condition->GetItem().node.measurement.valid == 0) {
    MainLog.WriteLog(0, L"Condition unvalid: condition(%s); buf(%s)", ItemName(condition), ItemName(buffer));
  } else if (buffer->SetConditionBuffer(condition)) {
    MainLog.WriteLog(0, L"Condition valid: condition(%s); buf(%s)", ItemName(condition), ItemName(buffer));
  } else {
    MainLog.WriteLog(0, L"Condition error: condition(%s); buf(%s)", ItemName(condition), ItemName(buffer));
  }
}

// Copies the limits out of the script's range into an object of its own, because the buffer is
// given a plain pointer to it. speedConditions_ keeps that object until DeleteBuffers.
void OnlineAdmin::bindSpeedCondition(m7100::DataBuffer* buffer) {
  const std::uint32_t id = buffer->GetItem().node.measurement.speedConditionId;
  if (id == 0) return;
  const std::vector<ValueRange>& ranges = reader_.getScript().valueRanges;
  const auto found = std::find_if(ranges.begin(), ranges.end(), [id](const ValueRange& r) { return r.id == id; });
  if (found == ranges.end()) {
    MainLog.WriteLog(0, L"Speed condition error: buf %s could not find condition id %d", ItemName(buffer), id);
    return;
  }
  auto condition = std::make_unique<m7100::SpeedCondition>();
  condition->lower = found->low;
  condition->upper = found->high;
  buffer->SetOnlineLink(condition.get());
  CString lower, upper;
  lower.Format(L"%.3f", condition->lower);
  upper.Format(L"%.3f", condition->upper);
  MainLog.WriteLog(0, L"Speed condition: buf %s controlled by id %d (%s Hz, %s Hz)", ItemName(buffer), id, lower, upper);
  speedConditions_.push_back(std::move(condition));
}

// ---- Engine

bool OnlineAdmin::AddToEngine(m7100::DataBuffer* buffer, m7100::IDataBufferById* all, const wchar_t* kind) {
  std::uint32_t code = 0;
  std::vector<CString> errors;
  std::vector<CString> warnings;
  // Errors keep the buffer out and return false; warnings are logged too, but the buffer counts as
  // added.
  if (!engine_.AddBuffer(buffer, all, code, errors, warnings)) {
    MainLog.WriteLog(0, L"Error %s: %s (%s)\n%s", kind, ItemName(buffer), FormatBufferErrorText(static_cast<int>(code)),
                     Joined(errors));
    return false;
  }
  if (!warnings.empty()) {
    MainLog.WriteLog(0, L"Warning %s: %s (%s)\n%s", kind, ItemName(buffer),
                     FormatBufferErrorText(static_cast<int>(code)), Joined(warnings));
  }
  return true;
}

// The order matters: the engine is opened and given its interval, relays and loops before buffers
// are added, and EndInitialisation closes the setup before Start. Each failure is logged and ends
// the attempt with false.
bool OnlineAdmin::openEngine() {
  Instrument& instrument = GetInstrument();
  instrument.ResetBoardsHeader();
  auto conditions = std::make_shared<InitConditions>();
  conditions->text = CString(reader_.getScript().name.c_str());
  if (const auto ids = reader_.getMeasurementIds()) {
    std::map<int, CString> texts;
    for (const auto& [id, source] : *ids) texts.emplace(static_cast<int>(id), source);
    conditions->table.texts = std::move(texts);
  }
  if (!engine_.Open(conditions)) {
    MainLog.WriteLog(0, L"Error meas: \n%s", L"the engine could not be opened");
    return false;
  }
  instrument.SetTrigMode(1);
  engine_.SetInterval(std::max(GetInterval(), 1));
  engine_.SetOnlineRelays(reader_.getScript().extensions);
  engine_.SetOnlineLoops(reader_.getScript().channels);

  // The list is complete before the first AddToEngine, so that a buffer can be linked to one that
  // is added later.
  BufferList all;
  for (const auto& buffer : conditionBuffers_) all.Add(buffer.get());
  for (const auto& buffer : dataBuffers_) all.Add(buffer.get());
  // The results are ignored on purpose: one refused buffer does not stop the others, and HasWork
  // decides below whether anything is left to measure.
  for (const auto& buffer : conditionBuffers_) AddToEngine(buffer.get(), &all, L"condition");
  for (const auto& buffer : dataBuffers_) AddToEngine(buffer.get(), &all, L"meas");
  if (!engine_.HasWork()) {
    MainLog.WriteLog(0, L"Error meas: no valid datacells, nothing to meas");
    return false;
  }
  std::vector<CString> errors;
  if (!engine_.EndInitialisation(errors, reader_.getScript().GetFlag())) {
    MainLog.WriteLog(0, L"Error meas: \n%s", Joined(errors));
    return false;
  }
  if (!engine_.Start()) {
    MainLog.WriteLog(0, L"Meas loop not started. %s", Joined(errors));
    return false;
  }
  MainLog.WriteLog(0, L"Meas loop started.");
  return true;
}

// ---- The loop

int OnlineAdmin::checkStopRequest(DWORD ms) {
  // Whole seconds, at least one round: 1000 gives one sleep of a second, 2500 two of them, and 500
  // a single sleep of half a second. The sleep comes before the look at the block, so this call
  // also paces MeasLoop.
  const DWORD rounds = std::max<DWORD>(ms / 1000, 1);
  for (DWORD round = 0; round < rounds; ++round) {
    Sleep(std::min<DWORD>(ms, 1000));
    if (stopRequest_.GetAccess() == SharedMemoryBlock::kNone &&
        !stopRequest_.Open(SharedMemoryBlock::kReadWrite, false) && !stopRequest_.Open(SharedMemoryBlock::kRead, false)) {
      continue;  // the on-line system has not made the block (yet)
    }
    BYTE bytes[4] = {0, 0, 0, 0};
    DWORD n = sizeof bytes;
    if (!stopRequest_.Read(bytes, n)) {
      // Gives up the mapping, so that a later round can open the block anew.
      stopRequest_.Unmap();
      continue;
    }
    std::uint32_t value = 0;
    for (DWORD i = 0; i < n; ++i) value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    // Read as a signed number, so values with the top bit set come out negative and, like 0, count
    // as no request.
    const int request = static_cast<std::int32_t>(value);
    if (request > 0) {
      MainLog.WriteLog(0, L"Stop request %d", request);
      return request;
    }
  }
  return 0;
}

// Called once per pass of MeasLoop, so the processor times are sampled every time even though a
// report is added only when due. A success makes the next call brief; a failure makes it verbose
// again and counts towards the limit that switches the signal off.
void OnlineAdmin::SendReady(Resetator& resetator, Logger& log, ReadySignal& state) {
  state.SampleCpu();
  const std::string report = pm::WideToUtf8(state.TakeReport().str());
  if (resetator.SendReady(state.verbose)) {
    log.WriteLine(std::string(resetator.GetLastAnswer()) + report);
    state.verbose = false;
    state.failures = -1;
    return;
  }
  const bool answered = resetator.GetLastStatus() == 3;
  log.WriteLine((answered ? std::string(resetator.GetLastAnswer()) : std::string("COM ERROR")) + report);
  state.verbose = true;
  if (++state.failures >= kReadyFailureLimit) {
    MainLog.WriteLog(0, L"OnlineAdmin: the ready signal failed %d times and is no longer sent", kReadyFailureLimit);
    state.on = false;
  }
}

// Each pass renews the time stamp, waits about a second for a stop request and then sends the
// ready signal if it is on. A request leaves the loop before another ready signal goes out.
void OnlineAdmin::MeasLoop() {
  Resetator resetator(L"Resetator (meas loop)");
  Logger readyLog;
  ReadySignal ready;
  ready.on = resetator.IsPortConfigured();
  ready.lastReportMs = pm::SteadyMs();
  if (ready.on) {
    readyLog.Open(CString(LogFile(L"rdy.log").c_str()), kLogLinesPerFile, kLogFiles);
    resetator.StartWatchdog();
  }
  FreezingDetector detector(L"OnlineAdmin::MeasLoop", 3000);
  lastStopRequest_ = 0;
  while (engine_.IsThreadAlive()) {
    detector.Begin(L"OnlineAdmin::MeasLoop: UpdateWatchdog", 2000);
    UpdateWatchdog();
    detector.Finish();
    detector.Begin(L"OnlineAdmin::MeasLoop: SleepWhileRunning", 3000);
    lastStopRequest_ = checkStopRequest(1000);
    detector.Finish();
    if (lastStopRequest_ >= 1) break;
    if (ready.on) {
      detector.Begin(L"OnlineAdmin::MeasLoop: Resetator Rdy", 18000);
      SendReady(resetator, readyLog, ready);
      detector.Finish();
    }
  }
  MainLog.WriteLog(0, L"Meas engine stopping...");
  engine_.Stop(0, false);
  // Only request 1 or the global setting switches the resetator's watchdog off. After any other
  // end, such as the engine's thread stopping by itself, lastStopRequest_ is not 1 and the
  // watchdog is left as it is.
  if ((lastStopRequest_ == 1 || GetInstrumentGlobals().onlineDisableWatchdog) && resetator.IsPortConfigured()) {
    MainLog.WriteLog(0, L"DisableWd");
    resetator.DisableWatchdog();
  }
  int polls = 0;
  while (engine_.IsThreadAlive() && polls < kStopPolls) {
    Sleep(kStopPollMs);
    ++polls;
  }
  if (engine_.IsThreadAlive()) MainLog.WriteLog(0, L"Meas engine stopping: timeout error");
  watchdog_.Release();
  MainLog.WriteLog(0, L"Meas loop stopped");
  readyLog.CloseFile();
}

// Runs on the thread that start makes beside MeasLoop. The first dot is written at once, the next
// ones after each wait, until the worker is told to stop.
void AliveLoop(WorkerThread& worker) {
  MainLog.WriteLog(0, L"AliveLoop started");
  Logger alive;
  alive.Open(CString(LogFile(L"alive.log").c_str()), kLogLinesPerFile, kLogFiles);
  while (worker.KeepRunning()) {
    alive.WriteLine(".");
    worker.Wait(kAliveIntervalMs);
  }
  MainLog.WriteLog(0, L"AliveLoop finished");
  alive.CloseFile();
}

// Does nothing when a process of that name already runs, so repeated starts do not add a second
// one. A failure is only logged, and the measurement goes on without it.
void OnlineAdmin::startSysAlive() {
  MainLog.WriteLog(0, L"Starting M5260_SysAlive...");
  if (IsProcessRunning(kSysAliveName)) {
    MainLog.WriteLog(0, L"M5260_SysAlive is already running.");
    return;
  }
  const std::wstring path = JoinPath(GetParentDir(AppPaths::Get().ProgramDir), kSysAliveName);
  const HANDLE process = pm::StartProcess({pm::WideToUtf8(path)});
  if (process == nullptr) {
    // Fetched before the logging call, which could itself change the thread's last error.
    const DWORD error = GetLastError();
    MainLog.WriteLog(0, L"Error while starting M5260_SysAlive: %d %s", error, pm::Win32ErrorMessage(error));
    return;
  }
  // Closing the handle does not end the process; it runs on independently, and nothing here waits
  // for it.
  CloseHandle(process);
  MainLog.WriteLog(0, L"M5260_SysAlive started.");
}
