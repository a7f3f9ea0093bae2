/*
 * Builds a measurement from data buffers, starts and stops it, and tears it down again. Each
 * measured buffer gets a processor, which goes to the module of its board; modules_ owns those
 * modules and positions_ collects the multiplexer addresses they need. EndInitialisation connects
 * what crosses modules, such as speed sources, the temperature value and the on-line interface,
 * before Start launches the thread. runRequested_ asks that thread to end and threadAlive_ tells
 * whether it still runs; Start and Close wait on the second flag before they touch what the thread
 * uses.
 */
#include "engine/MeasEngine.h"

#include <algorithm>
#include <chrono>

#include "analysis/averaging/LongTermBackups.h"
#include "boards/Instrument.h"
#include "boards/MultiplexerControl.h"
#include "boards/TemperatureBoard.h"
#include "buffers/DataBuffer.h"
#include "core/fs/AppPaths.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/records/TrendRing.h"
#include "datamodel/sensors/SpeedSourceParam.h"
#include "engine/BoardModulDevice.h"
#include "engine/DataProcessor.h"
#include "engine/EngineModul.h"
#include "engine/EngineMultiplexer.h"
#include "engine/EngineState.h"
#include "engine/ProcessorFactory.h"
#include "engine/SpeedSourceSinks.h"
#include "files/ProjectItem.h"
#include "online/OnlineBoard.h"
#include "online/OnlineInterface.h"
#include "settings/texts/TextsMessages.h"

namespace {

// Start and Close poll threadAlive_ at this step, so they can notice the thread's end up to about
// 100 ms late.
constexpr int kWaitStepMs = 100;
constexpr int kLoopsLogLines = 100000;
constexpr std::uint32_t kMeasImageFirst = 30;
constexpr std::uint32_t kMeasImageLast = 31;

void SleepStep() { std::this_thread::sleep_for(std::chrono::milliseconds(kWaitStepMs)); }

// The multiplexer on its serial port.
class SerialMultiplexer : public EngineMultiplexer {
 public:
  explicit SerialMultiplexer(std::unique_ptr<MultiplexerControl> control) : control_(std::move(control)) {}
  bool Select(int address, int boardCount, const std::uint8_t inputModes[4]) override {
    return control_->Select(address, boardCount, inputModes);
  }

 private:
  std::unique_ptr<MultiplexerControl> control_;
};

// Null when no control could be created; Open then leaves multiplexer_ empty and EndInitialisation
// does not turn cycling on.
std::unique_ptr<EngineMultiplexer> MakeSerialMultiplexer() {
  std::unique_ptr<MultiplexerControl> control = MultiplexerControl::Create();
  if (control == nullptr) {
    return nullptr;
  }
  return std::make_unique<SerialMultiplexer>(std::move(control));
}

}  // namespace

EngineState& GetEngineState() {
  static EngineState state;
  return state;
}

MeasEngine::MeasEngine(const ProcessorSetupContext& context, ModulFactory factory)
    : context_(context), factory_(std::move(factory)) {
  // The state is shared by the whole process, so a value left by an earlier engine must not carry
  // over.
  GetEngineState().multiplexerCycling = false;
}

MeasEngine::~MeasEngine() {
  Close();
  speedSources_.clear();
}

std::unique_ptr<EngineModul> MeasEngine::MakeModul() {
  return factory_ ? factory_(context_) : MakeHwModul(context_);
}

bool MeasEngine::Open(std::shared_ptr<InitConditions> conditions) {
  // Ends any earlier run and joins its thread first, since the lines below replace objects that
  // thread could still be using.
  Close();
  conditions_ = std::move(conditions);
  MeasTimeBase::Reset();
  if (context_.instrument != nullptr) {
    context_.instrument->ResetBoardStates();
    context_.instrument->ResetBoards();
  }
  StopTemperatureBoard(temperatureBoard_.get());
  temperatureBoard_ = CreateTemperatureBoard();
  multiplexer_.reset();
  if (AnyHardwareBoard()) {
    multiplexer_ = multiplexerFactory_ ? multiplexerFactory_() : MakeSerialMultiplexer();
  }
  // Backups of long-term averages left by other measurements are removed once they are old enough.
  DeleteOldLongTermBackups(conditions_ != nullptr ? conditions_->text : CString());
  return true;
}

bool MeasEngine::SetInterval(int seconds) {
  intervalSeconds_ = seconds;
  return true;
}

// Returns true also for buffers that need no measuring. When a processor is made, the output
// boards get the buffer only after a module has accepted that processor.
bool MeasEngine::AddBuffer(m7100::DataBuffer* buffer, m7100::IDataBufferById* allBuffers, std::uint32_t& code,
                           std::vector<CString>& errors, std::vector<CString>& warnings) {
  code = BUFFER_ERROR_OK;
  if (buffer == nullptr) {
    DataProcessor::FormatAssertion(errors, CString(L"null buffer"), "MeasEngine", 883);
    code = BUFFER_ERROR_UNKNOWN;
    return false;
  }
  if (!buffer->IsMarked()) {
    buffer->Reset();
    return true;
  }
  const MeasDef& def = buffer->GetMeasDef();
  // Manual entries and types 30 to 31, both ends included, get no processor. With a condition
  // attached they are refused and reset; without one they are accepted and keep their contents,
  // because this branch comes before the general Reset below.
  if (def.IsManualEntry() || (def.type >= kMeasImageFirst && def.type <= kMeasImageLast)) {
    if (buffer->GetCondition() != nullptr) {
      code = BUFFER_ERROR_UNKNOWN;
      buffer->Reset();
      return false;
    }
    return true;
  }
  buffer->Reset();
  if (buffer->IsBinary()) {
    // Binary buffers are inputs of the output boards; none is measured here.
    for (const auto& board : onlineBoards_) {
      int inputCode = 0;
      if (!board->addBinaryBuffer(*buffer, inputCode, errors)) {
        // A refusal shows only in code, since the return value stays true. With several refusing
        // boards, the last one's code remains.
        code = static_cast<std::uint32_t>(inputCode);
      }
    }
    return true;
  }
  std::unique_ptr<DataProcessor> processor =
      CreateAndSetupDataProcessor(context_, buffer, allBuffers, code, errors, &warnings, conditions_);
  // The processor is passed by reference so that the module can take it over; if it is not taken,
  // it is destroyed when this method returns.
  if (processor == nullptr || !AttachProcessor(processor, code, errors, warnings)) {
    return false;
  }
  for (const auto& board : onlineBoards_) {
    board->addBuffer(*buffer);
  }
  return true;
}

// Joins the module that already serves the board, or makes one. A new module enters modules_ only
// after both opening the board and adding the processor succeeded, so a failure leaves modules_
// and positions_ as they were and the local pointer destroys the module.
bool MeasEngine::AttachProcessor(std::unique_ptr<DataProcessor>& processor, std::uint32_t& code,
                                 std::vector<CString>& errors, std::vector<CString>& warnings) {
  (void)warnings;
  if (processor == nullptr || processor->GetOutputBuffer() == nullptr || context_.instrument == nullptr) {
    return false;
  }
  // The processor's board: an evaluation, which has no channels, runs on the board of its source.
  BoardConfig* board = processor->GetBoard();
  for (const auto& modul : modules_) {
    // The null test keeps a processor without a board from matching a module that has none either;
    // it then reaches the error below.
    if (modul->GetBoard() == board && board != nullptr) {
      return modul->AddProcessor(processor, code, errors);
    }
  }
  if (board == nullptr) {
    DataProcessor::FormatAssertion(errors, CString(L"null pModul"), "MeasEngine", 959);
    return false;
  }
  // With the tacho as trigger, exactly one pulse per rotation is accepted, so a sensor with 2
  // pulses is refused. Processors joining an existing module return above and do not come through
  // this test.
  if (board->run.trigger == kSpeedModeTacho && board->GetTachoSensor() != nullptr &&
      board->GetTachoSensor()->pulsesPerRotation != 1.0) {
    errors.push_back(CString(L"Tacho pulses per rotation not equal 1."));
    return false;
  }
  std::unique_ptr<EngineModul> modul = MakeModul();
  if (modul == nullptr || !modul->OpenBoard(board, code, errors) || !modul->AddProcessor(processor, code, errors)) {
    return false;
  }
  modules_.push_back(std::move(modul));
  AddMultiplexerPosition(board->muxPosition);
  return true;
}

// May append to modules_, so a caller must not hold an iterator or a reference into that vector
// across this call. CreateSpeedSource gets here while EndInitialisation walks the modules.
EngineModul* MeasEngine::GetModul(BoardConfig* board) {
  for (const auto& modul : modules_) {
    if (modul->GetBoard() == board) {
      return modul.get();
    }
  }
  if (board == nullptr) {
    return nullptr;
  }
  std::unique_ptr<EngineModul> modul = MakeModul();
  std::uint32_t code = BUFFER_ERROR_SIGNAL_SOURCE;
  std::vector<CString> errors;
  if (modul == nullptr || !modul->OpenBoard(board, code, errors)) {
    MainLog.WriteLog(0, L"MeasEngine::GetModul: Error while initializing hw modul %s",
                     code == BUFFER_ERROR_SIGNAL_SOURCE ? L"BUFFER_ERROR_SIGNAL_SOURCE" : L"BUFFER_ERROR_UNKNOWN");
    return nullptr;
  }
  modules_.push_back(std::move(modul));
  AddMultiplexerPosition(board->muxPosition);
  return modules_.back().get();
}

// Keeps each address once: boards at 3, 3 and 1 leave the entries 3 and 1, which EndInitialisation
// later sorts to 1 and 3.
void MeasEngine::AddMultiplexerPosition(int address) {
  if (std::find(positions_.begin(), positions_.end(), address) == positions_.end()) {
    positions_.push_back(address);
  }
}

bool MeasEngine::HasWork() const {
  return std::any_of(modules_.begin(), modules_.end(), [](const auto& modul) { return modul->HasCells(); });
}

void MeasEngine::AddOnlineBoard(std::unique_ptr<OnlineBoard> board) {
  if (board == nullptr) {
    return;
  }
  Instrument* instrument = context_.instrument;
  // The reader captures the instrument pointer, not the engine, and builds a fresh list per call
  // in the order of the instrument's boards. The instrument must therefore outlive the output
  // board; without an instrument the list is empty.
  board->setHealthReader([instrument] {
    std::vector<MeasBoardHealth> health;
    if (instrument != nullptr) {
      for (BoardConfig& entry : instrument->boards) {
        health.push_back({entry.status.GetError(), entry.status.AnyIcpError()});
      }
    }
    return health;
  });
  onlineBoards_.push_back(std::move(board));
}

void MeasEngine::SetOnlineLoops(const std::vector<OrnatChannelEntry>& loops) {
  // Loops handed over earlier keep writing to the log they got: it is made once and never replaced.
  if (loopsLog_ == nullptr && !loops.empty() && MainLog.GetLevel() > 0 && !AppPaths::Get().LogDir.empty()) {
    loopsLog_ = std::make_unique<Logger>();
    loopsLog_->Open(CString((AppPaths::Get().LogDir + L"/loops.log").c_str()), kLoopsLogLines, 2);
  }
  for (const auto& board : onlineBoards_) {
    // The log pointer is null when neither this call nor an earlier one made the log.
    board->addLoops(loops, loopsLog_.get());
  }
}

void MeasEngine::SetOnlineRelays(const std::vector<ExtensionEntry>& relays) {
  for (const auto& board : onlineBoards_) {
    board->addRelays(relays);
  }
}

// Splits a channel number that counts across all boards into a board entry and a channel on it:
// with 4 channels per board, channel 9 is entry 2, channel 1. A negative number or no temperature
// board means nothing to attach.
void MeasEngine::AttachTemperatureBoard() {
  const int global = temperatureBoard_ != nullptr ? temperatureBoard_->GetDcChannel() : -1;
  if (global < 0) {
    return;
  }
  // At least 1, because the value is used as a divisor below.
  const int perBoard =
      context_.instrument != nullptr ? std::max(1, static_cast<int>(context_.instrument->dcPerBoard)) : 4;
  const int entry = global / perBoard;
  const int channel = global % perBoard;
  for (const auto& modul : modules_) {
    const BoardConfig* board = modul->GetBoard();
    if (board == nullptr || board->tableIndex != entry) {
      continue;
    }
    MainLog.WriteLog(0, L"Setting temperature board as dc source / modul = %d / ch = %d", entry, channel);
    // The module receives the address of the board's value source, so temperatureBoard_ must stay
    // in place while modules use it.
    modul->SetDcChannelTarget(channel, &temperatureBoard_->GetValueSource());
  }
}

bool MeasEngine::EndInitialisation(std::vector<CString>& errors, int onlineOption) {
  AttachTemperatureBoard();
  OnlineQueueCfg& onlineCfg = GetOnlineQueueCfg();
  onlineCfg.load(AppPaths::Get().GetOnlineCfgPath());
  if (onlineCfg.isOnlineMode()) {
    // Destroys the previous interface before the next is constructed; assignment alone would let
    // both exist for a moment.
    onlineInterface_.reset();
    onlineInterface_ = std::make_unique<OnlineInterface>(onlineProject_, onlineOption != 0);
    MainLog.WriteLog(0, L"MeasEngine: registering OnlineInterface");
  }
  // Goes by index because CreateSpeedSource can open another board and append its module, which
  // would invalidate iterators. The size is read anew on each pass, so modules added on the way
  // are visited too.
  for (std::size_t i = 0; i < modules_.size(); ++i) {
    BoardConfig* board = modules_[i]->GetBoard();
    const m7100::SpeedSourceParam* param = board != nullptr ? board->setup.speedSource.get() : nullptr;
    if (param == nullptr) {
      continue;
    }
    MainLog.WriteLog(-1, L"MeasEngine::EndInitialisation: Creating speed source for modul %d - %hs...",
                     static_cast<int>(i), SerializeSpeedSourceParam(param));
    std::shared_ptr<SignalAnalysis::SpeedSource> source = CreateSpeedSource(param, false);
    // Noted before the move below, which leaves source empty. The sink is added even without a
    // source, as for the common speed.
    const bool created = source != nullptr;
    modules_[i]->AddDcSink(std::make_shared<ModulSpeedSink>(std::move(source)));
    MainLog.WriteLog(-1, created ? L"MeasEngine::EndInitialisation: Speed source created."
                                 : L"MeasEngine::EndInitialisation: Speed source not created.");
  }
  // Comes after all speed sources are attached. The first module that fails ends the set-up,
  // before the output boards are initialised and cycling is decided.
  for (const auto& modul : modules_) {
    if (!modul->EndInitialisation(onlineInterface_.get(), errors, this)) {
      return false;
    }
  }
  for (const auto& board : onlineBoards_) {
    board->initialise(onlineInterface_.get());
  }
  positionIndex_ = 0;
  std::sort(positions_.begin(), positions_.end());
  // Cycling needs a multiplexer and at least two different addresses; boards that all share one
  // address run without switching.
  GetEngineState().multiplexerCycling = multiplexer_ != nullptr && positions_.size() >= 2;
  if (GetEngineState().multiplexerCycling) {
    for (const auto& modul : modules_) {
      modul->EnableSpeedCheck(true);
    }
  }
  return true;
}

bool MeasEngine::Start() {
  runRequested_ = false;
  while (threadAlive_) {
    SleepStep();
  }
  // A thread that has finished is still joinable until joined, and assigning a new std::thread
  // over a joinable one terminates the program.
  if (thread_.joinable()) {
    thread_.join();
  }
  if (temperatureBoard_ != nullptr) {
    temperatureBoard_->Start();
  }
  // The flags are set before the thread exists; set afterwards, they could overwrite what a very
  // short run had already left in them. If the thread cannot be created, the handler takes back
  // threadAlive_ and runRequested_, so that later waits do not hang.
  threadAlive_ = true;
  runRequested_ = true;
  started_ = true;
  try {
    thread_ = std::thread([this] { RunThread(); });
  } catch (const std::exception&) {
    threadAlive_ = false;
    runRequested_ = false;
    return false;
  }
  // True once the thread runs, even when it has already ended (nothing to measure).
  return true;
}

// Only requests the end and returns without waiting for the thread; Close does the waiting.
void MeasEngine::Stop(int reason, bool graceful) {
  runRequested_ = false;
  for (const auto& modul : modules_) {
    modul->Stop(reason, graceful);
  }
  for (const auto& board : onlineBoards_) {
    board->stop();
  }
  // A pause is lifted after the stop request, so that the modules are not left paused.
  if (paused_ && !AnyHardwareBoard()) {
    paused_ = false;
    for (const auto& modul : modules_) {
      modul->Resume();
    }
  }
}

bool MeasEngine::AnyHardwareBoard() const {
  std::uint32_t index = 0;
  return context_.instrument != nullptr && context_.instrument->FindHwBoard(index);
}

// Has no effect when the instrument has a hardware board; Resume applies the same test, so paused_
// and the modules stay in step.
void MeasEngine::Pause() {
  if (AnyHardwareBoard()) {
    return;
  }
  paused_ = true;
  for (const auto& modul : modules_) {
    modul->Pause();
  }
}

void MeasEngine::Resume() {
  if (AnyHardwareBoard()) {
    return;
  }
  paused_ = false;
  for (const auto& modul : modules_) {
    modul->Resume();
  }
}

// Called by Open and the destructor as well, so it has to cope with an engine that never started.
// The thread is joined before the lists are cleared, because it reads them.
void MeasEngine::Close() {
  MainLog.WriteLog(-1, L"MeasEngine close begin");
  Stop(0, false);
  runRequested_ = false;
  while (threadAlive_) {
    SleepStep();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  for (const auto& modul : modules_) {
    modul->ClearProcessors();
  }
  modules_.clear();
  // These lists hold plain pointers to the modules and output boards, so they are emptied along
  // with the owning lists.
  moduleThreads_.clear();
  onlineThreads_.clear();
  onlineBoards_.clear();
  multiplexer_.reset();
  GetEngineState().multiplexerBusy = false;
  GetEngineState().multiplexerCycling = false;
  onlineInterface_.reset();
  positions_.clear();
  StopTemperatureBoard(temperatureBoard_.get());
  // A source wired to a module of this measurement must not serve the next one.
  speedSources_.clear();
  MainLog.WriteLog(-1, L"MeasEngine close end");
}

// Locks the modules first, then the output boards. Each call needs a matching UnlockAll, and
// neither list may change in between, or UnlockAll would release a different set.
void MeasEngine::LockAll() {
  for (const auto& modul : modules_) {
    modul->LockData();
  }
  for (const auto& board : onlineBoards_) {
    board->Lock();
  }
}

void MeasEngine::UnlockAll() {
  for (const auto& modul : modules_) {
    modul->UnlockData();
  }
  for (const auto& board : onlineBoards_) {
    board->Unlock();
  }
}

// The first match in module order wins. Only buffers held by a module can be found, which is why
// speed sources that follow a buffer depend on the order of adding.
m7100::DataBuffer* MeasEngine::FindBuffer(std::uint32_t id) const {
  for (const auto& modul : modules_) {
    if (m7100::DataBuffer* buffer = modul->FindBuffer(id)) {
      return buffer;
    }
  }
  return nullptr;
}

bool MeasEngine::IsAnySourceAtEnd() const {
  return std::any_of(modules_.begin(), modules_.end(), [](const auto& modul) { return modul->IsSourceAtEnd(); });
}

// One module is enough: its board's trigger is one of the two manual kinds, or the module itself
// reports trigger mode 5. Modules without a board are passed over, whatever their mode.
bool MeasEngine::UsesManualTrigger() const {
  for (const auto& modul : modules_) {
    const BoardConfig* board = modul->GetBoard();
    if (board == nullptr) {
      continue;
    }
    const std::uint32_t kind = board->run.trigger;
    if (kind == MeasPlaceOptions::kManual || kind == MeasPlaceOptions::kManualSequential || modul->GetTriggerMode() == 5) {
      return true;
    }
  }
  return false;
}

bool MeasEngine::ExportTxt(const CString& folder) {
  for (const auto& modul : modules_) {
    if (!modul->ExportTxt(folder)) {
      return false;
    }
  }
  return true;
}

void MeasEngine::ManualTrigger() {
  for (const auto& modul : modules_) {
    modul->RequestRestart();
  }
  for (const auto& board : onlineBoards_) {
    board->requestUpdate();
  }
}
