/*
 * Holds the option's reader in one atomic pointer shared by the whole program.
 */
#include "analysis/fft/AnglesCounting.h"

#include <atomic>

namespace {

std::atomic<pm::AnglesCountingReader> g_reader{nullptr};

}  // namespace

namespace pm {

void SetAnglesCountingReader(AnglesCountingReader reader) { g_reader.store(reader); }

bool AnglesCountingOn() {
  // Loaded once, so that the null test and the call use the same pointer.
  const AnglesCountingReader reader = g_reader.load();
  return reader != nullptr && reader();
}

}  // namespace pm
