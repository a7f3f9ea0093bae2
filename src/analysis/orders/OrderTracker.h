#pragma once
// Order analysis of one channel in the angle domain of its shaft. The sample stream is
// cut into revolutions (at tacho pulses, or by the shaft angle of a known speed); a set
// of R revolutions, with one more on each side for the speeds at its edges, is resampled
// to S samples per revolution, allowing for a speed that changes evenly across each
// revolution. The set then gives its order spectrum (R lines per order) and the complex
// value of single orders.

#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/fft/TimeWindow.h"
#include "analysis/orders/ShaftAngle.h"
#include "datamodel/measdef/WindowSetting.h"
#include "platform/dsp/ipps.h"

class RealFft;

class OrderTracker {
 public:
  static constexpr int kCollecting = 0;
  static constexpr int kEvaluated = 1;
  static constexpr int kSpeedTooHigh = 2;
  static constexpr int kSpeedTooLow = 3;

  OrderTracker();
  ~OrderTracker();
  OrderTracker(const OrderTracker&) = delete;
  OrderTracker& operator=(const OrderTracker&) = delete;

  // A fixed speed above 0 cuts revolutions by the shaft angle at that speed. A rate, a
  // maximum frequency or a revolution count that is not above 0 leaves the tracker inert:
  // every block then reports speed too low.
  void Init(double sampleRate, double maxFrequency, std::uint32_t revolutions, double scale, double fixedSpeed,
            double leastSpeed, bool withSpectrum, const m7100::WindowSetting* window);
  // n consecutive samples; the pulse and start flags belong to the first of them. A
  // revolution starts at a pulse while one is being collected, or at the start flag
  // while none is (or, in angle mode, when the shaft angle completes a turn; the angle
  // advances one sample's step per call). Returns one of the four states above.
  int AddBlock(const double* samples, std::uint32_t n, bool pulse, bool start);
  // Follows an external speed in Hz (angle mode from its first change); null stops.
  void SetSpeedInput(const double* speed) { speedInput_ = speed; }
  bool UsesExternalSpeed() const { return angleMode_; }

  double GetMeanSpeed() const { return meanSpeed_; }
  // Line k of the last set (order k / R) as its RMS value with its phase; both parts are
  // the no-value marker past the last line or before the first set.
  Ipp64fc GetOrder(int line) const;

  void Restart();
  void FreeBuffers();

  // Read after a set was evaluated.
  const std::vector<double>& GetResampled() const { return resampled_; }
  const std::vector<double>& GetSpectrum() const { return spectrum_; }
  std::uint32_t GetLines() const { return lines_; }
  std::uint32_t GetLastLine() const { return lastLine_; }
  std::uint32_t GetResampledLength() const { return resampledLength_; }
  std::uint32_t GetSamplesPerRevolution() const { return samplesPerRevolution_; }
  std::uint32_t GetLongestRevolution() const { return longestRevolution_; }
  std::uint32_t GetShortestRevolution() const { return shortestRevolution_; }

 private:
  struct Slot {
    std::vector<double> samples;
    double frequency = 0.0;
  };

  bool IsInert() const { return slots_.empty(); }
  int CloseRevolution();
  int Evaluate();
  bool ChooseLength(std::uint32_t needed);
  void Resample();
  void ResampleRevolution(std::uint32_t j, double* out) const;

  double sampleRate_ = 0.0;
  double maxFrequency_ = 0.0;
  std::uint32_t revolutions_ = 0;
  double lastExternalSpeed_ = 0.0;
  bool withSpectrum_ = false;
  const double* speedInput_ = nullptr;
  ShaftAngle shaftAngle_;
  bool angleMode_ = false;
  std::uint32_t samplesSincePulse_ = 0;
  std::uint32_t shortBudget_ = 0;
  std::uint32_t halfSecond_ = 0;
  std::uint32_t longestRevolution_ = 0;
  std::uint32_t shortestRevolution_ = 0;
  int currentSlot_ = -1;
  bool restartPending_ = false;
  std::vector<Slot> slots_;
  std::uint32_t lines_ = 0;
  std::uint32_t lastLine_ = 0;
  std::uint32_t resampledLength_ = 0;
  std::uint32_t samplesPerRevolution_ = 0;
  std::unique_ptr<RealFft> transform_;
  std::uint32_t lineCountInUse_ = 0;
  double scale_ = 1.0;
  std::vector<double> resampled_;
  std::vector<double> spectrum_;
  m7100::WindowSetting windowSetting_;
  TimeWindow window_;
  double meanSpeed_ = 0.0;
};
