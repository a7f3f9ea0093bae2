/*
 * Keeps one program-wide maker function and turns a missing maker or an exception from it into a
 * null strip, so callers must expect null.
 */
#include "graphs/window/RecordPreviewStrip.h"

#include <exception>

#include "core/log/Logger.h"

namespace {
// Built on first use, so a maker can be installed even during static initialisation.
RecordPreviewMaker& Maker() {
  static RecordPreviewMaker maker;
  return maker;
}
}  // namespace

void SetRecordPreviewMaker(RecordPreviewMaker maker) { Maker() = std::move(maker); }

std::unique_ptr<RecordPreviewStrip> MakeRecordPreview() {
  if (!Maker()) return nullptr;
  try {
    return Maker()();
  } catch (const std::exception& e) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Record preview not made: %hs", e.what());
  } catch (...) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"Record preview not made");
  }
  return nullptr;
}
