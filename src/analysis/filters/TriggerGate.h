#pragma once
// A processor's wait for the trigger: opens on a mark of 1, at once or after the post-trigger delay that a
// negative pretrigger percentage gives.

#include <cstdint>

class TriggerGate {
 public:
  bool Init(bool startOpen, int percent, std::uint32_t length);
  bool Rearm();
  void OpenOnFlag(std::uint8_t flag);
  void Open() { open = true; }
  bool IsOpen() const { return open; }
  // Once per sample: a delay d opens the gate on the (d + 1)-th sample after the trigger sample.
  bool Process(std::uint8_t mark);

  bool open = false;
  bool startOpen = false;
  bool hasDelay = false;
  bool counting = false;
  std::int32_t count = 0;
  std::uint32_t delay = 0;
};
