/*
 * Switches a board entry between signal sources and gives out its sensors. A setter changes only
 * the kind, the reader pointer and, for demo and generator, the name, so an earlier sourceName
 * stays otherwise.
 */
#include "boards/BoardConfig.h"

namespace {

// A negative index also becomes 0, so setup's arrays are never read out of range.
int ChannelOf(int i) { return (i < 0 || i > 3) ? 0 : i; }

}  // namespace

const AcSensor* BoardConfig::GetAcSensor(int i) const {
  return sourceKind == kRecord ? nullptr : &setup.ac[ChannelOf(i)];
}

const DcSensor* BoardConfig::GetDcSensor(int i) const {
  return sourceKind == kRecord ? nullptr : &setup.dc[ChannelOf(i)];
}

const TachoSensor* BoardConfig::GetTachoSensor() const { return sourceKind == kRecord ? nullptr : &setup.tacho; }

void BoardConfig::SetHwSource() {
  wav = nullptr;
  sourceKind = kHardware;
}

void BoardConfig::SetDemoSource(const CString& name) {
  wav = nullptr;
  sourceKind = kDemo;
  sourceName = name;
}

void BoardConfig::SetGeneratorSource(const CString& name) {
  wav = nullptr;
  sourceKind = kGenerator;
  sourceName = name;
}

void BoardConfig::SetMathSource() {
  wav = nullptr;
  sourceKind = kMath;
}

void BoardConfig::SetWavSource(Wav24Reader* reader) {
  wav = reader;
  sourceKind = kWav;
}
