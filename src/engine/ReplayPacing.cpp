/*
 * Hands out replay pacers from one program-wide factory, falling back to the pacing that does
 * nothing when none is set or it returns null.
 */
#include "engine/ReplayPacing.h"

#include "settings/InstrumentGlobals.h"

namespace {

ReplayPacingFactory& Factory() {
  // Built on first use, so a factory can be installed even during static initialisation.
  static ReplayPacingFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<ReplayPacing> MakeReplayPacing() {
  if (Factory()) {
    if (auto pacer = Factory()()) {
      return pacer;
    }
  }
  return std::make_unique<ReplayPacing>();
}

void SetReplayPacingFactory(ReplayPacingFactory factory) { Factory() = std::move(factory); }

bool IsRealTimeReplay(bool sourceSimulated, const InstrumentGlobals& globals) {
  return sourceSimulated && globals.recPlaySpeed == 1;
}
