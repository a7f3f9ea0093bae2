#pragma once
// One entry of the instrument's board table: which signal source feeds the board, its
// sensors and settings, and the status of the board while it measures.

#include <cstdint>

#include "boards/BoardStatus.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/CString.h"

class Wav24Reader;

class BoardConfig {
 public:
  // Signal-source kinds; any value outside 1 to 6 is a hardware board.
  enum : std::int32_t {
    kHardware = 0,
    kRecord = 1,
    kDemo = 2,
    kGenerator = 3,
    kWav = 4,
    kSoundCard = 5,
    kMath = 6,
  };

  BoardConfig() = default;
  BoardConfig(const BoardConfig&) = delete;
  BoardConfig& operator=(const BoardConfig&) = delete;

  // The sensors as measured now: a record entry has no open record here (null); else the
  // setup's, channel 0 for an index above 3.
  const AcSensor* GetAcSensor(int i) const;
  const DcSensor* GetDcSensor(int i) const;
  const TachoSensor* GetTachoSensor() const;

  // Each switch forgets the WAV reader first.
  void SetHwSource();
  void SetDemoSource(const CString& name);
  void SetGeneratorSource(const CString& name);
  void SetMathSource();
  void SetWavSource(Wav24Reader* reader);
  Wav24Reader* GetWavReader() const { return wav; }

  std::int32_t sourceKind = kHardware;
  std::int32_t acChannels = 4;
  std::int32_t dcChannels = 4;
  std::int32_t boardNumber = 0;
  std::int32_t muxPosition = 0;
  std::int32_t tableIndex = 0;
  std::int32_t sourceParam = -1;
  CString sourceName;
  MeasPlaceSetup setup;
  BoardStatus status;
  Wav24Reader* wav = nullptr;  // not owned
};
