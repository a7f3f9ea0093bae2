#pragma once
// A pretrigger ring over two sample streams and their mark stream. While closed it keeps the last `length`
// samples; a non-zero mark opens it: with a ring at once, handing out the kept samples (oldest first) before
// the current one; without a ring (length <= 0) after a delay of -length samples. Once open every Push makes
// the current samples ready.

#include <cstdint>
#include <vector>

class TriggerRing {
 public:
  void Init(const double* first, const double* second, const std::uint8_t* marks, int length);
  // Takes the samples at index of the three sources.
  void Push(int index);
  // The next samples handed out, ring content first; false when none is ready.
  bool Get(double& first, double& second, std::uint8_t& mark);
  void Rearm();
  bool IsOpen() const { return open_; }

 private:
  void Keep(double a, double b, std::uint8_t m);

  const double* first_ = nullptr;
  const double* second_ = nullptr;
  const std::uint8_t* marks_ = nullptr;
  int length_ = 0;
  int delay_ = 0;
  std::vector<double> ringFirst_;
  std::vector<double> ringSecond_;
  std::vector<std::uint8_t> ringMarks_;
  int writePosition_ = 0;
  int filled_ = 0;
  int readPosition_ = 0;
  int replay_ = 0;
  bool open_ = false;
  bool counting_ = false;
  int count_ = 0;
  bool currentReady_ = false;
  double currentFirst_ = 0.0;
  double currentSecond_ = 0.0;
  std::uint8_t currentMark_ = 0;
};
