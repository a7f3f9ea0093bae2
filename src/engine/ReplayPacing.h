#pragma once
// Real-time pacing of a replayed record: the module starts it at each loop round, steps it once per data
// block and pauses and resumes it with the measurement. The records layer installs the pacer that waits out
// each block's period (or plays it); until then, and for sources that do not replay in real time, nothing is
// paced.

#include <functional>
#include <memory>

struct BoardConfig;

class ReplayPacing {
 public:
  virtual ~ReplayPacing() = default;
  virtual void Start(const BoardConfig& board, int blockLength, int sampleRate) {
    (void)board;
    (void)blockLength;
    (void)sampleRate;
  }
  virtual void Step() {}
  virtual void Pause() {}
  virtual void Resume() {}
  virtual void StopAudio() {}
};

using ReplayPacingFactory = std::function<std::unique_ptr<ReplayPacing>()>;
// The pacer every new module gets; an inactive one without a factory.
std::unique_ptr<ReplayPacing> MakeReplayPacing();
void SetReplayPacingFactory(ReplayPacingFactory factory);
