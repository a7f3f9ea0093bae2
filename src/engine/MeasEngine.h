#pragma once
// One running measurement of a module page. The page hands every data buffer to the engine, which makes the
// buffer's data processor and attaches it to the module of the buffer's board (one module per board), shares
// the speed sources, then runs the boards over the multiplexer positions on a thread of its own. The page
// polls: LockAll, read the buffers, UnlockAll, until IsThreadAlive is false.
//
// Calling order: Open, AddBuffer per buffer, HasWork, EndInitialisation, Start, (LockAll/UnlockAll)*, Stop,
// Close. Every call comes from the page's thread; the measurement thread reads the lists and flags.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "buffers/IDataBufferById.h"
#include "engine/ProcessorSetup.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

namespace m7100 {
class DataBuffer;
class SpeedSourceParam;
}  // namespace m7100
namespace SignalAnalysis {
class SpeedSource;
}
class DataProcessor;
class EngineModul;
class EngineMultiplexer;
class Logger;
class OnlineBoard;
class OnlineInterface;
class OrnatChannelEntry;
struct ExtensionEntry;
class TemperatureBoard;
struct BoardConfig;

// Buffer set-up result codes the engine sets itself (the processor set-up sets the others).
inline constexpr std::uint32_t BUFFER_ERROR_IMPROPER_FREQ_RANGES = 7;
inline constexpr std::uint32_t BUFFER_ERROR_SIGNAL_SOURCE = 9;

class MeasEngine : public m7100::IDataBufferById {
 public:
  // Makes the module of a board; the engine opens it.
  using ModulFactory = std::function<std::unique_ptr<EngineModul>(const ProcessorSetupContext&)>;
  // Makes the control of the external multiplexer when the instrument has one; null otherwise.
  using MultiplexerFactory = std::function<std::unique_ptr<EngineMultiplexer>()>;

  explicit MeasEngine(const ProcessorSetupContext& context, ModulFactory factory = {});
  ~MeasEngine() override;
  MeasEngine(const MeasEngine&) = delete;
  MeasEngine& operator=(const MeasEngine&) = delete;

  bool Open(std::shared_ptr<InitConditions> conditions);
  bool SetInterval(int seconds);
  bool AddBuffer(m7100::DataBuffer* buffer, m7100::IDataBufferById* allBuffers, std::uint32_t& code,
                 std::vector<CString>& errors, std::vector<CString>& warnings);
  bool AttachProcessor(std::unique_ptr<DataProcessor>& processor, std::uint32_t& code, std::vector<CString>& errors,
                       std::vector<CString>& warnings);
  // The module of the board, made and opened when there is none; null (logged) when it cannot be opened.
  EngineModul* GetModul(BoardConfig* board);
  bool HasWork() const;
  // Reloads the on-line settings; in on-line mode creates the on-line interface (replacing
  // a previous one) before the modules end their initialisation. onlineOption: the
  // data-logger flag.
  bool EndInitialisation(std::vector<CString>& errors, int onlineOption);
  // The project whose regulators the on-line interface loads.
  void SetOnlineProject(const CString& project) { onlineProject_ = project; }
  OnlineInterface* GetOnlineInterfaceOfEngine() const { return onlineInterface_.get(); }
  bool Start();
  void Stop(int reason, bool graceful);
  void Pause();
  void Resume();
  void Close();
  void LockAll();
  void UnlockAll();

  m7100::DataBuffer* FindBuffer(std::uint32_t id) const;
  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override { return FindBuffer(id); }
  bool IsAnySourceAtEnd() const;
  bool UsesManualTrigger() const;
  void ManualTrigger();
  // The text export files of every module's processors in folder; false at the first failure.
  bool ExportTxt(const CString& folder);

  // The run-time speed source of the parameter, shared with every earlier user of equal parameters; empty
  // for the common speed and on every failure (logged). cellOnly: for a processor rather than a board.
  std::shared_ptr<SignalAnalysis::SpeedSource> CreateSpeedSource(const m7100::SpeedSourceParam* param,
                                                                 bool cellOnly);

  bool IsThreadAlive() const { return threadAlive_; }
  bool IsRunRequested() const { return runRequested_; }
  // Started, and since then asked to stop or ended by itself.
  bool IsEnding() const { return started_ && !runRequested_; }
  bool IsPaused() const { return paused_; }
  const std::vector<std::unique_ptr<EngineModul>>& GetModules() const { return modules_; }
  const std::vector<int>& GetPositions() const { return positions_; }
  const std::vector<std::shared_ptr<SignalAnalysis::SpeedSource>>& GetSpeedSources() const { return speedSources_; }
  int GetIntervalSeconds() const { return intervalSeconds_; }
  const ProcessorSetupContext& GetContext() const { return context_; }
  std::shared_ptr<InitConditions> GetConditions() const { return conditions_; }

  // The on-line side, filled by the on-line administration before the buffers are added.
  void SetBinaryInterfaces(OnlineInterface* low, OnlineInterface* high) {
    binaryInterfaceLow_ = low;
    binaryInterfaceHigh_ = high;
  }
  // Attaches an output board and gives it the health of the instrument's boards.
  void AddOnlineBoard(std::unique_ptr<OnlineBoard> board);
  // The on-line script's loop and relay definitions for the attached boards; the loops'
  // commands go to "loops.log" of the log folder while the main log is at a debug level.
  void SetOnlineLoops(const std::vector<OrnatChannelEntry>& loops);
  void SetOnlineRelays(const std::vector<ExtensionEntry>& relays);
  void SetMultiplexerFactory(MultiplexerFactory factory) { multiplexerFactory_ = std::move(factory); }
  EngineMultiplexer* GetMultiplexer() const { return multiplexer_.get(); }

 private:
  void AddMultiplexerPosition(int address);
  // The temperature board's value as the DC channel its settings name, on the module of that board entry.
  void AttachTemperatureBoard();
  bool AnyHardwareBoard() const;
  void RunThread();
  void ThreadBody();
  void StartModuls(const FILETIME& time, LONG bias);
  void SelectMultiplexerPosition();
  void SelectAddress(int address);
  bool NextMultiplexerPosition(int& index, bool& cycleCompleted);
  void WaitForModulThreads();
  void WaitForModuls();
  void WaitForOnlineThreads();
  std::unique_ptr<EngineModul> MakeModul();

  ProcessorSetupContext context_;
  ModulFactory factory_;
  MultiplexerFactory multiplexerFactory_;
  std::unique_ptr<EngineMultiplexer> multiplexer_;
  std::unique_ptr<TemperatureBoard> temperatureBoard_;
  std::atomic<bool> paused_{false};
  std::unique_ptr<OnlineInterface> onlineInterface_;
  CString onlineProject_;
  OnlineInterface* binaryInterfaceLow_ = nullptr;
  OnlineInterface* binaryInterfaceHigh_ = nullptr;
  // Before the boards, which write into it until they end.
  std::unique_ptr<Logger> loopsLog_;
  std::vector<std::unique_ptr<OnlineBoard>> onlineBoards_;
  std::vector<std::unique_ptr<EngineModul>> modules_;
  // The modules whose loops run at the current position.
  std::vector<EngineModul*> moduleThreads_;
  std::vector<OnlineBoard*> onlineThreads_;
  std::vector<std::shared_ptr<SignalAnalysis::SpeedSource>> speedSources_;
  std::shared_ptr<InitConditions> conditions_;
  std::atomic<bool> threadAlive_{false};
  std::atomic<bool> runRequested_{false};
  std::atomic<bool> started_{false};
  int intervalSeconds_ = 1;
  int positionIndex_ = 0;
  std::vector<int> positions_;
  bool cycleFlag_ = false;
  std::thread thread_;
};
