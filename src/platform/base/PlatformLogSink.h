#pragma once
// Where platform code reports what it cannot return to a caller. The core installs
// a sink that writes into the main log; until then lines go to standard error.

#include <functional>
#include <string>

namespace pm {

class PlatformLogSink {
 public:
  using Sink = std::function<void(const std::wstring&)>;
  // Installs the sink (an empty function restores standard error); returns the previous one.
  static Sink Set(Sink sink);
  static void Write(const std::wstring& line);
};

}  // namespace pm
