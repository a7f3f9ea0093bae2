#pragma once
// The FFT window of a measurement definition: kind, and for the transient and
// exponential kinds where the window starts and how long it lasts. Stored as a 20-byte
// chunk: length, kind, reserved word, shift, length.

#include <cstdint>

namespace m7100 {

class Stream;

struct WindowSetting {
  static constexpr std::uint32_t kHanning = 0;
  static constexpr std::uint32_t kRectangular = 1;
  static constexpr std::uint32_t kTransient = 2;
  static constexpr std::uint32_t kExponential = 3;
  static constexpr std::uint32_t kFlatTop = 4;

  std::uint32_t size = 20;  // the record's fixed size word; the chunk's length takes its place
  std::uint32_t kind = kHanning;
  std::uint32_t reserved = 0;  // stored and read, never compared
  float shift = 0.0f;          // ms
  float length = 100.0f;       // ms

  // Kind, shift and length equal (plain float comparison).
  bool operator==(const WindowSetting& other) const;

  // The shift or length field for the transient and exponential kinds, null for the
  // others (which have neither).
  float* GetEditableShift();
  float* GetEditableLength();

  // Noise-bandwidth factor: 1.5 for hanning, 3.7693699432470793 for flat top, else 1.
  double GetBandwidthFactor() const;
  static double GetBandwidthFactor(std::uint32_t kind);

  static constexpr std::uint32_t GetSize() { return 20; }
  // False at the first failing write, with the stream's code.
  bool WriteChunk(Stream& stream) const;
  // Starts from the defaults; a shorter chunk leaves the missing fields at them. False
  // with the stream's code (20 when the data end inside the chunk).
  bool ReadChunk(Stream& stream);
};

// Per-sample factor of an exponential window that falls to 5 % after n samples;
// n <= 0 counts as 1.
double ExponentialWindowFactor(int n);

}  // namespace m7100
