#pragma once
// What the measurement engine drives of the module of one board: set-up, the board loop at a multiplexer
// position, stop, the data lock that the pages' lock-all takes, and the board device's inputs for speed
// sources. HwModul is the module over the board's device loop; tests give the engine doubles.

#include <cstdint>
#include <memory>
#include <vector>

#include "buffers/IDataBufferById.h"
#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class DataProcessor;
class FrameSink;
class MeasEngine;
class OnlineInterface;
struct BoardConfig;
struct ExternalDcValue;

class EngineModul : public m7100::IDataBufferById {
 public:
  ~EngineModul() override = default;

  // Opens the board's signal source; false with code 9 and "Signal source error".
  virtual bool OpenBoard(BoardConfig* board, std::uint32_t& code, std::vector<CString>& errors) = 0;
  // Takes the processor when the board can run at the rate it needs; false (processor untouched) with code 7
  // and "Improper frequency ranges" otherwise.
  virtual bool AddProcessor(std::unique_ptr<DataProcessor>& processor, std::uint32_t& code,
                            std::vector<CString>& errors) = 0;
  virtual bool EndInitialisation(OnlineInterface* onlineInterface, std::vector<CString>& errors,
                                 MeasEngine* engine) = 0;
  virtual void ClearProcessors() = 0;

  virtual void EnableSpeedCheck(bool on) = 0;
  virtual void SetAutoRestart(bool on) = 0;
  virtual void SetStartTime(const FILETIME& time, LONG bias) = 0;
  // Starts the board loop; false when no loop thread runs.
  virtual bool Start() = 0;
  // Joins the board loop started last (nothing without one).
  virtual void WaitLoop() = 0;
  virtual void Stop(int reason, bool graceful) = 0;
  // Stops the loop, frees the processors' per-run buffers and the streams.
  virtual void StopAll() = 0;
  // Cooperative: a paused loop waits at the next block boundary, holding no lock.
  virtual void Pause() = 0;
  virtual void Resume() = 0;
  // The manual trigger: the next block completes a result that waits for it.
  virtual void RequestRestart() = 0;
  // The text export files of the processors that have one, created in folder; false at the first failure.
  virtual bool ExportTxt(const CString& folder) = 0;

  virtual void LockData() = 0;
  virtual void UnlockData() = 0;

  virtual BoardConfig* GetBoard() const = 0;
  virtual int GetTriggerMode() const = 0;
  virtual bool AreAllDone() const = 0;
  virtual bool HasCells() const = 0;
  virtual bool IsSourceAtEnd() const = 0;
  virtual bool IsHardware() const = 0;
  virtual m7100::DataBuffer* FindBuffer(std::uint32_t id) const = 0;

  // The board device's consumers: one DC channel's values, one AC channel's blocks, the module's speed.
  virtual void AddChannelSink(std::shared_ptr<FrameSink> sink) = 0;
  virtual void AddBlockSink(std::shared_ptr<FrameSink> sink) = 0;
  virtual void AddDcSink(std::shared_ptr<FrameSink> sink) = 0;
  virtual void SetDcChannelTarget(int channel, ExternalDcValue* value) = 0;

  m7100::DataBuffer* GetDataBufferById(std::uint32_t id) override { return FindBuffer(id); }
};
