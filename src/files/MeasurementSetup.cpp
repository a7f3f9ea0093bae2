/*
 * Stores, copies and compares the setup of a measurement together with its latest values, as
 * nested chunks opened with their size. MeasurementSetup::Write takes the total from ChunkSize and
 * then sends the definition, evaluation settings, current value, delay, regulator, value copies
 * and speed source; Read follows the same order from a fresh setup. The delay and regulator are
 * switched by flag bytes, while the value copies and the speed source are present when their
 * pointers are set. The conditions in ChunkSize must match those in Write, or the announced size
 * differs from the bytes that follow.
 */
#include "files/MeasurementSetup.h"

#include <algorithm>
#include <utility>

#include "core/io/Chunk.h"
#include "core/io/Stream.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/sensors/SpeedSourceParam.h"

namespace {

// Length word to the end, with the definition, the evaluation settings and every
// optional part left out (the value copies and the speed source as empty chunks).
constexpr std::uint32_t kSetupFixedBytes = 102;
// Length word 4, two bytes, the interval 4, three list counts 12, the option byte, and the last
// two words 8: 31 bytes with empty lists.
constexpr std::uint32_t kRegulatorFixedBytes = 31;
// The length word, the fixed fields and the count word of the list, without the display unit and
// the list entries. Resizing one of the arrays changes this number.
constexpr std::uint32_t kEvalFixedBytes = 176;
// An empty chunk is only its length word.
constexpr std::uint32_t kEmptyChunk = 4;

// A failed position query also gives false, so the callers below skip the nested part instead of
// failing at this point.
bool Inside(ChunkReader& reader) {
  bool inside = false;
  return reader.IsInside(inside) && inside;
}

// The count goes first, so an empty list still takes 4 bytes and three values take 4 + 3 x 8 = 28.
bool WriteDoubles(m7100::Stream& s, const std::vector<double>& values) {
  if (!s.WriteU32(static_cast<std::uint32_t>(values.size()))) return false;
  for (double v : values) {
    if (!s.WriteDouble(v)) return false;
  }
  return true;
}

// The element count comes from the array type, so the array's declaration decides how many values
// go into the chunk.
template <class T, std::size_t N, class WriteOne>
bool WriteEach(const T (&values)[N], WriteOne writeOne) {
  for (const T& v : values) {
    if (!writeOne(v)) return false;
  }
  return true;
}

// Stops at the first failure; later elements keep the values they had.
template <class T, std::size_t N, class ReadOne>
bool ReadEach(T (&values)[N], ReadOne readOne) {
  for (T& v : values) {
    if (!readOne(v)) return false;
  }
  return true;
}

// FILETIME is a plain Windows structure without a comparison operator of its own.
bool SameFileTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

bool SameDoubles(const std::vector<double>& a, const std::vector<double>& b) {
  // With both ends given, std::equal returns false for lists of different length. Two NaNs at the
  // same position count as equal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](double x, double y) { return EqualOrBothNaN(x, y); });
}

template <class T>
bool SameOptional(const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
  // One present and one missing differ; two missing are equal. Past this line both pointers are in
  // the same state, so testing one is enough.
  if (static_cast<bool>(a) != static_cast<bool>(b)) return false;
  return !a || *a == *b;
}

// Makes a separate object, so that the two setups never share a value copy.
template <class T>
std::unique_ptr<T> CopyOf(const std::unique_ptr<T>& source) {
  return source ? std::make_unique<T>(*source) : nullptr;
}

}  // namespace

// ---- ItemValue

bool ItemValue::Write(m7100::Stream& s) const {
  ChunkWriter writer(s);
  // Length word 4, flags 1, time 8, four doubles 32 and status 4 make 49 bytes. The time goes out
  // low word first, and Read expects it so.
  return writer.Begin(kChunkSize) && s.WriteU8(flags) && s.WriteU32(time.dwLowDateTime) &&
         s.WriteU32(time.dwHighDateTime) && s.WriteDouble(auxiliary) && s.WriteDouble(value) &&
         s.WriteDouble(minimum) && s.WriteDouble(maximum) && s.WriteU32(status) && writer.End();
}

bool ItemValue::Read(m7100::Stream& s) {
  *this = ItemValue();
  ChunkReader r(s);
  return r.Begin() && r.ReadU8(flags) && r.ReadU32(time.dwLowDateTime) && r.ReadU32(time.dwHighDateTime) &&
         r.ReadDouble(auxiliary) && r.ReadDouble(value) && r.ReadDouble(minimum) && r.ReadDouble(maximum) &&
         r.ReadU32(status) && r.End();
}

bool ItemValue::operator==(const ItemValue& o) const {
  // Undefined numbers may be NaN, which plain == would report as different from its own copy.
  return flags == o.flags && SameFileTime(time, o.time) && EqualOrBothNaN(auxiliary, o.auxiliary) &&
         EqualOrBothNaN(value, o.value) && EqualOrBothNaN(minimum, o.minimum) &&
         EqualOrBothNaN(maximum, o.maximum) && status == o.status;
}

// ---- OnlineRegulatorParams

std::uint32_t OnlineRegulatorParams::ChunkSize() const {
  // The three counts are in the fixed bytes already, so only the values are added: two relative
  // thresholds and one absolute give 31 + 8 x 3 = 55.
  const std::size_t values = relativeThresholds.size() + absoluteThresholds.size() + minimumThresholds.size();
  return kRegulatorFixedBytes + 8 * static_cast<std::uint32_t>(values);
}

bool OnlineRegulatorParams::Write(m7100::Stream& s) const {
  ChunkWriter writer(s);
  // The three lists follow each other directly, told apart only by their order and counts, so Read
  // must take them in this order.
  return writer.Begin(ChunkSize()) && s.WriteU8(allReadings) && s.WriteU8(checkChanges) &&
         s.WriteU32(saveInterval) && WriteDoubles(s, relativeThresholds) && WriteDoubles(s, absoluteThresholds) &&
         WriteDoubles(s, minimumThresholds) && s.WriteU8(optionByte) && s.WriteU32(secondInterval) &&
         s.WriteU32(reserved) && writer.End();
}

bool OnlineRegulatorParams::Read(m7100::Stream& s) {
  *this = OnlineRegulatorParams();
  ChunkReader r(s);
  // The list reader passes the stream to its callback, which ignores it and reads through the
  // chunk reader like the other fields.
  auto readDouble = [&r](m7100::Stream&, double& v) { return r.ReadDouble(v); };
  return r.Begin() && r.ReadU8(allReadings) && r.ReadU8(checkChanges) && r.ReadU32(saveInterval) &&
         r.ReadList(relativeThresholds, readDouble) && r.ReadList(absoluteThresholds, readDouble) &&
         r.ReadList(minimumThresholds, readDouble) && r.ReadU8(optionByte) && r.ReadU32(secondInterval) &&
         r.ReadU32(reserved) && r.End();
}

bool OnlineRegulatorParams::operator==(const OnlineRegulatorParams& o) const {
  return allReadings == o.allReadings && checkChanges == o.checkChanges && saveInterval == o.saveInterval &&
         SameDoubles(relativeThresholds, o.relativeThresholds) &&
         SameDoubles(absoluteThresholds, o.absoluteThresholds) &&
         SameDoubles(minimumThresholds, o.minimumThresholds) && optionByte == o.optionByte &&
         secondInterval == o.secondInterval && reserved == o.reserved;
}

// ---- MeasEvalSettings

std::uint32_t MeasEvalSettings::AmplitudeMode(std::uint32_t defaultMode) const {
  // A mode of 0 means not set. The own mode wins, then the caller's default, then 3: own 0 with
  // default 2 gives 2, and 0 with 0 gives 3.
  if (amplitudeMode != 0) return amplitudeMode;
  return defaultMode != 0 ? defaultMode : 3;
}

// Reports a state of 2 or more once and resets it to 0, so a second call returns false. States 0
// and 1 are left as they are.
bool MeasEvalSettings::TakeState() {
  if (viewState < 2) return false;
  viewState = 0;
  return true;
}

// Clears the first five view flags. The sixth keeps its value, and viewState is not touched.
void MeasEvalSettings::ResetViewState() { std::fill(viewFlags, viewFlags + 5, std::uint8_t{0}); }

bool IsZeroOrOne(std::uint32_t number) { return number <= 1; }

std::uint32_t MeasEvalSettings::ChunkSize() const {
  // Each list entry adds 4 bytes, so ten entries add 40; their count word is in the fixed bytes.
  return kEvalFixedBytes + m7100::Unit::GetSize() + 4 * static_cast<std::uint32_t>(list.size());
}

bool MeasEvalSettings::Write(m7100::Stream& s) const {
  auto u8 = [&s](std::uint8_t v) { return s.WriteU8(v); };
  auto u32 = [&s](std::uint32_t v) { return s.WriteU32(v); };
  auto f64 = [&s](double v) { return s.WriteDouble(v); };
  ChunkWriter writer(s);
  if (!writer.Begin(ChunkSize())) return false;
  // The numbered fields follow their place in the chunk, counted separately for bytes, words and
  // doubles. Moving one here without moving it in Read would shift the fields after it.
  const bool head = u8(byte1) && WriteEach(words1to5, u32) && WriteEach(doubles1and2, f64) &&
                    WriteEach(words6and7, u32) && u8(byte2) && u32(word8) && f64(double3) &&
                    WriteEach(bytes3and4, u8) && u32(viewMode) && u32(secondViewMode) && u8(byte5) && u32(word9) &&
                    u32(amplitudeMode) && WriteEach(bytes6and7, u8) && f64(double4) && WriteEach(viewFlags, u8) &&
                    WriteEach(words10to15, u32) && u32(viewState) && WriteEach(bytes8to18, u8);
  // The display unit is a nested chunk in the middle of the fields, which is why they are written
  // in two groups.
  if (!head || !displayUnit.WriteChunk(s)) return false;
  // The list count is the last word of this group, so that the entries follow it directly.
  const bool tail = WriteEach(words16and17, u32) && WriteEach(doubles5and6, f64) && WriteEach(words18to20, u32) &&
                    u32(static_cast<std::uint32_t>(list.size()));
  if (!tail) return false;
  for (std::uint32_t entry : list) {
    if (!u32(entry)) return false;
  }
  return writer.End();
}

bool MeasEvalSettings::Read(m7100::Stream& s) {
  *this = MeasEvalSettings();
  ChunkReader r(s);
  auto u8 = [&r](std::uint8_t& v) { return r.ReadU8(v); };
  auto u32 = [&r](std::uint32_t& v) { return r.ReadU32(v); };
  auto f64 = [&r](double& v) { return r.ReadDouble(v); };
  if (!r.Begin()) return false;
  // Mirrors the first group of Write, with the display unit joined to the end of the chain.
  const bool head = u8(byte1) && ReadEach(words1to5, u32) && ReadEach(doubles1and2, f64) &&
                    ReadEach(words6and7, u32) && u8(byte2) && u32(word8) && f64(double3) &&
                    ReadEach(bytes3and4, u8) && u32(viewMode) && u32(secondViewMode) && u8(byte5) && u32(word9) &&
                    u32(amplitudeMode) && ReadEach(bytes6and7, u8) && f64(double4) && ReadEach(viewFlags, u8) &&
                    ReadEach(words10to15, u32) && u32(viewState) && ReadEach(bytes8to18, u8) &&
                    r.ReadUnit(displayUnit);
  if (!head) return false;
  // ReadList takes the count word and the entries that Write sent one by one.
  return ReadEach(words16and17, u32) && ReadEach(doubles5and6, f64) && ReadEach(words18to20, u32) &&
         r.ReadList(list, [&r](m7100::Stream&, std::uint32_t& v) { return r.ReadU32(v); }) && r.End();
}

bool MeasEvalSettings::operator==(const MeasEvalSettings& o) const {
  // The double arrays need their own comparison, because std::equal with plain == would treat two
  // NaNs as different.
  auto sameDoubles = [](const double* a, const double* b, int n) {
    for (int i = 0; i < n; ++i) {
      if (!EqualOrBothNaN(a[i], b[i])) return false;
    }
    return true;
  };
  return byte1 == o.byte1 && std::equal(words1to5, words1to5 + 5, o.words1to5) &&
         sameDoubles(doubles1and2, o.doubles1and2, 2) && std::equal(words6and7, words6and7 + 2, o.words6and7) &&
         word8 == o.word8 && EqualOrBothNaN(double3, o.double3) &&
         std::equal(bytes3and4, bytes3and4 + 2, o.bytes3and4) && viewMode == o.viewMode &&
         secondViewMode == o.secondViewMode && byte5 == o.byte5 && word9 == o.word9 &&
         amplitudeMode == o.amplitudeMode && std::equal(bytes6and7, bytes6and7 + 2, o.bytes6and7) &&
         EqualOrBothNaN(double4, o.double4) && std::equal(viewFlags, viewFlags + 6, o.viewFlags) &&
         std::equal(words10to15, words10to15 + 6, o.words10to15) && viewState == o.viewState &&
         std::equal(bytes8to18, bytes8to18 + 11, o.bytes8to18) && displayUnit == o.displayUnit &&
         std::equal(words16and17, words16and17 + 2, o.words16and17) &&
         sameDoubles(doubles5and6, o.doubles5and6, 2) && std::equal(words18to20, words18to20 + 3, o.words18to20) &&
         list == o.list;
}

// ---- MeasurementSetup

MeasurementSetup::MeasurementSetup() = default;

// The two value copies and the speed source are duplicated, not shared, so either setup can later
// be changed or destroyed without affecting the other.
MeasurementSetup::MeasurementSetup(const MeasurementSetup& o)
    : valid(o.valid),
      stateFlags(o.stateFlags),
      definition(o.definition),
      evalSettings(o.evalSettings),
      reserved1(o.reserved1),
      conditionId(o.conditionId),
      currentValue(o.currentValue),
      delayAfterMinimumFlag(o.delayAfterMinimumFlag),
      delayAfterMinimum(o.delayAfterMinimum),
      reserved2(o.reserved2),
      regulatorFlag(o.regulatorFlag),
      regulator(o.regulator),
      keptValue(CopyOf(o.keptValue)),
      previousValue(CopyOf(o.previousValue)),
      speedSource(o.speedSource ? o.speedSource->Clone() : nullptr),
      processingValue(o.processingValue),
      linkedMeasurementId(o.linkedMeasurementId),
      onlineOutput(o.onlineOutput),
      speedConditionId(o.speedConditionId) {}

MeasurementSetup& MeasurementSetup::operator=(const MeasurementSetup& other) {
  // The copy is made for the parameter of Assign before anything is swapped, so an exception while
  // copying leaves this setup as it was.
  if (this != &other) Assign(other);
  return *this;
}

MeasurementSetup::~MeasurementSetup() = default;

void MeasurementSetup::Assign(MeasurementSetup copy) { Swap(copy); }

// Carries each assignment and the reset in Read. A member missing here would keep its old value
// after both.
void MeasurementSetup::Swap(MeasurementSetup& o) noexcept {
  using std::swap;
  swap(valid, o.valid);
  swap(stateFlags, o.stateFlags);
  swap(definition, o.definition);
  swap(evalSettings, o.evalSettings);
  swap(reserved1, o.reserved1);
  swap(conditionId, o.conditionId);
  swap(currentValue, o.currentValue);
  swap(delayAfterMinimumFlag, o.delayAfterMinimumFlag);
  swap(delayAfterMinimum, o.delayAfterMinimum);
  swap(reserved2, o.reserved2);
  swap(regulatorFlag, o.regulatorFlag);
  swap(regulator, o.regulator);
  swap(keptValue, o.keptValue);
  swap(previousValue, o.previousValue);
  swap(speedSource, o.speedSource);
  swap(processingValue, o.processingValue);
  swap(linkedMeasurementId, o.linkedMeasurementId);
  swap(onlineOutput, o.onlineOutput);
  swap(speedConditionId, o.speedConditionId);
}

ItemValue MeasurementSetup::GetShownValue() const {
  // The kept value comes first, but only with valid flags. Otherwise the previous value is
  // returned whatever its flags, and without one a default value; currentValue is not consulted.
  if (keptValue && keptValue->HasValidFlags()) return *keptValue;
  if (previousValue) return *previousValue;
  return ItemValue();
}

void MeasurementSetup::KeepAsPrevious(const ItemValue& v) {
  // A value that fails either test also removes the older previous value, so that none is left
  // from an earlier reading.
  if (v.HasValidFlags() && m7100::IsDefined(v.value)) {
    // The new copy is built before the old one is freed, so v may refer to the previous value
    // itself.
    previousValue = std::make_unique<ItemValue>(v);
  } else {
    previousValue.reset();
  }
}

void MeasurementSetup::ClearMeasuredState() {
  // Only measured results go; the definition, evaluation settings, regulator and speed source
  // stay. The current value is marked instead of removed because Write always includes it.
  // GetShownValue then returns a default value.
  stateFlags = 0;
  currentValue.MarkInvalid();
  keptValue.reset();
  previousValue.reset();
}

std::uint32_t MeasurementSetup::ChunkSize() const {
  // The fixed 102 bytes already hold the 49-byte current value, a 5-byte delay chunk and three
  // empty chunks of 4 for the value copies and the speed source.
  std::uint32_t size = kSetupFixedBytes + definition.ChunkSize() + evalSettings.ChunkSize();
  if (delayAfterMinimumFlag == 1) size += 4;
  if (regulatorFlag == 1) size += regulator.ChunkSize();
  // The fixed bytes hold an empty chunk for this copy, so only the difference is added: 49 - 4 =
  // 45.
  if (keptValue) size += ItemValue::kChunkSize - kEmptyChunk;
  if (previousValue) size += ItemValue::kChunkSize - kEmptyChunk;
  return size + SpeedSourceChunkSize(speedSource.get()) - kEmptyChunk;
}

namespace {

bool WriteOptionalValue(m7100::Stream& s, const std::unique_ptr<ItemValue>& value) {
  if (value) return value->Write(s);
  // A missing copy still takes an empty chunk. It holds the place, so the reader cannot mistake
  // the previous value for the kept one.
  ChunkWriter writer(s);
  return writer.WriteEmptyNested();
}

// A value copy read into a fresh block; dropped when the read fails.
bool ReadOptionalValue(ChunkReader& r, m7100::Stream& s, std::unique_ptr<ItemValue>& value) {
  value.reset();
  // At the end of the outer chunk there is no copy to read, which is a success with a null
  // pointer.
  if (!Inside(r)) return true;
  auto read = std::make_unique<ItemValue>();
  if (!read->Read(s)) return false;
  value = std::move(read);
  return true;
}

// A stored copy without valid flags is treated as no copy, so that a set pointer after Read means
// a value with valid flags.
void DropIfNotValid(std::unique_ptr<ItemValue>& value) {
  if (value && !value->HasValidFlags()) value.reset();
}

}  // namespace

bool MeasurementSetup::Write(m7100::Stream& s) {
  ChunkWriter writer(s);
  if (!writer.Begin(ChunkSize()) || !s.WriteU8(valid) || !s.WriteU8(stateFlags) || !definition.Write(s) ||
      !evalSettings.Write(s) || !s.WriteU32(reserved1) || !s.WriteU32(conditionId) || !currentValue.Write(s)) {
    return false;
  }
  ChunkWriter delay(s);
  const bool withDelay = delayAfterMinimumFlag == 1;
  // Length word 4 and flag 1 make 5 bytes, or 9 with the delay. The test for exactly 1 matches the
  // 4 bytes added in ChunkSize.
  if (!delay.Begin(withDelay ? 9 : 5) || !s.WriteU8(delayAfterMinimumFlag) ||
      (withDelay && !s.WriteU32(delayAfterMinimum)) || !delay.End()) {
    return false;
  }
  if (!s.WriteU32(reserved2) || !s.WriteU8(regulatorFlag)) return false;
  // Unlike the value copies, a missing regulator leaves no empty chunk behind; the flag byte alone
  // tells the reader whether one follows.
  if (regulatorFlag == 1 && !regulator.Write(s)) return false;
  return WriteOptionalValue(s, keptValue) && WriteOptionalValue(s, previousValue) &&
         WriteSpeedSource(s, speedSource.get()) && s.WriteDouble(processingValue) &&
         s.WriteU32(linkedMeasurementId) && s.WriteU8(onlineOutput) && s.WriteU32(speedConditionId) &&
         writer.End();
}

bool MeasurementSetup::Read(m7100::Stream& s) {
  Assign(MeasurementSetup());
  // Both flags start at 0 whatever a fresh setup holds, so a stream that ends before the delay
  // chunk gives a setup without a delay.
  delayAfterMinimumFlag = 0;
  regulatorFlag = 0;
  ChunkReader r(s);
  if (!r.Begin() || !r.ReadU8(valid) || !r.ReadU8(stateFlags)) return false;
  if (Inside(r) && !definition.Read(s)) return false;
  if (Inside(r) && !evalSettings.Read(s)) return false;
  if (!r.ReadU32(reserved1) || !r.ReadU32(conditionId)) return false;
  if (Inside(r) && !currentValue.Read(s)) return false;
  if (Inside(r)) {
    ChunkReader delay(s);
    if (!delay.Begin() || !delay.ReadU8(delayAfterMinimumFlag)) return false;
    // The delay word exists only behind a flag of 1; reading it for another flag would run past
    // the 5-byte chunk.
    if (delayAfterMinimumFlag == 1 && !delay.ReadU32(delayAfterMinimum)) return false;
    if (!delay.End()) return false;
  }
  if (!r.ReadU32(reserved2) || !r.ReadU8(regulatorFlag)) return false;
  // The flag announces the regulator, and the position check covers a chunk that ends right after
  // the flag; the default regulator then stays.
  if (regulatorFlag == 1 && Inside(r) && !regulator.Read(s)) return false;
  if (!ReadOptionalValue(r, s, keptValue) || !ReadOptionalValue(r, s, previousValue)) return false;
  DropIfNotValid(keptValue);
  DropIfNotValid(previousValue);
  if (Inside(r) && !ReadSpeedSource(s, speedSource)) return false;
  return r.ReadDouble(processingValue) && r.ReadU32(linkedMeasurementId) && r.ReadU8(onlineOutput) &&
         r.ReadU32(speedConditionId) && r.End();
}

bool MeasurementSetup::operator==(const MeasurementSetup& o) const {
  if (valid != o.valid || stateFlags != o.stateFlags || !(definition == o.definition) ||
      evalSettings != o.evalSettings || reserved1 != o.reserved1 || conditionId != o.conditionId ||
      currentValue != o.currentValue || delayAfterMinimumFlag != o.delayAfterMinimumFlag ||
      delayAfterMinimum != o.delayAfterMinimum || reserved2 != o.reserved2 || regulatorFlag != o.regulatorFlag) {
    return false;
  }
  // The flags are equal by now, so one test serves both sides. Regulator settings that are
  // switched off do not make two setups different.
  if (regulatorFlag == 1 && !(regulator == o.regulator)) return false;
  if (!SameOptional(keptValue, o.keptValue) || !SameOptional(previousValue, o.previousValue)) return false;
  if (static_cast<bool>(speedSource) != static_cast<bool>(o.speedSource)) return false;
  // Equals is called only when both sides have a source, which the line above has settled.
  if (speedSource && !speedSource->Equals(*o.speedSource)) return false;
  return EqualOrBothNaN(processingValue, o.processingValue) && linkedMeasurementId == o.linkedMeasurementId &&
         onlineOutput == o.onlineOutput && speedConditionId == o.speedConditionId;
}
