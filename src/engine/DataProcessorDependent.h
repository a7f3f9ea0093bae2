#pragma once
// The base of the evaluations: processors whose value is computed from the results of other measurements of
// the same run and board (their sources), not from board samples. An evaluation runs once per new result of
// all its sources: a stamp per source (newest data time and averages done) holds back a source that has not
// changed since the last evaluation. Its done, stopped and ignored flags follow the processors that fill the
// sources.

#include <cstdint>
#include <vector>

#include "engine/DataProcessor.h"

namespace m7100 {
class DataBuffer;
class DataBufferStatic;
class IDataBufferById;
}  // namespace m7100

class DataProcessorDependent : public DataProcessor {
 public:
  struct Stamp {
    std::uint64_t time = 0;
    std::uint32_t averages = 0;
  };

  bool UsesSpeedOf(const DataProcessor& other) const override;
  bool HasOwnInput() const override { return false; }
  void ProcessBlock() override {}
  void SetBlockContext(const ModulBlockStatus& status) override { (void)status; }
  void Abort(bool sourceFinished) override { (void)sourceFinished; }
  void FreeBuffers() override {}
  void Restart() override {}
  // The evaluation step, once per block cycle.
  void UpdateProgress() override;
  bool IsTriggered() const override;
  // The processors of the module whose output buffers are the sources; sources without one are skipped.
  void InitSpeedContext() override;
  bool Prepare(int argument) override;
  // Keeps the module and takes the sources' flags at once.
  void AttachToModul(ProcessorModul* modul) { SetModul(modul); }
  void OnModulAttached(ProcessorModul* modul) override;
  virtual void Evaluate() = 0;

  // The buffer of the id when it lies on this processor's board, appended to the sources; null otherwise.
  m7100::DataBuffer* AddSource(std::uint32_t sourceId, m7100::IDataBufferById* buffers);
  // Done when every source processor is, stopped when any is, ignored when every one is (done and ignored
  // without source processors); the new ignored flag.
  bool UpdateStatus();
  DataProcessor* GetFirstSourceProcessor() const;
  // The first processor with an input of its own down the chain of first sources; null when none.
  DataProcessor* FindRootProcessor() const;

  const std::vector<m7100::DataBuffer*>& GetSources() const { return sources_; }
  const std::vector<DataProcessor*>& GetSourceProcessors() const { return sourceProcessors_; }
  const std::vector<Stamp>& GetStamps() const { return stamps_; }

 protected:
  // The source's current header as the result header (time, counts, speed and its status above the channel
  // bits), with its averages done.
  void TakeSourceHeader(const m7100::DataBuffer& source);
  // The result header holds averages and no status beyond the overload and ICP-fault bits.
  bool IsResultMeasured() const;
  // Under the output's lock: the value, the new data with the completion flag, the overall of the on-line
  // cell when the output's averaging is complete.
  void PublishValue(m7100::DataBufferStatic& output, double value, bool complete);
  // The value of the first on-line entry: (value, 0.0).
  static void SetOnlineValue(m7100::DataBuffer* output, double value);

  std::vector<m7100::DataBuffer*> sources_;
  std::vector<DataProcessor*> sourceProcessors_;
  std::vector<Stamp> stamps_;
};
