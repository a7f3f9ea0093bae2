/*
 * Keeps one process-wide function that runs the measurement setup dialog and forwards requests to
 * it.
 */
#include "modules/analyser/MeasSetupDialogSeam.h"

#include <utility>

#include "core/log/Logger.h"

namespace {

MeasSetupDialogRunner& Runner() {
  // A function-local static is built on first use, so a runner can be installed even during
  // another source file's static initialisation.
  static MeasSetupDialogRunner runner;
  return runner;
}

}  // namespace

MeasSetupDialogRunner SetMeasSetupDialogRunner(MeasSetupDialogRunner runner) {
  return std::exchange(Runner(), std::move(runner));
}

bool RunMeasSetupDialog(MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly, bool allChannelsAllowed,
                        bool octaveOnly, bool keepBoards, BYTE* allChannelsOut) {
  // Cleared first, so the caller reads 0 also when no dialog runs.
  if (allChannelsOut != nullptr) *allChannelsOut = 0;
  if (!Runner()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"no measurement setup dialog installed");
    return false;
  }
  return Runner()(setup, limits, viewOnly, allChannelsAllowed, octaveOnly, keepBoards, allChannelsOut);
}
