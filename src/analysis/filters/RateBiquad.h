#pragma once
// A 0.1 Hz DC-removing high-pass, y[n] = x[n] - x[n-1] + p y[n-1], with its pole tabled for the board rates.

#include "analysis/fft/IppIirState.h"

class RateBiquad {
 public:
  void InitForRate(int sampleRate);
  // Filters samples[0 .. length) in place at every FilterBuffer.
  void InitForChannel(double* samples, int length, int sampleRate);
  void FilterRange(double* begin, double* end);
  void FilterBuffer();
  // FilterBuffer of every filter given, several channels side by side where their blocks are equally long:
  // the same values as one after the other.
  static void FilterBuffers(RateBiquad* const* filters, int count);
  // The pole for a sample rate: 32768, 65536 and 196608 Hz and the rates up to them.
  static double PoleForRate(int sampleRate);

 private:
  double* samples_ = nullptr;
  int length_ = 0;
  IppIirState state_;
};
