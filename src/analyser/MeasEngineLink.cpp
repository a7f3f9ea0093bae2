// The batch measurement's view of the program's measurement engine: the instrument's
// boards, each with the module of its own board device.

#include <memory>

#include "analyser/BatchMeasEngine.h"
#include "boards/Instrument.h"
#include "core/log/Logger.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "engine/MeasEngine.h"
#include "settings/InstrumentGlobals.h"

namespace {

// Adapts the engine to the small interface BatchEngine uses: it narrows results to one code or a
// bool and logs what the interface cannot carry.
class MeasEngineLink : public BatchMeasEngine {
 public:
  // The context holds plain pointers to program-wide objects, which must outlive the engine.
  MeasEngineLink() : engine_(ProcessorSetupContext{&GetInstrument(), &GetInstrumentGlobals(), &g_MeasDefLimits}) {}

  bool Open(const CString& projectName) override {
    auto conditions = std::make_shared<InitConditions>();
    conditions->text = projectName;
    return engine_.Open(conditions);
  }
  int AddBuffer(m7100::DataBuffer* buffer, std::vector<CString>& texts) override {
    std::uint32_t code = 0;
    std::vector<CString> errors;
    std::vector<CString> warnings;
    const bool added = engine_.AddBuffer(buffer, &engine_, code, errors, warnings);
    // Only one list is passed on, so warnings collected for a refused buffer are dropped.
    texts = added ? warnings : errors;
    // The caller reads 0 as accepted, so a refusal must come with a nonzero code.
    return added ? 0 : static_cast<int>(code);
  }
  bool HasWork() override { return engine_.HasWork(); }
  bool EndInitialisation() override {
    std::vector<CString> errors;
    const bool ended = engine_.EndInitialisation(errors, 0);
    // The interface returns only a bool, so the error texts are logged here or lost.
    for (const CString& error : errors) MainLog.WriteLog(0, L"%s", error);
    return ended;
  }
  bool Start() override { return engine_.Start(); }
  // Running means the engine's thread is alive, so the wait in MeasLoop ends only when that thread
  // has finished.
  bool IsRunning() override { return engine_.IsThreadAlive(); }
  bool IsAnySourceAtEnd() override { return engine_.IsAnySourceAtEnd(); }
  void Close() override { engine_.Close(); }

 private:
  MeasEngine engine_;
};

}  // namespace

std::unique_ptr<BatchMeasEngine> MakeBatchMeasEngine() { return std::make_unique<MeasEngineLink>(); }
