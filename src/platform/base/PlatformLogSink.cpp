/*
 * Passes each line to the installed sink, or to standard error as UTF-8 when there is none.
 */
#include "platform/base/PlatformLogSink.h"

#include <cstdio>
#include <mutex>

#include "platform/base/TextCodec.h"

namespace pm {
namespace {
std::mutex g_lock;
PlatformLogSink::Sink& CurrentSink() {
  // Built on first use, so code running during static initialisation can already log.
  static PlatformLogSink::Sink sink;
  return sink;
}
}  // namespace

PlatformLogSink::Sink PlatformLogSink::Set(Sink sink) {
  std::lock_guard<std::mutex> g(g_lock);
  Sink old = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return old;
}

void PlatformLogSink::Write(const std::wstring& line) {
  Sink sink;
  {
    std::lock_guard<std::mutex> g(g_lock);
    // Calling a copy after unlocking lets a sink itself call Write or Set without deadlock.
    sink = CurrentSink();
  }
  if (sink) {
    sink(line);
    return;
  }
  const std::string text = WideToUtf8(line);
  std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace pm
