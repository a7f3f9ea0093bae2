#pragma once
// The stethoscope and ultrasound engine: a board device of its own that keeps the block peaks of the
// board's AC channels (current value and peak hold) and plays the chosen channels on the sound output. In
// ultrasound mode the board runs at 196 608 Hz with only the first chosen channel; its 30..50 kHz band is
// measured and mixed down by 35 kHz into the audible range (StethoscopeChannel). A simulated source
// without sound is paced in real time when "rec play speed" is 1.
//
// Threads: the sound output, the pacer and the ultrasound chain are made, fed and released only on the
// loop thread. Init, Close, Stop and the setters from the page's thread change the state under the lock;
// the loop takes it over at its next block. Close after the loop has ended releases at once.
//
// Without any sound device a replay is paced at the playback speed, as the sound would pace it.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "boards/KT9Device.h"
#include "engine/single/LoopEndWaiter.h"
#include "engine/single/UltrasoundValues.h"
#include "datamodel/records/ValueReadings.h"
#include "platform/base/CString.h"

class AudioOutput;
class ReplayPacer;
class StethoscopeChannel;

class MeasEngineStethoscope : public KT9Device {
 public:
  // mode 0: stethoscope; any other: ultrasound.
  explicit MeasEngineStethoscope(int mode);
  ~MeasEngineStethoscope() override;

  // The global channel numbers to play (the first board); false with "device init error" or the
  // signal-source error text in the errors.
  bool Init(const std::vector<BYTE>& channels, std::vector<CString>& errors);
  // Starts the loop and its waiting thread; whether the waiting thread runs.
  bool Start();
  void Stop();
  bool IsStopRequested() const { return stopped_; }
  void SetChannels(const std::vector<BYTE>& channels);
  // The playback speed factor; a new one rebuilds the sound at the next block.
  void SetAudioSettings(double speedFactor);
  // -1 for a simulated source or without sound, else the output's state (-1 playing, 0..100 pre-buffering).
  int GetAudioState() const;
  // The current values and peak holds of the first count channels of the board.
  void GetChannelValues(ValueWithText* current, ValueWithText* hold, int count);
  void GetUltrasoundValues(UltrasoundValues& out);
  // The kind of the last failure of the sound output while it played (AudioError::Kind; 0
  // none). A machine without any output device is no failure: the source is then paced.
  int GetAudioErrorKind() const { return audioErrorKind_; }
  // No sound device could be opened for this measurement: it runs, but nothing is heard.
  bool HasNoSoundOutput() const { return noSoundOutput_; }
  // Releases the sound output and the pacer (at the next block while the loop runs).
  void Close();
  void SetLoopEndNotify(std::function<void()> notify);

  bool IsUltrasound() const { return mode_ != 0; }
  // Loop thread only, or after the loop has ended: what plays.
  const AudioOutput* GetAudioOutput() const { return audio_.get(); }
  const ReplayPacer* GetPacer() const { return pacer_.get(); }

 protected:
  void OnSetup() override;
  void OnFinished() override;
  void OnMeasLoopEnd() override;

 private:
  static constexpr int kChannels = 4;

  void Release();
  void Rebuild();
  bool PlaySeries(int rate, int n, const double* first, double firstScale, const double* second,
                  double secondScale);
  void UpdateChannelValues();

  const int mode_;
  mutable std::recursive_mutex lock_;
  std::vector<BYTE> channels_;
  double speedFactor_ = 1.0;
  bool changed_ = false;
  bool closeRequested_ = false;
  std::atomic<bool> stopped_{false};
  std::atomic<bool> simulated_{true};
  std::atomic<int> audioState_{-1};
  std::atomic<int> audioErrorKind_{0};
  std::atomic<bool> noSoundOutput_{false};
  std::array<ValueWithText, kChannels> current_;
  std::array<ValueWithText, kChannels> hold_;
  UltrasoundValues ultrasound_;
  int ultrasoundChannel_ = 0;
  std::unique_ptr<AudioOutput> audio_;
  std::unique_ptr<ReplayPacer> pacer_;
  std::unique_ptr<StethoscopeChannel> chain_;
  std::function<void()> notify_;
  LoopEndWaiter waiter_;
};
