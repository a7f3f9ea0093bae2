#pragma once
// Makes a replay run in real time (or at its speed factor): when active, every block is held back until its
// duration has passed since the previous one ended its wait (late blocks are not caught up), or the chosen
// AC channel is played on the sound output, whose fill then sets the pace. The channel is the record player's current preview
// item when it is an AC item (channel 0 without a player). A failed audio start silences the pacer until
// the next Start; pacing then goes on by sleeping.
//
// Threads: Step runs on the engine's loop and holds the lock while it waits, so Pause and StopAudio from
// other threads wait for the current block's pacing. The audio output is made, fed and dropped under the
// lock.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/ReplayPacing.h"
#include "platform/base/WinTypes.h"

class AudioOutput;
class RecordPlayer;

// Two tick counts; logs "<name> = <span>ms".
struct TickSpan {
  DWORD start = 0;
  DWORD end = 0;
  double Milliseconds() const { return static_cast<double>(static_cast<DWORD>(end - start)); }
  void Log(const wchar_t* name) const;
};

class ReplayPacer : public ReplayPacing {
 public:
  ReplayPacer();
  ~ReplayPacer() override;
  ReplayPacer(const ReplayPacer&) = delete;
  ReplayPacer& operator=(const ReplayPacer&) = delete;

  void Start(BoardConfig& board, const BoardBlockRecord* block, int blockLength, int sampleRate,
             bool active) override;
  void Step() override;
  void Pause() override;
  void Resume() override;
  void StopAudio() override;
  // The waiting half of Step alone: no lock, no audio output opened.
  void Wait();
  // The replay's speed factor (1 real time, 10 ten times as fast); taken at the next Start.
  // Anything but a finite factor above 0 is real time.
  void SetSpeed(double factor);

  bool IsActive() const { return active_; }
  DWORD GetPeriod() const { return period_; }
  bool HasAudio() const;
  int GetAudioChannel() const;
  // The output now playing (null when none); for checks of what it plays.
  const AudioOutput* GetAudioOutput() const { return audio_.get(); }

 private:
  void WaitForBlock();
  void ChooseOutput();
  void OpenOutput(int channel);
  void DropOutput();

  std::atomic<bool> active_{false};
  bool paused_ = true;
  BoardConfig* board_ = nullptr;
  RecordPlayer* player_ = nullptr;
  const BoardBlockRecord* block_ = nullptr;
  int blockLength_ = 0;
  int audioRate_ = 0;
  std::unique_ptr<AudioOutput> audio_;
  int audioChannel_ = -1;
  bool audioFailed_ = false;
  DWORD lastTick_ = 0;
  DWORD period_ = 0;
  // A block's period in 100 ns and what whole milliseconds left of it, so that a period of
  // 12.5 ms waits 12 and 13 in turn instead of always 12.
  std::int64_t periodUnits_ = 0;
  std::int64_t carryUnits_ = 0;
  double speed_ = 1.0;
  mutable std::recursive_mutex lock_;
};
