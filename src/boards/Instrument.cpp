/*
 * Manages the table of measuring boards with their sensors, run state and signal sources, and
 * answers questions about them by flat channel number. Such a number is split by the channels per
 * entry into a table entry and a local channel; the entry then hands out its configured sensor or,
 * while it replays a record, the record's. InitCnt has to size the table before the per-board
 * calls have anything to work on. Stored settings are in each entry's setup, while trigMode and
 * run hold the working state of a measurement. Brand, device description and recent lists are kept
 * beside the table.
 */
#include "boards/Instrument.h"

#include <cstring>

#include <algorithm>
#include <sstream>
#include <stdexcept>

#include "boards/RecordPlayer.h"
#include "buffers/DataBuffer.h"
#include "buffers/IDataBufferById.h"
#include "boards/Wav24Reader.h"
#include "core/fs/AppPaths.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "core/io/TextStreams.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/measdef/MeasDefLimits.h"
#include "core/text/TextConversion.h"
#include "platform/base/LastError.h"
#include "platform/base/Process.h"
#include "platform/base/TextCodec.h"
#include "settings/IniValues.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"
#include "settings/texts/TextsCommon.h"
#include "texts/ChannelTexts.h"
#include "texts/MeasNames.h"

namespace {

// Brands 2 and 3 are the editions sold under a partner's name.
constexpr const char* kBrandNames[Instrument::kBrandCount] = {"None", "Brenk", "Brand2", "Brand3", "BrenkEx"};
// Their short codes; the other brands have none.
constexpr const wchar_t* kBrandCodes[Instrument::kBrandCount] = {nullptr, nullptr, L"PT", L"MRV", nullptr};
// An index into the two tables above. IsSplashBrand accepts either this index in brand or its
// short code in brandCode.
constexpr int kSplashBrand = 3;

constexpr int kChannels = BoardConfig::kChannels;
// GetChannelCount gives this number for a binary definition, whatever the board table holds.
constexpr int kBinaryChannels = 8;

bool InChannelRange(int i) { return i >= 0 && i < kChannels; }

// Default for the first three of the four mcaSensors; Accelerometer below gives the fourth.
AcSensor CurrentClamp() {
  AcSensor s;
  s.icp = 0;
  s.sensitivity = 10.0f;
  s.unit = m7100::kUnitAmpere;
  return s;
}

AcSensor Accelerometer() {
  AcSensor s;
  s.icp = 1;
  s.sensitivity = 100.0f;
  s.unit = m7100::kUnitGAcc;
  return s;
}

}  // namespace

// ---- BoardConfig

AcSensor* BoardConfig::GetAcSensor(int i) {
  // In record mode the sensor belongs to the record, and without a record the answer is null, so
  // callers have to test it. For the other source kinds it is never null: a number outside 0 to 3
  // gives channel 0 of the setup.
  if (sourceKind == kSourceRecord) return record ? record->GetAcChannel(i) : nullptr;
  return &setup.ac[InChannelRange(i) ? i : 0];
}

DcSensor* BoardConfig::GetDcSensor(int i) {
  if (sourceKind == kSourceRecord) return record ? record->GetDcChannel(i) : nullptr;
  return &setup.dc[InChannelRange(i) ? i : 0];
}

TachoSensor* BoardConfig::GetTachoSensor() {
  if (sourceKind == kSourceRecord) return record ? record->GetTachoChannel(0) : nullptr;
  return &setup.tacho;
}

// The Config getters pass over the source kind: they reach the stored setup even while a record is
// replayed. A number out of range gives null here, not channel 0.
AcSensor* BoardConfig::GetAcSensorConfig(int i) { return InChannelRange(i) ? &setup.ac[i] : nullptr; }
DcSensor* BoardConfig::GetDcSensorConfig(int i) { return InChannelRange(i) ? &setup.dc[i] : nullptr; }
Bearing* BoardConfig::GetChannelBearing(int i) { return InChannelRange(i) ? &setup.bearings[i] : nullptr; }
ChannelOptions* BoardConfig::GetChannelOptions(int i) { return InChannelRange(i) ? &channelOptions[i] : nullptr; }

bool BoardConfig::IsChannelUsed(int i) const {
  if (!InChannelRange(i)) return false;
  // Sources other than a record count all four channels as used, whatever their icp says; only a
  // record's replay setup can switch one off.
  if (sourceKind != kSourceRecord) return true;
  return record && record->GetReplaySetup().IsAcChannelOn(static_cast<unsigned>(i));
}

bool BoardConfig::IsDcChannelUsed(int i) const {
  if (!InChannelRange(i)) return false;
  if (sourceKind != kSourceRecord) return true;
  return record && record->GetReplaySetup().IsDcChannelOn(static_cast<unsigned>(i));
}

bool BoardConfig::IsRecord(const std::wstring& folder, const std::wstring& name) const {
  return record && record->folder == folder && record->name == name;
}

void BoardConfig::GetAcSensorFlags(std::uint8_t out[kChannels]) {
  for (int i = 0; i < kChannels; ++i) {
    const AcSensor* s = GetAcSensor(i);
    // Each of the four places is written, with 0 for a missing sensor, so the caller need not
    // clear the array.
    out[i] = s ? s->icp : 0;
  }
}

bool BoardConfig::HasTachoSensor() {
  const TachoSensor* t = GetTachoSensor();
  // Exactly 1.0 pulse per rotation counts as no tacho sensor; 60 pulses, for example, count as
  // one.
  return t && t->pulsesPerRotation != 1.0;
}

void BoardConfig::SaveChannelUse() {
  std::array<std::uint8_t, kChannels> flags{};
  for (int i = 0; i < kChannels; ++i) flags[static_cast<std::size_t>(i)] = setup.ac[i].icp;
  channelUse = flags;
}

bool BoardConfig::ChannelUseChanged() const {
  // Without a saved copy the answer is true, so a caller sees a change until SaveChannelUse has
  // run. Both methods read the stored setup, so the sensors of a replayed record do not enter the
  // comparison.
  if (!channelUse) return true;
  for (int i = 0; i < kChannels; ++i)
    if ((*channelUse)[static_cast<std::size_t>(i)] != setup.ac[i].icp) return true;
  return false;
}

void BoardConfig::LimitChannels(int ac, int dc) {
  acChannels = ac;
  dcChannels = dc;
  // With ac 2, channels 2 and 3 lose their icp, and a higher limit later does not bring it back.
  // The max keeps a negative ac from indexing in front of the array. The DC limit is only stored.
  for (int i = std::max(ac, 0); i < kChannels; ++i) setup.ac[i].icp = 0;
}

void BoardConfig::ResetRunState() {
  trigMode = 0;
  // run is a copy of the stored options: what a measurement changes in it leaves the setup alone
  // and is dropped by the next call.
  run = setup.options;
}

void BoardConfig::ApplyTrigMode() {
  // The code is chosen from the stored options, not from run, so changes to the working copy have
  // no influence on it. A run-up mode not listed gets 2.
  switch (setup.options.runUpMode) {
    case MeasPlaceOptions::kRunupManual: trigMode = 5; break;
    case MeasPlaceOptions::kRunupSpeed: trigMode = 4; break;
    case MeasPlaceOptions::kRunupTime: trigMode = 3; break;
    case MeasPlaceOptions::kRunupTimeOrSpeed: trigMode = 7; break;
    case MeasPlaceOptions::kRunupAsapAll: trigMode = 1; break;
    default: trigMode = 2; break;
  }
}

void BoardConfig::ClearFixedSpeedMode() {
  // Acts on the stored options only. The copy in run has to be changed separately, as ResetBoards
  // does.
  if (setup.options.trigger == kSpeedModeFixed) setup.options.trigger = MeasPlaceOptions::kFreerun;
}

void BoardConfig::ClearSensorLinks() {
  for (AcSensor& s : setup.ac) s.leadingWord = 0;
  linkValue = 0;
}

void BoardConfig::SetKind(std::int32_t kind) {
  // The record is closed before the reference is dropped, because another holder of the shared
  // pointer would otherwise keep it open. Since record and wav are both cleared here, a source
  // setter has to call this first and store its own source afterwards.
  if (record) record->Close();
  record.reset();
  wav = nullptr;
  sourceKind = kind;
}

void BoardConfig::SetDemoSource(const CString& name) {
  SetKind(kSourceDemo);
  sourceName = name;
}

void BoardConfig::SetGeneratorSource(const CString& name) {
  SetKind(kSourceGenerator);
  sourceName = name;
}

void BoardConfig::SetWavSource(Wav24Reader* reader) {
  SetKind(kSourceWav);
  // The entry keeps a bare pointer and does not own the reader. Instrument holds it in wavReader_,
  // which has to live as long as the entry uses it.
  wav = reader;
}

void BoardConfig::SetRecSource(std::shared_ptr<RecordPlayer> player) {
  // A null player is allowed and makes the entry a record source without a record: its sensors are
  // null and its channels unused. Passing the player that the entry already holds would close it,
  // as SetKind closes the current record.
  SetKind(kSourceRecord);
  record = std::move(player);
}

// ---- MultiValueStates

void MultiValueStates::Resize(int n) {
  count_ = std::clamp(n, 0, kRows);
  // The whole array goes back to kUnknown, not just the first n rows, so no state of an earlier
  // use is left behind count_.
  states_.fill(kUnknown);
}

void MultiValueStates::SetState(int row, State state) {
  if (InRange(row)) states_[static_cast<std::size_t>(row)] = state;
}

void MultiValueStates::Merge(int row, bool equal) {
  // A difference sticks: equal, different, equal ends as kDiffer, because kSame is only set on a
  // row that is still kUnknown. For the same reason an equal pair leaves a kChanged row alone,
  // while a differing pair overwrites it.
  if (!equal) {
    SetState(row, kDiffer);
  } else if (Get(row) == kUnknown) {
    SetState(row, kSame);
  }
}

void MultiValueStates::SetAllChanged() {
  std::fill_n(states_.begin(), count_, kChanged);
}

bool MultiValueStates::AnyChanged() const {
  return std::any_of(states_.begin(), states_.begin() + count_, [](State s) { return s == kChanged; });
}

// With a count of 0 this is true and AnyKnown is false, as there is no row to speak against or for
// it.
bool MultiValueStates::AllKnown() const {
  return std::none_of(states_.begin(), states_.begin() + count_, [](State s) { return s == kUnknown; });
}

bool MultiValueStates::AnyKnown() const {
  return std::any_of(states_.begin(), states_.begin() + count_, [](State s) { return s != kUnknown; });
}

// ---- Instrument: sizing

Instrument::Instrument() : mcaSensors{CurrentClamp(), CurrentClamp(), CurrentClamp(), Accelerometer()} {}

void Instrument::InitCnt(int boardCount, int total) {
  MainLog.WriteLog(0, L"Instrument::InitCnt %d %d", boardCount, total);
  // A refusal leaves the present table as it is. A board count of 0 would divide by zero in the
  // numbering loop below.
  if (boardCount < 1 || total < boardCount) {
    MainLog.WriteLog(0, L"Instrument::InitCnt refused: %d boards, %d entries", boardCount, total);
    return;
  }
  // Equal counts keep the table with its sensors and sources. Other counts rebuild every entry
  // from its defaults, and pointers into the old table, such as those from GetBoard, are no longer
  // valid.
  if (static_cast<std::uint32_t>(boardCount) == physicalBoards && static_cast<std::uint32_t>(total) == totalBoards) {
    MainLog.WriteLog(0, L"Instrument::InitCnt same as before");
    return;
  }
  // Cleared first because resize alone would keep the old entries with their settings.
  boards.clear();
  physicalBoards = static_cast<std::uint32_t>(boardCount);
  totalBoards = static_cast<std::uint32_t>(total);
  acPerBoard = kChannels;
  dcPerBoard = kChannels;
  boards.resize(totalBoards);
  // Entries run through all boards at one multiplexer position before the next position begins.
  // With 2 boards and 6 entries, entry 3 is board 1 at position 1 and entry 4 is board 0 at
  // position 2.
  for (int j = 0; j < total; ++j) {
    BoardConfig& b = boards[static_cast<std::size_t>(j)];
    b.boardNumber = j % boardCount;
    b.muxPosition = j / boardCount;
    b.tableIndex = j;
  }
  // Both calls work on the entries, so they have to come after resize; the first also publishes
  // the channel totals of the new table.
  InitChannelsCnt(kChannels, kChannels);
  ResetTriggerSettings();
}

void Instrument::InitChannelsCnt(int ac, int dc) {
  MainLog.WriteLog(0, L"InitChannelsCnt::InitCnt %d %d", ac, dc);
  acPerBoard = kChannels;
  dcPerBoard = kChannels;
  // Fewer than 4 channels per entry are used for numbering only in a one-entry table; with more
  // entries the step stays 4. So with two entries and ac 2, flat channel 5 is still channel 1 of
  // entry 1, while LimitChannels clears the icp of channels 2 and 3 in each entry.
  if (totalBoards == 1) {
    if (ac >= 1 && ac <= 3) acPerBoard = static_cast<std::uint32_t>(ac);
    if (dc >= 1 && dc <= 3) dcPerBoard = static_cast<std::uint32_t>(dc);
  }
  WriteChannelTotals();
  ForEachBoard([&](BoardConfig& b) { b.LimitChannels(ac, dc); });
}

std::uint32_t Instrument::DcTachoBoards() const {
  // With 2 physical boards and 6 entries this gives 6 when DC and tacho inputs are multiplexed,
  // else 2.
  return GetInstrumentGlobals().dcAndTachoMultiplexed ? totalBoards : physicalBoards;
}

void Instrument::WriteChannelTotals() const {
  // The limits are global copies of the totals, so they have to be written again after each change
  // of the counts. They are narrowed to 8 bits, so a total has to stay below 256. boardCount takes
  // the tacho count, which need not equal physicalBoards.
  g_MeasDefLimits.acChannelCount = static_cast<std::uint8_t>(GetAcChannelCount());
  g_MeasDefLimits.dcChannelCount = static_cast<std::uint8_t>(GetDcChannelCount());
  g_MeasDefLimits.boardCount = static_cast<std::uint8_t>(GetTachoCount());
}

int Instrument::GetChannelCount(const MeasDef& def) const {
  if (def.IsAcSignal()) return GetAcChannelCount();
  if (def.IsDc()) return GetDcChannelCount();
  if (def.IsSpeed()) return GetTachoCount();
  if (def.IsBinary()) return kBinaryChannels;
  return 0;
}

// ---- Board access

bool Instrument::Locate(int n, std::uint32_t perBoard, std::uint32_t limit, int& entry, int& channel) const {
  // With 4 channels per entry, number 6 gives entry 1, channel 2. The two outputs are also written
  // when the entry lies past the limit and the answer is false, which the three-argument
  // FallbackEntry uses. A negative number or perBoard 0 writes nothing.
  if (n < 0 || perBoard == 0) return false;
  entry = n / static_cast<int>(perBoard);
  channel = n % static_cast<int>(perBoard);
  return entry < static_cast<int>(limit);
}

BoardConfig* Instrument::GetBoard(int i) {
  return i >= 0 && static_cast<std::uint32_t>(i) < totalBoards ? &boards[static_cast<std::size_t>(i)] : nullptr;
}

BoardConfig* Instrument::FallbackEntry(int entry) {
  // An index without an entry falls back to entry 0, so the result is null only for an empty
  // table. Code that must tell a missing entry from the first one has to use GetBoard.
  BoardConfig* b = GetBoard(entry);
  return b ? b : GetBoard(0);
}

MeasPlaceSetup* Instrument::GetMeasSettings(int i) {
  BoardConfig* b = FallbackEntry(i);
  return b ? &b->setup : nullptr;
}

MeasPlaceSetup* Instrument::FindMeasSettings(int i) {
  // Unlike GetMeasSettings there is no fallback: an index without an entry gives null instead of
  // the settings of entry 0.
  BoardConfig* b = GetBoard(i);
  return b ? &b->setup : nullptr;
}

void Instrument::SetMeasSettings(int i, const MeasPlaceSetup& setup) {
  // An index without an entry is ignored, so a stray number cannot overwrite entry 0, which
  // GetMeasSettings would return for it.
  if (BoardConfig* b = GetBoard(i)) b->setup = setup;
}

std::int32_t* Instrument::GetBoardTrigMode(int i) {
  BoardConfig* b = GetBoard(i);
  return b ? &b->trigMode : nullptr;
}

BoardStatus* Instrument::GetBoardStatus(int i) {
  BoardConfig* b = GetBoard(i);
  return b ? &b->status : nullptr;
}

MeasPlaceOptions* Instrument::GetBoardRunBlock(int i) {
  BoardConfig* b = GetBoard(i);
  return b ? &b->run : nullptr;
}

std::uint32_t* Instrument::GetBoardSpeedMode(int i) {
  BoardConfig* b = GetBoard(i);
  // Points into the working copy, so a value written through it lasts until ResetRunState copies
  // the stored options again.
  return b ? &b->run.trigger : nullptr;
}

MeasPlaceOptions* Instrument::GetBoardMeasBlock(int i) {
  // The stored options, in contrast to the working copy from GetBoardRunBlock, and with the
  // fallback to entry 0.
  MeasPlaceSetup* s = GetMeasSettings(i);
  return s ? &s->options : nullptr;
}

// Entry 0 speaks for the whole table. LoadSignalSources can give the entries different sources,
// and then each entry has to be asked for its own kind.
std::int32_t Instrument::GetSourceKind() const { return boards.empty() ? kSourceHardware : boards[0].sourceKind; }

BoardConfig* Instrument::FallbackEntry(int n, std::uint32_t perBoard, int& channel) {
  int entry = 0;
  // These are the cases in which Locate writes nothing, so they are sorted out before it is
  // called.
  if (n < 0 || perBoard == 0) return nullptr;
  // The result is ignored on purpose: for a number past the table, channel still holds the
  // remainder and the entry falls back to 0. With a single entry of 4 channels, number 6 gives
  // channel 2 of entry 0.
  Locate(n, perBoard, totalBoards, entry, channel);
  return FallbackEntry(entry);
}

AcSensor* Instrument::GetAcSensor(int n) {
  int channel = 0;
  BoardConfig* b = FallbackEntry(n, acPerBoard, channel);
  return b ? b->GetAcSensor(channel) : nullptr;
}

DcSensor* Instrument::GetDcSensor(int n) {
  int channel = 0;
  BoardConfig* b = FallbackEntry(n, dcPerBoard, channel);
  return b ? b->GetDcSensor(channel) : nullptr;
}

TachoSensor* Instrument::GetTachoSensor(int i) {
  // A negative index gives null, while one past the table falls back to entry 0.
  BoardConfig* b = i < 0 ? nullptr : FallbackEntry(i);
  return b ? b->GetTachoSensor() : nullptr;
}

AcSensor* Instrument::GetAcSensorConfig(int n) {
  int channel = 0;
  BoardConfig* b = FallbackEntry(n, acPerBoard, channel);
  return b ? b->GetAcSensorConfig(channel) : nullptr;
}

DcSensor* Instrument::GetDcSensorConfig(int n) {
  int channel = 0;
  BoardConfig* b = FallbackEntry(n, dcPerBoard, channel);
  return b ? b->GetDcSensorConfig(channel) : nullptr;
}

TachoSensor* Instrument::GetTachoSensorConfig(int i) {
  BoardConfig* b = i < 0 ? nullptr : FallbackEntry(i);
  return b ? b->GetTachoSensorConfig() : nullptr;
}

AcSensor* Instrument::GetFirstAcSensor() {
  // Entries can lack a sensor: after SetRecSource the entries other than the record's give null
  // and are skipped here.
  for (int n = 0; n < GetAcChannelCount(); ++n)
    if (AcSensor* s = GetAcSensor(n)) return s;
  return nullptr;
}

DcSensor* Instrument::GetFirstDcSensor() {
  for (int n = 0; n < GetDcChannelCount(); ++n)
    if (DcSensor* s = GetDcSensor(n)) return s;
  return nullptr;
}

TachoSensor* Instrument::GetFirstTachoSensor() {
  for (int i = 0; i < GetTachoCount(); ++i)
    if (TachoSensor* s = GetTachoSensor(i)) return s;
  return nullptr;
}

Bearing* Instrument::GetChannelBearing(int n) {
  int entry = 0, channel = 0;
  // Here the result of Locate counts: a channel past the table gives null and does not fall back
  // to entry 0 as the sensor getters do.
  if (!Locate(n, acPerBoard, totalBoards, entry, channel)) return nullptr;
  return boards[static_cast<std::size_t>(entry)].GetChannelBearing(channel);
}

ChannelOptions* Instrument::GetChannelOptions(int n) {
  int entry = 0, channel = 0;
  if (!Locate(n, acPerBoard, totalBoards, entry, channel)) return nullptr;
  return boards[static_cast<std::size_t>(entry)].GetChannelOptions(channel);
}

ChannelOptions* Instrument::GetChannelOptionsByKey(const MeasDef& def) {
  std::vector<std::uint8_t> channels;
  // The first AC channel decides for the whole definition; one without AC channels has no options.
  def.GetAcChannels(channels);
  return channels.empty() ? nullptr : GetChannelOptions(channels[0]);
}

bool Instrument::IsChannelUsed(int n) const {
  int entry = 0, channel = 0;
  if (!Locate(n, acPerBoard, totalBoards, entry, channel)) return false;
  return boards[static_cast<std::size_t>(entry)].IsChannelUsed(channel);
}

bool Instrument::HasUserUnitSensor(int n) {
  const AcSensor* s = GetAcSensor(n);
  // The test is whether the sensor's unit is compatible with ampere; nothing else about the sensor
  // matters.
  return s && m7100::AreUnitsCompatible(&s->unit, &m7100::kUnitAmpere, false, false);
}

bool Instrument::AnyAcSensorEnabled() {
  for (int n = 0; n < GetAcChannelCount(); ++n) {
    const AcSensor* s = GetAcSensor(n);
    if (s && s->icp) return true;
  }
  return false;
}

bool Instrument::UsesTachoSpeed() {
  return std::any_of(boards.begin(), boards.end(), [](BoardConfig& b) { return b.UsesTachoSpeed(); });
}

bool Instrument::FindHwBoard(std::uint32_t& index) const {
  for (std::uint32_t i = 0; i < totalBoards; ++i) {
    const std::int32_t kind = boards[i].sourceKind;
    // Hardware is recognised by exclusion: a kind outside the range from kSourceRecord to
    // kSourceMath counts as hardware. A new source that is not hardware therefore needs a number
    // inside that range.
    if (kind < kSourceRecord || kind > kSourceMath) {
      index = i;
      return true;
    }
  }
  // The number of entries is one past the last index, so index may be used only when the answer is
  // true.
  index = totalBoards;
  return false;
}

bool Instrument::HasRecSource() const {
  return std::any_of(boards.begin(), boards.end(), [](const BoardConfig& b) { return b.sourceKind == kSourceRecord; });
}

RecordPlayer* Instrument::GetOpenRecord() const {
  // The player stays owned by its entry, so the pointer is good only until that entry changes its
  // source.
  for (const BoardConfig& b : boards)
    if (b.record) return b.record.get();
  return nullptr;
}

bool Instrument::AreRecordsAtStart() const {
  // Entries without a record do not count, so the answer is true when nothing is replayed.
  return std::none_of(boards.begin(), boards.end(), [](const BoardConfig& b) {
    return b.sourceKind == kSourceRecord && b.record && !b.record->IsAtStart();
  });
}

bool Instrument::IsAnyRecordUnfinished() const {
  return std::any_of(boards.begin(), boards.end(),
                     [](const BoardConfig& b) { return b.record && !b.record->IsPositionMoved(); });
}

bool Instrument::IsRecordOpen(const std::wstring& folder, const std::wstring& name) const {
  return std::any_of(boards.begin(), boards.end(), [&](const BoardConfig& b) {
    return b.sourceKind == kSourceRecord && b.IsRecord(folder, name);
  });
}

std::vector<int> Instrument::GetBoardChannelList(int b) const {
  std::vector<int> channels;
  if (b < 0 || static_cast<std::uint32_t>(b) >= totalBoards) return channels;
  // The numbers are flat: entry 1 with 4 channels per entry gives 4, 5, 6 and 7.
  for (std::uint32_t c = 0; c < acPerBoard; ++c) channels.push_back(static_cast<int>(b * acPerBoard + c));
  return channels;
}

std::vector<int> Instrument::GetSameBoardChannels(int n) const {
  return n < 0 || acPerBoard == 0 ? std::vector<int>() : GetBoardChannelList(n / static_cast<int>(acPerBoard));
}

// ---- Writing sensors and settings

void Instrument::SetAcSensor(int n, const AcSensor* s) {
  // The range test keeps a write off entry 0, to which GetAcSensor would fall back. While the
  // entry replays a record the write goes to the record's sensor; SetAcSensorConfig is the one
  // that reaches the stored setup. The DC and tacho setters work alike.
  if (!s || n < 0 || n >= GetAcChannelCount()) return;
  if (AcSensor* target = GetAcSensor(n)) *target = *s;
}

void Instrument::SetDcSensor(int n, const DcSensor* s) {
  if (!s || n < 0 || n >= GetDcChannelCount()) return;
  if (DcSensor* target = GetDcSensor(n)) *target = *s;
}

void Instrument::SetTachoSensor(int i, const TachoSensor* s) {
  if (!s || i < 0 || i >= GetTachoCount()) return;
  if (TachoSensor* target = GetTachoSensor(i)) *target = *s;
}

void Instrument::SetAcSensorConfig(int n, const AcSensor* s) {
  // This test guards the dereference below, since the getter gives null for a negative number or
  // an empty table.
  if (!s || n < 0 || n >= GetAcChannelCount()) return;
  *GetAcSensorConfig(n) = *s;
}

void Instrument::SetDcSensorConfig(int n, const DcSensor* s) {
  if (!s || n < 0 || n >= GetDcChannelCount()) return;
  *GetDcSensorConfig(n) = *s;
}

void Instrument::SetTachoSensorConfig(int i, const TachoSensor* s) {
  if (!s || i < 0 || i >= GetTachoCount()) return;
  *GetTachoSensorConfig(i) = *s;
}

void Instrument::SetChannelBearing(int n, const Bearing* b) {
  Bearing* target = GetChannelBearing(n);
  if (b && target) *target = *b;
}

void Instrument::SetChannelOptions(int n, const ChannelOptions* p) {
  ChannelOptions* target = GetChannelOptions(n);
  if (p && target) *target = *p;
}

void Instrument::SetAcSensorAll(const AcSensor* s) {
  for (int n = 0; n < GetAcChannelCount(); ++n) SetAcSensor(n, s);
}

// ---- Multi-channel editing

namespace {

// Rows of the multi-channel editing dialogs.
enum Row : int {
  // AC and DC sensors share the rows for name, sensitivity and unit, and kRowSecond stands for
  // position with one and axis with the other. A MultiValueStates should therefore serve one kind
  // of sensor at a time, or their results mix.
  kRowUnit = 28,
  kRowName = 67,
  kRowFirstWord = 69,
  kRowIcp = 70,
  kRowSensitivity = 71,
  kRowOffset = 72,
  kRowSecond = 73,
  kRowTriggerLevel = 74,
  kRowTriggerEdge = 75,
  kRowPulses = 76,
  kRowOption = 77,
  kRowMinSpeed = 78,
  kRowGroup = 92,
  kRowFoundation = 93,
  kRowBearing = 94,
  kRowBearingByte = 95,
  kRowBearingLast = 103,
};

// The bounded compare also copes with a name that fills its field without a terminating zero.
bool SameName(const char* a, const char* b) { return std::strncmp(a, b, kSensorNameSize) == 0; }

// Merges every element after the first existing one against it.
template <class T, class Get, class Compare>
void MarkAgainstFirst(int count, Get get, Compare compare) {
  // Comparing with one common reference is enough: if each element equals it, they all equal each
  // other. With a single element compare never runs, so its rows keep their state and do not
  // become kSame.
  const T* reference = nullptr;
  for (int n = 0; n < count; ++n) {
    const T* item = get(n);
    if (!item) continue;
    if (!reference) {
      reference = item;
    } else {
      compare(*reference, *item);
    }
  }
}

}  // namespace

void Instrument::MarkDifferentAcSensors(MultiValueStates& st) {
  // Elements without a sensor are skipped, so a channel of an entry without a record causes no
  // difference.
  MarkAgainstFirst<AcSensor>(GetAcChannelCount(), [this](int n) { return GetAcSensor(n); },
                             [&st](const AcSensor& r, const AcSensor& s) {
                               st.Merge(kRowName, SameName(r.name, s.name));
                               st.Merge(kRowFirstWord, r.leadingWord == s.leadingWord);
                               st.Merge(kRowIcp, r.icp == s.icp);
                               st.Merge(kRowSensitivity, r.sensitivity == s.sensitivity);
                               st.Merge(kRowUnit, r.unit == s.unit);
                               st.Merge(kRowSecond, r.position == s.position);
                               st.Merge(kRowOption, r.dcGapChannel == s.dcGapChannel);
                             });
}

void Instrument::MarkDifferentDcSensors(MultiValueStates& st) {
  MarkAgainstFirst<DcSensor>(GetDcChannelCount(), [this](int n) { return GetDcSensor(n); },
                             [&st](const DcSensor& r, const DcSensor& s) {
                               st.Merge(kRowName, SameName(r.name, s.name));
                               st.Merge(kRowSensitivity, r.sensitivity == s.sensitivity);
                               st.Merge(kRowOffset, r.offset == s.offset);
                               st.Merge(kRowUnit, r.unit == s.unit);
                               st.Merge(kRowSecond, r.axis == s.axis);
                             });
}

void Instrument::MarkDifferentTachoSensors(MultiValueStates& st) {
  MarkAgainstFirst<TachoSensor>(GetTachoCount(), [this](int i) { return GetTachoSensor(i); },
                                [&st](const TachoSensor& r, const TachoSensor& s) {
                                  st.Merge(kRowTriggerLevel, r.triggerLevel == s.triggerLevel);
                                  st.Merge(kRowTriggerEdge, r.triggerEdge == s.triggerEdge);
                                  st.Merge(kRowPulses, r.pulsesPerRotation == s.pulsesPerRotation);
                                  st.Merge(kRowMinSpeed, r.minSpeed == s.minSpeed);
                                });
}

void Instrument::MarkDifferentBearings(MultiValueStates& st) {
  MarkAgainstFirst<Bearing>(GetAcChannelCount(), [this](int n) { return GetChannelBearing(n); },
                            [&st](const Bearing& r, const Bearing& b) {
                              st.Merge(kRowBearing, r == b);
                              st.Merge(kRowBearingByte, r.outerRingRotates == b.outerRingRotates);
                            });
}

void Instrument::MarkDifferentChannelOptions(MultiValueStates& st) {
  MarkAgainstFirst<ChannelOptions>(GetAcChannelCount(), [this](int n) { return GetChannelOptions(n); },
                                   [&st](const ChannelOptions& r, const ChannelOptions& o) {
                                     st.Merge(kRowGroup, r.group == o.group);
                                     st.Merge(kRowFoundation, r.foundation == o.foundation);
                                   });
}

void Instrument::ApplyAcSensorToAll(const AcSensor& edited, const MultiValueStates& st) {
  for (int n = 0; n < GetAcChannelCount(); ++n) {
    const AcSensor* current = GetAcSensor(n);
    if (!current) continue;
    // The edit is made on a copy of the channel's own sensor, so fields whose row is not marked
    // kChanged keep their values per channel. leadingWord, position and dcGapChannel are compared
    // above but not copied here, so they stay per channel even when each row is marked.
    AcSensor s = *current;
    if (st.IsChanged(kRowName)) std::memcpy(s.name, edited.name, sizeof s.name);
    if (st.IsChanged(kRowIcp)) s.icp = edited.icp;
    if (st.IsChanged(kRowSensitivity)) s.sensitivity = edited.sensitivity;
    if (st.IsChanged(kRowUnit)) s.unit = edited.unit;
    SetAcSensor(n, &s);
  }
}

void Instrument::ApplyDcSensorToAll(const DcSensor& edited, const MultiValueStates& st) {
  for (int n = 0; n < GetDcChannelCount(); ++n) {
    const DcSensor* current = GetDcSensor(n);
    if (!current) continue;
    // As with the AC sensors, unmarked fields keep their own values; axis is compared but not
    // copied.
    DcSensor s = *current;
    if (st.IsChanged(kRowName)) std::memcpy(s.name, edited.name, sizeof s.name);
    if (st.IsChanged(kRowSensitivity)) s.sensitivity = edited.sensitivity;
    if (st.IsChanged(kRowOffset)) s.offset = edited.offset;
    if (st.IsChanged(kRowUnit)) s.unit = edited.unit;
    SetDcSensor(n, &s);
  }
}

void Instrument::ApplyTachoSensorToAll(const TachoSensor& edited, const MultiValueStates& st) {
  for (int i = 0; i < GetTachoCount(); ++i) {
    const TachoSensor* current = GetTachoSensor(i);
    if (!current) continue;
    TachoSensor t = *current;
    if (st.IsChanged(kRowTriggerLevel)) t.triggerLevel = edited.triggerLevel;
    if (st.IsChanged(kRowTriggerEdge)) t.triggerEdge = edited.triggerEdge;
    if (st.IsChanged(kRowPulses)) t.pulsesPerRotation = edited.pulsesPerRotation;
    if (st.IsChanged(kRowMinSpeed)) t.minSpeed = edited.minSpeed;
    SetTachoSensor(i, &t);
  }
}

void Instrument::ApplyBearingToAll(const Bearing& edited, MultiValueStates& st) {
  for (int n = 0; n < GetAcChannelCount(); ++n) {
    Bearing* b = GetChannelBearing(n);
    if (!b) continue;
    if (st.IsChanged(kRowBearing)) {
      b->kind = edited.kind;
      b->entry = edited.entry;
    } else if (b->kind == Bearing::kGeometry) {
      b->entry = edited.entry;
    }
    if (st.IsChanged(kRowBearingByte)) b->outerRingRotates = edited.outerRingRotates;
  }
  // This covers rows 94 to 103 and ends their pending kChanged marks. The sensor versions above
  // take st as const and leave the states to their caller.
  for (int row = kRowBearing; row <= kRowBearingLast; ++row) st.SetState(row, MultiValueStates::kSame);
}

void Instrument::ApplyChannelOptionsToAll(const ChannelOptions& edited, MultiValueStates& st) {
  for (int n = 0; n < GetAcChannelCount(); ++n) {
    ChannelOptions* o = GetChannelOptions(n);
    if (!o) continue;
    if (st.IsChanged(kRowGroup)) o->group = edited.group;
    if (st.IsChanged(kRowFoundation)) o->foundation = edited.foundation;
  }
  st.SetState(kRowGroup, MultiValueStates::kSame);
  st.SetState(kRowFoundation, MultiValueStates::kSame);
}

// ---- Run-time modes

void Instrument::SetTrigMode(std::int32_t mode) {
  ForEachBoard([&](BoardConfig& b) { b.trigMode = mode; });
}

void Instrument::ApplyTrigEnabled() {
  // kSingle gives 0 and each other trigger mode 1. This writes the same field as SetTrigMode and
  // ApplyTrigModes, so the last of these calls decides.
  ForEachBoard([](BoardConfig& b) { b.trigMode = b.setup.options.triggerMode != MeasPlaceOptions::kSingle ? 1 : 0; });
}

void Instrument::ApplyTrigModes() {
  ForEachBoard([](BoardConfig& b) { b.ApplyTrigMode(); });
}

void Instrument::SetSpeedMode(std::uint32_t mode) {
  // Like the two setters below, this writes to the working copy in run. ResetBoards replaces it
  // with the stored options, so it has to be called before these setters, not after them.
  ForEachBoard([&](BoardConfig& b) { b.run.trigger = mode; });
}

void Instrument::SetBoardsAuxMode(std::uint32_t mode) {
  ForEachBoard([&](BoardConfig& b) { b.run.preTrigger = static_cast<std::int32_t>(mode); });
}

void Instrument::SetBoardsFlag(std::uint8_t flag) {
  ForEachBoard([&](BoardConfig& b) { b.run.negativeAveraging = flag; });
}

void Instrument::SetFixedSpeed(double value, int channel) {
  int entry = 0, local = 0;
  if (!Locate(channel, acPerBoard, totalBoards, entry, local)) return;
  MeasPlaceOptions& run = boards[static_cast<std::size_t>(entry)].run;
  // The fixed speed travels in the threshold fields of the working copy, the value narrowed to
  // float. Only the entry that holds the channel is switched; the others keep their mode.
  run.trigger = kSpeedModeFixed;
  run.thresholdLevel = static_cast<float>(value);
  // This equals local: fewer than 4 channels per entry occur only in a one-entry table, where a
  // located channel number is already below that count.
  run.thresholdChannel = static_cast<std::uint8_t>(channel % kChannels);
}

void Instrument::SetBoardsMeasValue(std::uint32_t value) {
  // This goes to the stored setup, not to run, so ResetBoards does not undo it.
  ForEachBoard([&](BoardConfig& b) { b.setup.settlingProlongation = value; });
}

void Instrument::SetBoardsMeasTime(double time) {
  ForEachBoard([&](BoardConfig& b) { b.measTime = time; });
}

void Instrument::SetBoardsMeasQuad(double value, std::uint8_t flag) {
  ForEachBoard([&](BoardConfig& b) {
    b.speedValue = value;
    b.speedValueFlag = flag;
  });
}

void Instrument::ResetBoardsHeader() {
  ForEachBoard([](BoardConfig& b) {
    // Replaces what SetBoardsMeasQuad wrote: the value returns to the stored placeValue and the
    // flag to 0.
    b.speedValue = b.setup.placeValue;
    b.speedValueFlag = 0;
  });
}

void Instrument::ResetBoards() {
  ForEachBoard([](BoardConfig& b) { b.ResetRunState(); });
  // A single entry may keep a fixed speed. With more entries it is turned into free run in both
  // the working copy and the stored options; without the second step the next reset would copy it
  // back into run.
  if (totalBoards <= 1) return;
  ForEachBoard([](BoardConfig& b) {
    if (b.run.trigger == kSpeedModeFixed) b.run.trigger = MeasPlaceOptions::kFreerun;
  });
  ClearFixedSpeedModes();
}

void Instrument::ResetBoardStates() {
  ForEachBoard([](BoardConfig& b) { b.status.ResetDefaults(); });
}

void Instrument::ClearFixedSpeedModes() {
  ForEachBoard([](BoardConfig& b) { b.ClearFixedSpeedMode(); });
}

void Instrument::ResetTriggerSettings() {
  const MeasPlaceOptions defaults;
  // The complete options block goes back to its defaults, the run-up mode included. run keeps its
  // old content until ResetRunState copies the options again.
  ForEachBoard([&](BoardConfig& b) { b.setup.options = defaults; });
}

void Instrument::ClearSensorLinks() {
  ForEachBoard([](BoardConfig& b) { b.ClearSensorLinks(); });
}

void Instrument::SaveChannelUse() {
  ForEachBoard([](BoardConfig& b) { b.SaveChannelUse(); });
}

void Instrument::ClearChannelUseCopies() {
  ForEachBoard([](BoardConfig& b) { b.ClearChannelUseCopy(); });
}

void Instrument::SetBoardSourceParam(int i, std::int32_t value) {
  if (BoardConfig* b = GetBoard(i)) b->sourceParam = value;
}

// ---- Signal sources

void Instrument::SetHwSource() {
  ForEachBoard([](BoardConfig& b) { b.SetHwSource(); });
  // The entries change their source first, because they do not own the reader; releasing it
  // earlier would leave a WAV entry with a dangling pointer in between.
  wavReader_.reset();
}

void Instrument::SetDemoSource(const CString& file) {
  ForEachBoard([&](BoardConfig& b) { b.SetDemoSource(file); });
  wavReader_.reset();
}

void Instrument::SetGeneratorSource(const CString& name) {
  ForEachBoard([&](BoardConfig& b) { b.SetGeneratorSource(name); });
  wavReader_.reset();
}

void Instrument::SetMicSource() {
  ForEachBoard([](BoardConfig& b) { b.SetMicSource(); });
  wavReader_.reset();
}

bool Instrument::SetWavSource(const CString& name) {
  // The name is checked before it is joined to the wav folder, since one that leads out of the
  // folder would open a file elsewhere.
  if (!IsNameInsideFolder(name)) {
    MainLog.WriteLog(0, L"Instrument: WAV file %s refused: not a name inside the wav folder", name);
    SetHwSource();
    return false;
  }
  auto reader = std::make_shared<Wav24Reader>();
  wavReader_ = reader;
  // A failure puts every entry back to hardware, not just entry 0, and SetHwSource releases the
  // new reader as well.
  if (boards.empty() || !reader->Open(JoinPath(AppPaths::Get().GetWavPath(), name.str()))) {
    SetHwSource();
    return false;
  }
  // Only entry 0 plays the file; the other entries keep the source they had.
  boards[0].SetWavSource(reader.get());
  return true;
}

bool Instrument::SetRecSource(const std::wstring& folder, const std::wstring& name, std::int32_t mode) {
  // Each entry first becomes a record source without a player, which also closes earlier records.
  // On success only the entry of the record's board gets one, and the others deliver no sensors
  // and no used channels.
  ForEachBoard([](BoardConfig& b) { b.SetRecSource(nullptr); });
  wavReader_.reset();
  auto player = std::make_shared<RecordPlayer>();
  player->SetReplayMode(mode);
  if (player->OpenRecord(folder, name) && player->BlockCount() > 0) {
    // A one-entry table takes a record of any board at entry 0. With more entries the record goes
    // to the entry of its own board index, and if there is none it is refused.
    const int index = totalBoards == 1 ? 0 : player->GetBoardIndex();
    if (BoardConfig* b = GetBoard(index)) {
      b->SetRecSource(std::move(player));
      return true;
    }
    MainLog.WriteLog(0, L"Instrument: record %s of board %d has no entry", name, index);
  }
  // A record that cannot be opened, has no blocks or fits no entry ends here, so the entries do
  // not stay record sources without a player.
  SetHwSource();
  return false;
}

void Instrument::SetRecordsPlayMode(std::int32_t mode) {
  ForEachBoard([&](BoardConfig& b) {
    if (b.record) b.record->SetReplayMode(mode);
  });
}

void Instrument::SetMathSource() {
  ForEachBoard([](BoardConfig& b) { b.SetMathSource(); });
}

CString Instrument::GetSourceName() const {
  // Every entry is searched because the record may sit on another one than entry 0, which alone
  // decides the kind below.
  for (const BoardConfig& b : boards)
    if (b.sourceKind == kSourceRecord && b.record) return CString(b.record->name);
  // An empty table counts as hardware, so the access to boards[0] below is reached only when there
  // is an entry.
  switch (GetSourceKind()) {
    case kSourceHardware: return g_TextsSignalSource.Live;
    case kSourceDemo:
    case kSourceGenerator: return boards[0].sourceName;
    case kSourceWav: return wavReader_ ? CString(wavReader_->GetFileName()) : CString();
    case kSourceSoundCard: return CString(L"Sound Card");
    case kSourceMath: return CString(L"Math");
    default: return CString(L"???");
  }
}

void Instrument::LoadSignalSources(const wchar_t* settingsFile) {
  // Gives the entries a defined source to start from; one whose type is not known keeps what it
  // has at that point.
  SetHwSource();
  const CString& commandLineRecord = GetInstrumentGlobals().commandLineRecord;
  if (!commandLineRecord.IsEmpty()) {
    // A record from the command line replaces the settings file completely: no section is read.
    SetRecSource(AppPaths::Get().RecorderDir, commandLineRecord.str(), RecordPlayer::kFromBeginning);
    return;
  }
  // Sections are applied in ascending order, and some reach beyond their own entry. A record in
  // section 2 replaces what sections 0 and 1 set, while a demo source in section 3 afterwards
  // changes only entry 3.
  for (std::uint32_t g = 0; g < totalBoards; ++g) {
    CString section;
    section.Format(L"SIGNAL SOURCE %d", static_cast<int>(g));
    const int type = ReadIniInt(section, L"type", 0, settingsFile);
    const CString name = ReadIniString(section, L"name", L"", settingsFile);
    BoardConfig& b = boards[g];
    switch (type) {
      case kSourceHardware: b.SetHwSource(); break;
      case kSourceRecord:  // rebuilds every entry
        SetRecSource(AppPaths::Get().RecorderDir, name.str(), RecordPlayer::kFromBeginning);
        break;
      case kSourceDemo: b.SetDemoSource(name); break;
      case kSourceGenerator: b.SetGeneratorSource(name); break;
      case kSourceWav: SetWavSource(name); break;  // always on entry 0
      case kSourceSoundCard:
        b.sourceParam = ReadIniInt(section, L"id", 0, settingsFile);
        b.SetMicSource();
        break;
      case kSourceMath: b.SetMathSource(); break;
      default:
        MainLog.WriteLog(0, L"Instrument: [%s] source type %d is not available, entry %d kept", section, type,
                         static_cast<int>(g));
        break;
    }
  }
}

// ---- Definitions and units

int Instrument::GetDefBoardIndex(const MeasDef& def) const {
  // A record names its board itself: its channel numbers count four inputs per board
  // whatever this table's channels per entry, and it may have no input on.
  if (const int board = def.GetRecordBoard(); board >= 0) return board;
  // AC channels are tried before DC and speed, and the first channel of the list decides alone: AC
  // channel 6 with 4 per entry gives 1. A speed channel number is already the index, so it is not
  // divided. -1 means that the definition names no channel.
  std::vector<std::uint8_t> channels;
  def.GetAcChannels(channels);
  if (!channels.empty() && acPerBoard) return channels[0] / static_cast<int>(acPerBoard);
  def.GetDcChannels(channels);
  if (!channels.empty() && dcPerBoard) return channels[0] / static_cast<int>(dcPerBoard);
  def.GetSpeedChannels(channels);
  return channels.empty() ? -1 : channels[0];
}

BoardConfig* Instrument::GetDefBoard(const MeasDef& def) { return GetBoard(GetDefBoardIndex(def)); }

BoardConfig* Instrument::FindBoardOfDef(const MeasDef& def, m7100::IDataBufferById* buffers) {
  const MeasDef* current = &def;
  // Bounded, so that evaluations naming each other in a circle end without a board.
  for (int depth = 0; depth < 64; ++depth) {
    const int index = GetDefBoardIndex(*current);
    // A definition without channels of its own is followed to the one of its source buffer. A
    // number that is found ends the search even if the table has no such entry; the result is then
    // null.
    if (index >= 0) {
      return GetBoard(index);
    }
    const std::uint32_t* sourceId = current->GetSourceIdPtrConst();
    const m7100::DataBuffer* source =
        sourceId != nullptr && buffers != nullptr ? buffers->GetDataBufferById(*sourceId) : nullptr;
    if (source == nullptr) {
      return nullptr;
    }
    current = &source->GetMeasDef();
  }
  return nullptr;
}

std::vector<m7100::Unit> Instrument::GetDefChannelUnits(const MeasDef& def) {
  std::vector<m7100::Unit> units;
  std::vector<std::uint8_t> channels;
  def.GetAcChannels(channels);
  for (std::uint8_t c : channels)
    if (const AcSensor* s = GetAcSensor(c)) units.push_back(s->unit);
  // The vector is used again for each kind, which needs getters that replace its content; one that
  // appended would look up the AC numbers among the DC sensors too.
  def.GetDcChannels(channels);
  for (std::uint8_t c : channels)
    if (const DcSensor* s = GetDcSensor(c)) units.push_back(s->unit);
  def.GetSpeedChannels(channels);
  // Each speed channel adds one Hz entry, without a look at its tacho sensor.
  units.insert(units.end(), channels.size(), m7100::kUnitHz);
  return units;
}

int Instrument::GetDefIntegrationOrder(const MeasDef& def) {
  const m7100::Unit* target = def.GetUnitConst();
  if (!def.AllowsIntegratedUnit() || !target) return 0;
  // The highest order among the channels counts. Starting at 0 means that a definition without
  // channels, or with orders below 0 only, gives 0.
  int order = 0;
  for (const m7100::Unit& unit : GetDefChannelUnits(def))
    order = std::max(order, m7100::GetUnitIntegrationOrder(&unit, target));
  return order;
}

namespace {

bool ConvertsTo(const m7100::Unit& from, const m7100::Unit& to, int& order) {
  double factor = 0.0, offset = 0.0;
  int found = 0;
  // A negative order is treated like a missing conversion, and order is written only on success.
  // The factor and offset are not needed here.
  if (!m7100::GetUnitConversion(from, to, factor, offset, found) || found < 0) return false;
  order = found;
  return true;
}

}  // namespace

bool Instrument::GetChannelUnitIndex(int n, int& order, bool& displacement) {
  const AcSensor* s = GetAcSensor(n);
  if (!s) return false;
  displacement = false;
  // Velocity is tried first, so a unit that converts to both is reported with displacement false.
  // The flag is also true when both conversions fail, so it may be read only after a true result.
  if (ConvertsTo(s->unit, m7100::kUnitMmPerS, order)) return true;
  displacement = true;
  return ConvertsTo(s->unit, m7100::kUnitMicrometer, order);
}

int Instrument::FindVelocityChannel(int n, int& order) {
  int displacementChannel = -1;
  int displacementOrder = 0;
  // n only selects the board. The first used channel that converts to velocity wins, and the first
  // displacement channel is kept as a reserve: if channel 4 gives displacement and 5 velocity, the
  // result is 5.
  for (int c : GetSameBoardChannels(n)) {
    int channelOrder = 0;
    bool displacement = false;
    if (!IsChannelUsed(c) || !GetChannelUnitIndex(c, channelOrder, displacement)) continue;
    if (!displacement) {
      order = channelOrder;
      return c;
    }
    if (displacementChannel < 0) {
      displacementChannel = c;
      displacementOrder = channelOrder;
    }
  }
  // Also reached for a negative n or one past the table, whose channel list is empty. order is not
  // written in this case.
  if (displacementChannel < 0) throw std::runtime_error("No velocity or displacement channel on the board");
  order = displacementOrder;
  return displacementChannel;
}

// ---- Brand, device and modules

const char* Instrument::GetBrandName() const { return kBrandNames[brand < kBrandCount ? brand : 0]; }

CString Instrument::GetBrandText() {
  // Reads the shared Instrument, as the method has no object of its own. Brand 0 gives an empty
  // text here, where GetBrandName gives "None".
  const std::uint8_t b = GetInstrument().brand;
  if (b == 0 || b >= kBrandCount) return CString();
  return CString(pm::Utf8ToWide(kBrandNames[b]));
}

const wchar_t* Instrument::BrandCodeOf(int b) { return b >= 0 && b < kBrandCount ? kBrandCodes[b] : nullptr; }

void Instrument::ApplyBrandCode() {
  // A brand without a short code leaves brandCode as it was.
  if (const wchar_t* code = BrandCodeOf(brand)) brandCode = code;
}

bool Instrument::IsSplashBrand() const { return brand == kSplashBrand || brandCode == BrandCodeOf(kSplashBrand); }

void Instrument::SetBrandIndex(int b) {
  if (b == brand || b < 0 || b >= kBrandCount) return;
  brand = static_cast<std::uint8_t>(b);
  InstrumentGlobals::SetAnglesCountingDefault(IsBrandAllowed());
  MainLog.WriteLog(0, L"Instruemnt: brand: %hs", kBrandNames[brand]);
}

void Instrument::SetBrandByName(const char* name) {
  // Null, an unknown name and a name in other letter case all end at 0, so they reset the brand
  // and do not keep it.
  int found = 0;
  for (int i = 0; name && i < kBrandCount; ++i) {
    if (std::strcmp(name, kBrandNames[i]) == 0) found = i;
  }
  SetBrandIndex(found);
}

bool Instrument::SetBrand(int b) {
  // Brand 0 cannot be chosen here, though SetBrandIndex takes it. False means that nothing was
  // changed or saved; on success the angle counting setting itself follows, not just its default.
  if (b <= 0 || b >= kBrandCount || b == brand) return false;
  SetBrandIndex(b);
  GetInstrumentGlobals().SetAnglesCounting(IsBrandAllowed());
  GetSettingsStore().SaveGlobals();
  return true;
}

void Instrument::LoadBrand() { LoadBrand(AppPaths::Get().GetBrandFilePath()); }

void Instrument::LoadBrand(const std::wstring& brandFile) {
  MainLog.WriteLog(0, L"Instruemnt: Loading brand...");
  // A file that is missing, or that cannot be opened or read, leaves the brand as it is.
  std::string text;
  if (const int read = ReadWholeFile(brandFile, text); read != m7100::NoError) {
    // A missing file is passed over without a log line. The error code has to be read before
    // another system call can replace it.
    if (::GetLastError() != ERROR_FILE_NOT_FOUND) MainLog.WriteLog(0, L"Instruemnt: brand file not read (%d)", read);
    return;
  }
  // Only the first word counts, so blanks and line ends around it do not matter. An empty file
  // gives an empty word and with it brand 0.
  std::istringstream in(text);
  std::string word;
  in >> word;
  SetBrandByName(word.c_str());
}

std::vector<int> Instrument::GetModuleIds(int interfaceStyle) {
  const bool newLook = interfaceStyle >= 2;
  // The order is part of the result and not numeric; GetDeviceIds passes it on to the keywords.
  // Style 2 gives 1, 2, 3, 5, 4, 19, 8, 6, 7, 9, 11, 12, 14, 18, and a lower style the same
  // without 19 and 18.
  std::vector<int> ids = {1, 2, 3, 5, 4};
  if (newLook) ids.push_back(19);
  for (int id : {8, 6, 7, 9, 11, 12, 14}) ids.push_back(id);
  if (newLook) ids.push_back(18);
  return ids;
}

std::vector<std::string> Instrument::GetDeviceIds(int interfaceStyle) {
  std::vector<std::string> keywords;
  for (int id : GetModuleIds(interfaceStyle)) keywords.push_back(GetModulKeyword(id));
  return keywords;
}

void Instrument::GetDeviceInfo(DeviceInfo& out) const {
  const InstrumentGlobals& globals = GetInstrumentGlobals();
  if (!globals.IsInstrumentMode()) {
    out.model = "PanelMirror";
  } else {
    out.model = globals.interfaceStyle == 0 ? "KT9" : globals.interfaceStyle == 1 ? "KT9 II" : "PX6";
  }
  out.serialNumber = serialNumber;
  out.version = TextToMultiByte(GetVersionText().GetString(), CP_ACP).GetString();
  out.acPerBoard = acPerBoard;
  out.dcPerBoard = dcPerBoard;
  out.boards = physicalBoards;
  // 6 entries on 2 boards give 3 positions; the test avoids a division by zero when there are no
  // boards.
  out.multiplexerPositions = physicalBoards == 0 ? 0 : totalBoards / physicalBoards;
  out.moduleKeywords = GetDeviceIds(globals.interfaceStyle);
}

CString Instrument::GetComputerNameText() {
  // Windows limits this name to 15 characters, so 16 leaves room for the terminating zero.
  wchar_t name[16] = {};
  DWORD size = 16;
  if (!GetComputerNameW(name, &size)) return CString();
  return CString(name);
}

// ---- Recent lists

namespace {

template <class T, class Same>
void AddRecent(std::vector<T>& list, const T& value, std::size_t limit, Same same) {
  // The newest value is at the end. With a limit of 3 and the list a, b, c, adding a again gives
  // b, c, a, and adding d gives b, c, d. A repeated value removes its old place, so nothing else
  // has to leave the list.
  const auto it = std::find_if(list.begin(), list.end(), [&](const T& v) { return same(v, value); });
  if (it != list.end()) {
    list.erase(it);
  } else if (list.size() >= limit) {
    list.erase(list.begin());
  }
  list.push_back(value);
}

}  // namespace

void Instrument::AddRecentBearing(const BearingEntry& entry) {
  AddRecent(recentBearings, entry, kMaxRecentBearings,
            [](const BearingEntry& a, const BearingEntry& b) { return a == b; });
}

void Instrument::AddPhaseShiftFrequency(double frequency) {
  // Frequencies are compared exactly, so 50.0 and 50.01 are two entries.
  AddRecent(phaseShiftFrequencies, frequency, kMaxPhaseShiftFrequencies, [](double a, double b) { return a == b; });
}

Instrument& GetInstrument() {
  // Created at the first call, and C++ makes that initialisation thread-safe. Later access to the
  // object takes no lock here.
  static Instrument instrument;
  return instrument;
}

void InstallBoardCountsReader() {
  // The counts are read at each call of the reader, so it may be installed before InitCnt and
  // follows each later change of the table.
  SetBoardCountsReader([] {
    const Instrument& instrument = GetInstrument();
    return InstrumentBoardCounts{static_cast<int>(instrument.totalBoards), static_cast<int>(instrument.physicalBoards)};
  });
}
