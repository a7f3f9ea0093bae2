#pragma once
// Whether the user hears of a failure met while the user-interface thread handles a key or
// a tap. The window layer marks each handling of input (InputHandling, nested handlings
// counting as the outermost one), the program's log hands over each line it writes
// (NoteLogLine) and boxes say that they were shown (NoteUserTold). With a sink installed, a
// handling that logged lines on its own thread and showed nothing hands those lines to the
// sink when it ends; without one nothing is collected and each call costs one atomic load.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pm {

using UntoldLinesSink = std::function<void(const std::vector<std::wstring>& lines)>;
// Installs the sink (an empty one stops the watch); returns the previous one.
UntoldLinesSink SetUntoldLinesSink(UntoldLinesSink sink);
// Whether a sink is installed (so that the log formats a line for it only then).
bool WatchingInput();

// A line the program's log writes on the calling thread.
void NoteLogLine(std::wstring_view line);
// A box (or another word to the user) stands on the screen now, shown by the calling thread.
void NoteUserTold();

// Marks the calling thread's handling of one key, character or tap for its lifetime.
class InputHandling {
 public:
  InputHandling();
  ~InputHandling();
  InputHandling(const InputHandling&) = delete;
  InputHandling& operator=(const InputHandling&) = delete;
};

}  // namespace pm
