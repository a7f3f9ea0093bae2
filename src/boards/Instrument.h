#pragma once
// The one global description of the measuring hardware: the edition's brand, which
// picks the brand folders of the skin and of the language files, the board counts, and
// what the settings file keeps per channel and per board (sensors, machine classes,
// bearings, measurement settings) with the recently used bearings and phase-shift
// frequencies.

#include <cstdint>
#include <vector>

#include "core/instrument/BearingEntry.h"
#include "datamodel/sensors/Sensors.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/CString.h"

// The machine class of one AC channel.
struct ChannelOptions {
  std::uint16_t recordSize = 0;
  std::uint8_t group = 0;       // machine group 0..4
  std::uint8_t foundation = 0;  // 0..1
};

class Instrument {
 public:
  static constexpr int kBrandCount = 5;
  static constexpr int kAcChannelsPerBoard = 4;
  static constexpr int kDcChannelsPerBoard = 4;
  static constexpr std::size_t kMaxRecentBearings = 10;
  static constexpr std::size_t kMaxPhaseShiftFrequencies = 5;

  Instrument() { SetBoardCounts(1, 1); }

  // Boards, and board records (a board may stand for several); the channel tables grow
  // or shrink with them, new entries holding the built-in values.
  void SetBoardCounts(int boards, int boardRecords);
  int GetBoardCount() const { return boards_; }
  int GetBoardRecordCount() const { return boardRecords_; }
  // AC channels: board records x 4. DC channels and tacho inputs count board records
  // while DC and tacho inputs go through the multiplexer, else boards.
  int GetAcChannelCount() const { return boardRecords_ * kAcChannelsPerBoard; }
  int GetDcChannelCount() const { return MultiplexedBoards() * kDcChannelsPerBoard; }
  int GetTachoCount() const { return MultiplexedBoards(); }

  // Oldest first. An equal entry moves to the end; a full list drops its oldest.
  void AddRecentBearing(const BearingEntry& entry);
  void AddPhaseShiftFrequency(double frequency);

  std::vector<AcSensor> acSensors;
  std::vector<ChannelOptions> channelOptions;  // per AC channel
  std::vector<Bearing> bearings;               // per AC channel
  std::vector<DcSensor> dcSensors;
  std::vector<TachoSensor> tachoSensors;
  std::vector<MeasPlaceSetup> measSettings;    // per board
  std::vector<BearingEntry> recentBearings;
  std::vector<double> phaseShiftFrequencies;

  std::uint8_t GetBrand() const { return brand_; }
  // The brand table entry as narrow text ("None" for brand 0).
  const char* GetBrandName() const;
  // The brand table entry of the program's instrument as wide text, empty for brand 0.
  static CString GetBrandText();
  // Takes brand b when it differs from the current one and is at most 4, and logs it.
  void SetBrandIndex(int b);
  // The same for the brand whose table name equals the text exactly; no match is 0.
  void SetBrandByName(const char* name);

 private:
  int MultiplexedBoards() const;
  // Resizes the channel tables to the counts.
  void FitTables();

  std::uint8_t brand_ = 0;
  int boards_ = 1;
  int boardRecords_ = 1;
};

// The program-wide instance, built at its first use.
Instrument& GetInstrument();
