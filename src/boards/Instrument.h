#pragma once
// The one global description of the measuring hardware: the edition's brand, which
// picks the brand folders of the skin and of the language files, the board counts, and
// the board table: one BoardConfig per board and multiplexer position, with the board's
// sensors, trigger and speed settings, signal source and the run-time settings of a
// measurement. Also the recently used bearings and phase-shift frequencies.
//
// Channel numbering: global AC channel n lies on entry n / acPerBoard as its channel
// n mod acPerBoard, DC channel n on entry n / dcPerBoard, tacho input i on entry i.
// Entry j serves physical board j mod physicalBoards at multiplexer position
// j / physicalBoards. DC channels and tacho inputs exist on every entry while they go
// through the multiplexer ([MULTIPLEXER] "dc and tacho multiplexed"), else only on the
// first physicalBoards entries; AC channels always exist on every entry.
//
// No lock: the counts, the table and the source kinds change on the user-interface
// thread while nothing measures; measurement threads read them.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boards/DeviceInfo.h"
#include "boards/BoardStatus.h"
#include "core/instrument/BearingEntry.h"
#include "datamodel/sensors/Sensors.h"
#include "files/MeasPlaceSetup.h"
#include "platform/base/CString.h"

class MeasDef;
class RecordPlayer;
namespace m7100 {
class IDataBufferById;
}
class Wav24Reader;

// The machine class of one AC channel.
struct ChannelOptions {
  std::uint16_t recordSize = 0;
  std::uint8_t group = 0;       // machine group 0..4
  std::uint8_t foundation = 0;  // 0..1
};

// The signal source of a board table entry.
enum SourceKind : std::int32_t {
  kSourceHardware = 0,
  kSourceRecord = 1,
  kSourceDemo = 2,
  kSourceGenerator = 3,
  kSourceWav = 4,
  kSourceSoundCard = 5,
  kSourceMath = 6,
};

// The trigger and speed block of a setup is its MeasPlaceOptions; the run-time block `run`
// is its copy, which the module pages adjust before a measurement. The board table reads
// its words by what the trigger settings store in them:
// - the trigger flag is the analyser trigger mode (triggerMode, "TrigMode": single, retrig);
// - the speed mode is the trigger source (trigger, "trig"): the processors and the board
//   trigger on it (3 the amplitude, which the bump test sets with its level; 4 the tacho);
// - the auxiliary mode word is the pretrigger (preTrigger);
// - the fixed speed value and its channel within the entry are the amplitude trigger's
//   level and channel (thresholdLevel, thresholdChannel);
// - the configured trigger mode is the run-up trigger mode (runUpMode, "RunupMode");
// - the flag byte is negativeAveraging (set by the bump test for its background).
inline constexpr std::uint32_t kSpeedModeFixed = MeasPlaceOptions::kAmplitude;
inline constexpr std::uint32_t kSpeedModeTacho = MeasPlaceOptions::kTacho;

// One entry of the board table.
struct BoardConfig {
  static constexpr int kChannels = 4;

  std::int32_t sourceKind = kSourceHardware;  // values outside 1..6 count as hardware
  std::int32_t acChannels = 4;                 // in use on this entry
  std::int32_t dcChannels = 4;
  std::int32_t boardNumber = 0;  // table index mod physical boards
  std::int32_t muxPosition = 0;  // table index / physical boards
  std::int32_t tableIndex = 0;
  std::int32_t sourceParam = -1;  // the sound card's device id
  CString sourceName;             // demonstration file or generator name
  MeasPlaceSetup setup;           // sensors, bearings, trigger and speed settings
  ChannelOptions channelOptions[kChannels];
  std::int64_t linkValue = 0;
  // Run-time values of a measurement.
  double speedValue = 0.0;
  std::uint8_t speedValueFlag = 0;
  double measTime = 0.0;
  BoardStatus status;          // what the board does while it measures
  std::shared_ptr<RecordPlayer> record;  // the recording replayed by a kind-1 entry
  Wav24Reader* wav = nullptr;  // the WAV file replayed by a kind-4 entry; owned elsewhere
  std::int32_t trigMode = 0;
  MeasPlaceOptions run;  // copy of the setup's trigger and speed block
  // The AC sensors' ICP flags when SaveChannelUse ran.
  std::optional<std::array<std::uint8_t, kChannels>> channelUse;

  // The sensors as measured now: for a kind-1 entry the replayed recording's (null
  // without one), else from the setup; channel 0 for an index above 3.
  AcSensor* GetAcSensor(int i);
  DcSensor* GetDcSensor(int i);
  TachoSensor* GetTachoSensor();
  // The entry's own setup; null for an index outside 0..3.
  AcSensor* GetAcSensorConfig(int i);
  DcSensor* GetDcSensorConfig(int i);
  TachoSensor* GetTachoSensorConfig() { return &setup.tacho; }
  Bearing* GetChannelBearing(int i);
  ChannelOptions* GetChannelOptions(int i);
  // False for i >= 4; for a kind-1 entry the recording's channel flags (false without
  // one); else true.
  bool IsChannelUsed(int i) const;
  bool IsDcChannelUsed(int i) const;
  void GetAcSensorFlags(std::uint8_t out[kChannels]);
  // The tacho sensor exists and its pulses per rotation are not 1.
  bool HasTachoSensor();
  bool UsesTachoSpeed() { return run.trigger == kSpeedModeTacho && HasTachoSensor(); }

  void SaveChannelUse();
  // True without a copy or when an ICP flag of the setup differs from it.
  bool ChannelUseChanged() const;
  void ClearChannelUseCopy() { channelUse.reset(); }
  // Stores both counts; AC sensors from ac on lose their ICP flag.
  void LimitChannels(int ac, int dc);
  // Trigger mode 0, the run-time block from the setup.
  void ResetRunState();
  // The run-time trigger mode from the run-up trigger mode: manual 5, speed 4, time 3,
  // time or speed 7, asap all 1, else (asap) 2.
  void ApplyTrigMode();
  // Speed mode 3 (the amplitude trigger) becomes 0 in the setup.
  void ClearFixedSpeedMode();
  void ClearSensorLinks();

  bool IsRecord(const std::wstring& folder, const std::wstring& name) const;
  RecordPlayer* GetRecord() const { return record.get(); }

  // Each switch closes the recording and forgets the WAV file first, then sets the kind
  // (and its name, recording or file).
  void SetHwSource() { SetKind(kSourceHardware); }
  void SetDemoSource(const CString& name);
  void SetGeneratorSource(const CString& name);
  void SetMicSource() { SetKind(kSourceSoundCard); }
  void SetMathSource() { SetKind(kSourceMath); }
  void SetWavSource(Wav24Reader* reader);
  void SetRecSource(std::shared_ptr<RecordPlayer> player);

 private:
  void SetKind(std::int32_t kind);
};

// The rows of the multi-channel editing (states 0 unknown, 1 same, 2 differ, 3 changed),
// indexed by row number. The rows live in a fixed array; Resize limits how many of them
// count, and every access outside the counted rows is refused.
class MultiValueStates {
 public:
  enum State : std::uint8_t { kUnknown = 0, kSame = 1, kDiffer = 2, kChanged = 3 };
  static constexpr int kRows = 128;

  // n rows (at most kRows), all unknown.
  void Resize(int n);
  int GetCount() const { return count_; }
  State Get(int row) const { return InRange(row) ? states_[static_cast<std::size_t>(row)] : kUnknown; }
  void SetState(int row, State state);
  // Unequal makes the row differ whatever it held; equal makes it the same only while it
  // is still unknown.
  void Merge(int row, bool equal);
  bool IsChanged(int row) const { return Get(row) == kChanged; }
  // The edited entries hold different values in the row (a row out of range counts so).
  bool IsDifferent(int row) const { return !InRange(row) || Get(row) == kDiffer; }
  // The user changed the row: its value now holds for every entry.
  void SetChanged(int row) { SetState(row, kChanged); }
  // Every row takes the edited value (a whole listed sensor was taken).
  void SetAllChanged();
  bool AnyChanged() const;
  // No row is unknown (true without rows).
  bool AllKnown() const;
  // Some row is known.
  bool AnyKnown() const;

 private:
  bool InRange(int row) const { return row >= 0 && row < count_; }

  std::array<State, kRows> states_{};
  int count_ = kRows;
};

class Instrument {
 public:
  static constexpr int kBrandCount = 5;
  static constexpr std::size_t kMaxRecentBearings = 10;
  static constexpr std::size_t kMaxPhaseShiftFrequencies = 5;

  Instrument();

  // ---- Sizing and counts

  // Builds a fresh table of total entries for boards physical boards, unless both counts
  // are the ones it has. Counts of 0 are refused (logged; nothing changes).
  void InitCnt(int boards, int total);
  // The AC and DC channels per entry: 4, or with a one-entry table ac and dc in 1..3;
  // writes the global channel totals and limits every entry to ac and dc.
  void InitChannelsCnt(int ac, int dc);
  int GetBoardCount() const { return static_cast<int>(physicalBoards); }
  int GetBoardRecordCount() const { return static_cast<int>(totalBoards); }
  int GetAcChannelCount() const { return static_cast<int>(totalBoards * acPerBoard); }
  int GetDcChannelCount() const { return static_cast<int>(DcTachoBoards() * dcPerBoard); }
  int GetTachoCount() const { return static_cast<int>(DcTachoBoards()); }
  // Channels of the kind the definition measures: AC, DC, speed, 8 binary, else 0.
  int GetChannelCount(const MeasDef& def) const;

  // ---- Board access (global numbering; null when out of range unless noted)

  BoardConfig* GetBoard(int i);
  BoardConfig* GetBoardAt(int i) { return GetBoard(i); }
  // Entry 0 when i is out of range (null only while the table is empty).
  MeasPlaceSetup* GetMeasSettings(int i);
  MeasPlaceSetup* FindMeasSettings(int i);
  void SetMeasSettings(int i, const MeasPlaceSetup& setup);
  std::int32_t* GetBoardTrigMode(int i);
  MeasPlaceOptions* GetBoardRunBlock(int i);
  BoardStatus* GetBoardStatus(int i);
  std::uint32_t* GetBoardSpeedMode(int i);
  // The setup's trigger and speed block, entry 0 when out of range.
  MeasPlaceOptions* GetBoardMeasBlock(int i);
  std::int32_t GetSourceKind() const;

  // Record-aware, entry 0 for an out-of-range entry.
  AcSensor* GetAcSensor(int n);
  DcSensor* GetDcSensor(int n);
  TachoSensor* GetTachoSensor(int i);
  // The entry's own setup, entry 0 for an out-of-range entry.
  AcSensor* GetAcSensorConfig(int n);
  DcSensor* GetDcSensorConfig(int n);
  TachoSensor* GetTachoSensorConfig(int i);
  AcSensor* GetFirstAcSensor();
  DcSensor* GetFirstDcSensor();
  TachoSensor* GetFirstTachoSensor();
  Bearing* GetChannelBearing(int n);
  ChannelOptions* GetChannelOptions(int n);
  // Of the first AC channel the definition names; null without one.
  ChannelOptions* GetChannelOptionsByKey(const MeasDef& def);
  bool IsChannelUsed(int n) const;
  // The AC sensor of channel n measures in a unit compatible with the ampere.
  bool HasUserUnitSensor(int n);
  bool AnyAcSensorEnabled();
  bool UsesTachoSpeed();
  // The first entry of kind 0; false and totalBoards when there is none.
  bool FindHwBoard(std::uint32_t& index) const;
  bool HasRecSource() const;
  // The replayed recording of the first entry that has one; null when none has.
  RecordPlayer* GetOpenRecord() const;
  // False when a replayed recording of a kind-1 entry is not at its start, else true.
  bool AreRecordsAtStart() const;
  // True when a replayed recording's position was not moved since its last replay
  // began: that replay has not been run to its end.
  bool IsAnyRecordUnfinished() const;
  // An entry of kind 1 replays the recording of that folder and name.
  bool IsRecordOpen(const std::wstring& folder, const std::wstring& name) const;
  std::vector<int> GetBoardChannelList(int b) const;
  std::vector<int> GetSameBoardChannels(int n) const;

  // ---- Writing sensors and settings (a null value or a channel out of range changes nothing)

  void SetAcSensor(int n, const AcSensor* s);
  void SetDcSensor(int n, const DcSensor* s);
  void SetTachoSensor(int i, const TachoSensor* s);
  void SetAcSensorConfig(int n, const AcSensor* s);
  void SetDcSensorConfig(int n, const DcSensor* s);
  void SetTachoSensorConfig(int i, const TachoSensor* s);
  void SetChannelBearing(int n, const Bearing* b);
  void SetChannelOptions(int n, const ChannelOptions* p);
  void SetAcSensorAll(const AcSensor* s);

  // ---- Multi-channel editing

  void MarkDifferentAcSensors(MultiValueStates& states);
  void MarkDifferentDcSensors(MultiValueStates& states);
  void MarkDifferentTachoSensors(MultiValueStates& states);
  void MarkDifferentBearings(MultiValueStates& states);
  void MarkDifferentChannelOptions(MultiValueStates& states);
  void ApplyAcSensorToAll(const AcSensor& edited, const MultiValueStates& states);
  void ApplyDcSensorToAll(const DcSensor& edited, const MultiValueStates& states);
  void ApplyTachoSensorToAll(const TachoSensor& edited, const MultiValueStates& states);
  void ApplyBearingToAll(const Bearing& edited, MultiValueStates& states);
  void ApplyChannelOptionsToAll(const ChannelOptions& edited, MultiValueStates& states);

  // ---- Run-time modes of every entry

  void SetTrigMode(std::int32_t mode);
  // Run-time trigger mode 1 (one result after another) for a retrig setup, else 0 (one).
  void ApplyTrigEnabled();
  // Run-time trigger mode from the run-up trigger mode (BoardConfig::ApplyTrigMode).
  void ApplyTrigModes();
  void SetSpeedMode(std::uint32_t mode);
  void SetBoardsAuxMode(std::uint32_t mode);
  void SetBoardsFlag(std::uint8_t flag);
  // Only the entry of AC channel channel: speed mode 3, the value, channel mod 4.
  void SetFixedSpeed(double value, int channel);
  void SetBoardsMeasValue(std::uint32_t value);
  void SetBoardsMeasTime(double time);
  void SetBoardsMeasQuad(double value, std::uint8_t flag);
  void ResetBoardsHeader();
  // Trigger mode 0 and the run-time block from the setup; with more than one entry speed
  // mode 3 becomes 0 in the run-time block and in the setup.
  void ResetBoards();
  // Every entry's status back to its defaults.
  void ResetBoardStates();
  void ClearFixedSpeedModes();
  void ResetTriggerSettings();
  void ClearSensorLinks();
  void SaveChannelUse();
  void ClearChannelUseCopies();
  void SetBoardSourceParam(int i, std::int32_t value);

  // ---- Signal sources

  void SetHwSource();
  void SetDemoSource(const CString& file);
  void SetGeneratorSource(const CString& name);
  void SetMicSource();
  void SetMathSource();
  // Opens the file of that name in the "wav" folder of the data folder as the one WAV
  // reader, which entry 0 replays (the other entries keep their kinds). A name that is
  // not a plain name inside that folder (absolute, with ".." parts) is refused, logged;
  // on any failure every entry becomes a hardware source and the result is false.
  bool SetWavSource(const CString& name);
  Wav24Reader* GetWavReader() const { return wavReader_.get(); }
  // Every entry becomes a record source without a recording; the recording of that name
  // in the folder is opened in the replay mode and, when it holds a block, taken by
  // entry 0 of a one-entry table, else by the entry of the board index in its header.
  // False, every entry a hardware source, when no entry took it.
  bool SetRecSource(const std::wstring& folder, const std::wstring& name, std::int32_t mode);
  void SetRecordsPlayMode(std::int32_t mode);
  // The replayed recording's name when an entry has one; else the catalogue's "Live"
  // (section "SignalSource"), the demonstration
  // or generator name, the WAV file's name, "Sound Card",
  // "Math", else "???".
  CString GetSourceName() const;
  // The recording named on the command line, when there is one, in the records folder;
  // else the table "SIGNAL SOURCE %d" of the settings file: per entry "type", "name", "id".
  void LoadSignalSources(const wchar_t* settingsFile);

  // ---- Definitions and units

  // The entry of a definition: a record's own board; else its first AC channel /
  // acPerBoard, else its first DC channel / dcPerBoard, else its first speed channel; -1
  // without a channel.
  int GetDefBoardIndex(const MeasDef& def) const;
  BoardConfig* GetDefBoard(const MeasDef& def);
  // The board of a definition, and for an evaluation, which has no channels of its own, the board of its
  // source measurement found among the buffers (down a chain of evaluations); null when none.
  BoardConfig* FindBoardOfDef(const MeasDef& def, m7100::IDataBufferById* buffers);
  // The units of the definition's channels: each existing AC and DC sensor's unit, then
  // Hz per speed channel.
  std::vector<m7100::Unit> GetDefChannelUnits(const MeasDef& def);
  // 0 when the definition allows no integrated unit; else the largest integration order
  // from a channel unit to the definition's unit.
  int GetDefIntegrationOrder(const MeasDef& def);
  // Whether this instrument measures the type; every type so far.
  bool IsMeasTypeAllowed(std::uint32_t /*type*/) const { return true; }
  // The AC sensor of channel n converts to mm/s (displacement false) or else to um
  // (true) with an integration order of 0 or more.
  bool GetChannelUnitIndex(int n, int& order, bool& displacement);
  // Among the used channels of the entry of channel n the first that converts to mm/s,
  // else the first that converts to um; the global channel with its order. Throws
  // std::runtime_error when none does.
  int FindVelocityChannel(int n, int& order);

  // ---- Brand, device and modules

  std::uint8_t GetBrand() const { return brand; }
  // The brand table entry as narrow text ("None" for brand 0).
  const char* GetBrandName() const;
  // The brand table entry of the program's instrument as wide text, empty for brand 0.
  static CString GetBrandText();
  bool IsBrandAllowed() const { return brand == 2 || brand == 3; }
  // The short code a partner brand's edition goes by: two capitals for brand 2, three for
  // brand 3; null for the other brands, which have none.
  static const wchar_t* BrandCodeOf(int b);
  // The brand code the main window's start-up stored (ApplyBrandCode); empty until then and
  // for the brands without a code.
  const CString& GetBrandCode() const { return brandCode; }
  // Stores the code of the current brand; a brand without a code keeps the stored one.
  void ApplyBrandCode();
  // The partner edition that shows its start picture: brand 3, by its number or its code.
  bool IsSplashBrand() const;
  // Edition options: analyser projects with levels above the sets, and routes that can be
  // created, copied and renamed on the instrument. Both off for brands 2 and 3.
  bool HasAnalyserLevels() const { return !IsBrandAllowed(); }
  bool AllowsRouteEditing() const { return !IsBrandAllowed(); }
  // Takes brand b when it differs from the current one and is at most 4, and logs it.
  void SetBrandIndex(int b);
  // The same for the brand whose table name equals the text exactly; no match is 0.
  void SetBrandByName(const char* name);
  // False for 0, 5 and above and the current brand; else takes it, sets the angle
  // counting of the global options to IsBrandAllowed and saves their section.
  bool SetBrand(int b);
  // The first word of "brand.txt" of the data folder names the brand; a missing file
  // changes nothing, a word that names no brand is brand 0.
  void LoadBrand();
  void LoadBrand(const std::wstring& brandFile);
  // The module numbers the launcher offers for the interface style.
  static std::vector<int> GetModuleIds(int interfaceStyle);
  // Their module keywords, in the same order.
  static std::vector<std::string> GetDeviceIds(int interfaceStyle);
  // The device description of this instrument under the global options.
  void GetDeviceInfo(DeviceInfo& out) const;
  // The computer's name as the system gives it into 16 characters; empty when it does not.
  static CString GetComputerNameText();

  // Oldest first. An equal entry moves to the end; a full list drops its oldest.
  void AddRecentBearing(const BearingEntry& entry);
  void AddPhaseShiftFrequency(double frequency);

  // A byte that one thread writes while others read it; a copy takes its value.
  class SharedFlag {
   public:
    SharedFlag() = default;
    SharedFlag(const SharedFlag& other) : value_(other.value_.load()) {}
    SharedFlag& operator=(const SharedFlag& other) {
      value_ = other.value_.load();
      return *this;
    }
    SharedFlag& operator=(bool value) {
      value_ = value;
      return *this;
    }
    operator bool() const { return value_.load(); }

   private:
    std::atomic<bool> value_{false};
  };

  std::uint8_t brand = 0;
  CString brandCode;
  // Written by a board's measurement loop, read by the engine and the progress display.
  SharedFlag muxRetrying;
  bool multiplexed = false;
  bool calibrationStart = false;
  std::vector<BearingEntry> recentBearings;
  std::vector<double> phaseShiftFrequencies;
  AcSensor mcaSensors[4];  // three current clamps and an accelerometer
  std::uint32_t totalBoards = 0;
  std::uint32_t physicalBoards = 0;
  std::uint32_t acPerBoard = 4;
  std::uint32_t dcPerBoard = 4;
  std::vector<BoardConfig> boards;
  std::string serialNumber;

 private:
  // The open WAV file; shared, so that a copy of the instrument refers to the same one.
  std::shared_ptr<Wav24Reader> wavReader_;

  // Entries carrying DC channels and tacho inputs.
  std::uint32_t DcTachoBoards() const;
  // The entry of a global channel number and the channel on it; false when out of range.
  bool Locate(int n, std::uint32_t perBoard, std::uint32_t limit, int& entry, int& channel) const;
  BoardConfig* FallbackEntry(int entry);
  // The entry of global channel n (entry 0 when out of range) and the channel on it.
  BoardConfig* FallbackEntry(int n, std::uint32_t perBoard, int& channel);
  void WriteChannelTotals() const;
  template <class F>
  void ForEachBoard(F f) {
    for (BoardConfig& b : boards) f(b);
  }
};

// The program-wide instance, built at its first use.
Instrument& GetInstrument();
// Lets the channel texts read the board counts of the program's instrument: its table
// entries and its physical boards (done once at start-up).
void InstallBoardCountsReader();
