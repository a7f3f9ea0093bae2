#pragma once
// Real-time pacing of a replayed record: the board's engine starts it at each loop round, steps it once per
// data block and pauses and resumes it with the measurement. The program installs the pacer of this layer
// (ReplayPacer), which waits out each block's period or plays it; a batch run and sources that do not replay
// in real time keep the inactive pacing below, and nothing is paced.

#include <functional>
#include <memory>

struct BoardBlockRecord;
struct BoardConfig;

class ReplayPacing {
 public:
  virtual ~ReplayPacing() = default;
  // block: the record whose channel arrays are played (valid until the next Start); active: the replay
  // runs in real time (IsRealTimeReplay).
  virtual void Start(BoardConfig& board, const BoardBlockRecord* block, int blockLength, int sampleRate,
                     bool active) {
    (void)board;
    (void)block;
    (void)blockLength;
    (void)sampleRate;
    (void)active;
  }
  virtual void Step() {}
  virtual void Pause() {}
  virtual void Resume() {}
  virtual void StopAudio() {}
};

struct InstrumentGlobals;

// Whether a source replays in real time: it is simulated and the option "rec play speed" is 1.
bool IsRealTimeReplay(bool sourceSimulated, const InstrumentGlobals& globals);

using ReplayPacingFactory = std::function<std::unique_ptr<ReplayPacing>()>;
// The pacer every new module gets; an inactive one without a factory.
std::unique_ptr<ReplayPacing> MakeReplayPacing();
void SetReplayPacingFactory(ReplayPacingFactory factory);
