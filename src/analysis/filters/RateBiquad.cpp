/*
 * Runs a first-order recursion in place over sample blocks, either one range at a time or grouped
 * into lanes for several channels. Initialisation only stores the caller's sample pointer, so that
 * buffer must outlive the filtering.
 */
#include "analysis/filters/RateBiquad.h"

double RateBiquad::PoleForRate(int sampleRate) {
  if (sampleRate <= 32768) return 0.9999808254239848;
  if (sampleRate <= 65536) return 0.9999904126660344;
  return 0.9999968042117985;
}

void RateBiquad::InitForRate(int sampleRate) {
  // Ordered b0, b1, b2, a0, a1, a2; the recursion subtracts a1, hence the negated pole.
  const double taps[6] = {1.0, -1.0, 0.0, 1.0, -PoleForRate(sampleRate), 0.0};
  state_.InitBiquad(taps, 1);
}

void RateBiquad::InitForChannel(double* samples, int length, int sampleRate) {
  samples_ = samples;
  length_ = length;
  InitForRate(sampleRate);
}

void RateBiquad::FilterRange(double* begin, double* end) {
  if (!begin || end <= begin) return;
  state_.FilterInPlace(begin, static_cast<int>(end - begin));
}

void RateBiquad::FilterBuffer() {
  if (samples_) FilterRange(samples_, samples_ + length_);
}

void RateBiquad::FilterBuffers(RateBiquad* const* filters, int count) {
  double* blocks[pm::kIirLanes];
  IppsIIRState_64f* states[pm::kIirLanes];
  int lanes = 0;
  int length = 0;
  const auto flush = [&] {
    if (lanes > 0) pm::IIRLanes_64f_I(blocks, states, lanes, length);
    lanes = 0;
  };
  for (int i = 0; i < count; ++i) {
    RateBiquad& f = *filters[i];
    if (!f.samples_ || f.length_ <= 0 || !f.state_.State()) continue;
    // A lane call takes one length for all its blocks, so a different length closes the group
    // first.
    if (lanes == pm::kIirLanes || (lanes > 0 && f.length_ != length)) flush();
    blocks[lanes] = f.samples_;
    states[lanes] = f.state_.State();
    length = f.length_;
    ++lanes;
  }
  // The last group is still pending when the loop ends.
  flush();
}
