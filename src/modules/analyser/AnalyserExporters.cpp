#include "modules/analyser/AnalyserExporters.h"

#include "projects/Processor.h"

namespace {

// Installed once at start and by tests, read on the user-interface thread.
std::unique_ptr<AnalyserExporters>& Installed() {
  static std::unique_ptr<AnalyserExporters> exporters;
  return exporters;
}

}  // namespace

bool AnalyserExporters::IsComplete() const {
  return canCsv && makeCsv && canUff && makeUff && canWav && absPeak && makeWav;
}

void SetAnalyserExporters(const AnalyserExporters& exporters) {
  Installed() = exporters.IsComplete() ? std::make_unique<AnalyserExporters>(exporters) : nullptr;
}

const AnalyserExporters* GetAnalyserExporters() { return Installed().get(); }
