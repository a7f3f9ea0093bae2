#pragma once
// What a graph may ask the window that holds it. A parent that does not implement it (or
// no parent) answers with the defaults.

class GraphHost {
 public:
  virtual ~GraphHost() = default;
  // The page measures a run-up (continuous mode).
  virtual bool IsRunUpTask() const { return false; }
};
