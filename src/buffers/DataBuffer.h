#pragma once
// The measured data of one measurement of one project item: the current record (live
// data handed over by a processor, or a record selected from the item's data file), its
// header, definition and channel descriptors, the record's value arrays, the item's data
// file with its record index, the trends, a reference and the view state of the graphs.
// One subclass per kind of data; the factory (DataBufferFactory.h) picks it from the
// measurement type. A buffer is deleted through this base.
//
// Locking: one recursive critical section per buffer. Processors write and reset under
// it; pages read under it. The data-file operations, NewData and the factory do not take
// it themselves (their callers do or keep processors away). The trend timer's lock is
// taken inside a buffer's lock, never the other way round.

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "buffers/CurveFileList.h"
#include "core/io/StreamFile.h"
#include "datamodel/records/Marker.h"
#include "datamodel/records/MeasHeader.h"
#include "datamodel/records/TrendView.h"
#include "datamodel/sensors/Sensors.h"
#include "files/DataFileIndex.h"
#include "files/ProjectItem.h"
#include "platform/base/Sync.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"

class RecordReadBuffer;
class TrendRing;
class ValueCondition;
struct TrendPoint;
struct ItemValue;
struct MeasEvalSettings;

namespace Json {
class Value;
}

namespace m7100 {

class DataBufferOld;
class ItemOwnerProject;
class Reference;
class SignalSet;
class Stream;
struct Unit;

// Abscissa kinds (the first word of a buffer): the axis its arrays run along.
enum AbscissaKind : std::int32_t {
  kAbscissaSingleValue = 0,  // no axis
  kAbscissaTime = 1,         // seconds
  kAbscissaSpectrum = 2,     // Hz
  kAbscissaOrders = 3,       // Hz
  kAbscissaOctave = 4,       // Hz
  kAbscissaCepstrum = 5,     // seconds
};

// The bounds of a speed condition that the on-line administration links to a buffer.
struct SpeedCondition {
  double lower = 0.0;
  double upper = 0.0;
};

// One reference level of an evaluation drawn over a spectrum.
struct ReferenceLevel {
  double level = 0.0;
  std::int32_t kind = 0;
};

// One unit is compatible with the acceleration unit g and the other measures a force,
// in either order.
bool IsForceAndResponsePair(const Unit& a, const Unit& b);

class DataBuffer {
 public:
  DataBuffer();
  DataBuffer(const DataBuffer&) = delete;
  DataBuffer& operator=(const DataBuffer&) = delete;

  // ---- Virtual operations of the family

  virtual bool IsFrequencyResponse() const { return false; }
  // The signal sets of the frequency-response kinds; empty for the others.
  virtual std::vector<SignalSet*> GetSignalSets();
  virtual std::vector<SignalSet*> GetResultSignalSets();
  // A clone closes only its own stream on the data file. When records were appended to
  // the output stream, the current value goes into the item and the item to the project
  // (FinishOutput) first.
  virtual ~DataBuffer();
  virtual bool IsBinary() const { return false; }
  // The values padded to the on-line value count with copies of the last value (see
  // the definition).
  virtual std::vector<double> FitToOnlineValueCount(const std::vector<double>& values) const;
  // Grows the value arrays to hold count values (never shrinks) and registers them in
  // the array lists; nothing for the kinds with fixed payloads. False, with the arrays
  // as they were, for a negative count or when the memory cannot be had.
  virtual bool Allocate(int count);
  // Sets the kind's values to no value; nothing in the base.
  virtual void ClearValues() {}
  // Takes the other buffer's view state when it holds the same measurement type.
  virtual void CopyViewFrom(const DataBuffer* other);
  virtual void UpdateSignalUnits(bool anglesCounting) { (void)anglesCounting; }
  virtual void UpdateTransforms() {}
  // False for buffers whose records are not kept in a data file.
  virtual bool IsStorable() const { return true; }
  // The set the border files are drawn over; null for all but frequency responses.
  virtual SignalSet* GetMainSignalSet() { return nullptr; }

  // -- records and payloads --

  // Bytes of extra data behind the payload and their writer: only the density kind's
  // histogram; 0 and nothing in the base.
  virtual std::uint32_t GetExtraDataSize() const;
  virtual bool WriteExtraData(Stream& stream);
  // The unit of a channel's values: the current definition's.
  virtual Unit GetUnit(int channel) const;
  // The payload bytes of a record of count values (64 bits: a count from a file may be
  // anything); 0 in the base, which stores no payload.
  virtual std::uint64_t GetDataSize(std::uint32_t count) const;
  // The bytes a stored record of count values must hold before its count may drive an
  // allocation; 0 for the kinds whose payload does not depend on the count.
  virtual std::uint64_t GetMinimumDataSize(std::uint32_t count) const;
  // Current values into the kind's old-format holder and back. False, changing
  // nothing, for a holder of another class (and in the base, which copies nothing).
  virtual bool ExportToOld(DataBufferOld& old);
  virtual bool ImportFromOld(DataBufferOld& old);
  // The old record's payload size; the density kind's is its band layout's.
  virtual std::uint32_t GetOldDataSize(DataBufferOld& old) const;
  // The first value of the kind's main array; null for the kinds without one.
  virtual double* GetDataPointer();
  // Derived values after a record was read or new values were written.
  virtual void PostRead() {}
  // Writes the payload of the current record; the bytes written, 0 at the first failed
  // write (and in the base).
  virtual std::uint64_t WriteData(Stream& stream);
  // Whether WriteData's result is the whole payload of GetDataSize bytes: exactly that
  // many bytes, so a kind without payload succeeds with 0.
  virtual bool IsPayloadWritten(std::uint64_t expected, std::uint64_t written) const;
  // Reads the payload of index entry index into the current values; false in the base.
  virtual bool ReadRecord(int index);

  // ---- The record path (records and payloads)

  // A processor hands over a record whose values it has written (inside the lock).
  // False when a final record could not be written to the open output stream; the file
  // is then as before the record and the trend timer's write-error byte is set.
  bool NewData(const MeasHeader& header, bool finalFlag, bool restartFlag);
  // Back to an empty live record.
  void Reset();
  // Takes over a changed, compatible definition (reset when its values change).
  void UpdateMeasDef(const MeasDef& def);
  // Opens the item's data file in folder for reading and loads its index. A missing
  // file is an item without records (true); a file that exists but cannot be opened,
  // or whose records do not belong to the item, is reported (false). A last record cut
  // short is left out of the index.
  bool OpenFile(const std::wstring& folder, const std::wstring& fileName);
  // The output stream of a measurement: the item's data file opened for appending
  // (created when missing).
  bool OpenOutputFile(const std::wstring& folder);
  bool CloseOutputFile();
  // Shows the record with exactly this time, else returns to the live record.
  void Select(const FILETIME& time);
  // Shows record index of the index; false (and no data) past the end or for a record
  // whose counts do not fit its payload and the file.
  bool SelectRecord(int index);
  // The payload bytes of record index, undecoded; false past the end.
  bool ReadRawPayload(int index, RecordReadBuffer& buffer);
  int ExtendTimeRange(FILETIME& first, FILETIME& last) const;
  bool FindFirstRecordNotBefore(const FILETIME& time, FILETIME& result) const;
  bool FindLastRecordNotAfter(const FILETIME& time, FILETIME& result) const;
  // Strict neighbours for stepping: the first record later than the time / the last one
  // earlier, taken into limit only when earlier / later than it. True when one exists.
  bool FindFirstRecordAfter(const FILETIME& time, FILETIME& limit) const;
  bool FindLastRecordBefore(const FILETIME& time, FILETIME& limit) const;
  // Appends the unsaved live record to the item's data file. True when written or when
  // there is nothing to write; false when the file cannot be opened or written, with
  // the file as before and the record still unsaved.
  bool AppendToFile(const std::wstring& folder, const FILETIME& time, const std::wstring& fileName);
  // Cuts the last record off the data file when its time is the given one.
  bool DeleteLastRecord(const FILETIME& time, const std::wstring& folder);
  bool StoreItemToProject();
  // Empties the live trend when there is one (a composite kind resets its parts' trends).
  void ClearLiveTrend();

  // -- values and trends --

  // Rows of the kind's trends (both trends have the same rows); 0 for kinds without.
  virtual int GetTrendRowCount() const { return 0; }
  // Appends the current record as a point of the live trend; nothing for kinds
  // without rows. The new-data path calls it under the buffer's lock.
  virtual void PushTrendPoint() {}
  // The row count of the history trend.
  virtual int GetTrendRows() const { return GetTrendRowCount(); }
  // Fills the history trend from the record index, oldest entry first.
  virtual void RebuildTrend() {}
  // Time, speed and status of the entry's header (the record index of the point is 0);
  // the values of the kind from the entry's stored values, no value in the base.
  virtual void FillTrendPoint(TrendPoint& point, const DataFileIndexEntry& entry) const;
  // The same from the live header and the current values.
  virtual void FillCurrentTrendPoint(TrendPoint& point) const;
  // The record's value array and its length; null and 0 for kinds without one.
  virtual double* GetValues() { return nullptr; }
  virtual int GetValueCount() const { return 0; }
  virtual bool HasValueArray() const { return false; }
  virtual int GetArrayLength() const { return 0; }
  // The step of the current definition's abscissa; the start of a spectrum's.
  virtual double GetAbscissaStep() const;
  virtual double GetAbscissaStart() const { return 0.0; }
  virtual bool IsDensity() const { return false; }
  // Writes the kind's record as text lines; nothing in the base.
  virtual void DumpDebug(std::ostream& out) const { (void)out; }
  virtual bool IsSingleValue() const { return false; }
  // Points and times of the history trend; 0 and null without one.
  virtual int GetHistoryCount() const;
  virtual const FILETIME* GetHistoryTimes() const;
  virtual bool HasMinMax() const { return false; }
  virtual double GetMinimum() const { return 0.0; }
  virtual double GetMaximum() const { return 0.0; }
  virtual bool IsAmplitudePhase() const { return false; }

  // Replaces the live trend: stores the trend-enabled byte and, for a kind with rows,
  // allocates a ring keeping start points in capacity slots.
  void ResetTrendRing(int start, int capacity, BYTE trendEnabled);
  // Replaces the history trend by one sized for the record index (at least 2 slots)
  // counting seconds from the origin, and fills it (RebuildTrend).
  void BuildTrendFromIndex(const FILETIME& origin);
  // The live trend's display window (TrendRing::UpdateWindow); nothing without one.
  void GetTrendSeries(FILETIME& start, FILETIME& end, double& startSeconds, double& endSeconds, std::int64_t span);
  const TrendRing* GetLiveTrend() const { return liveTrend_.get(); }
  TrendRing* GetLiveTrend() { return liveTrend_.get(); }
  const TrendRing* GetHistoryTrend() const { return historyTrend_.get(); }

  // Readers of a record's payload arrays at the entry's payload offset. A record whose
  // payload cannot hold the arrays, or a failed seek or read, gives no value in every
  // place of the arrays and false; n outside 0..the payload's doubles is refused.
  bool ReadEntryArrays(const DataFileIndexEntry& entry, double* a, double* b, double* c, double* d, int n);
  bool ReadRecordArrays(int index, double* a, double* b, double* c, double* d, int n);
  // n + 3 doubles; records holding decibels are made linear with the unit's reference.
  bool ReadOctaveRecord(int index, double* values, int n);
  // Records written before levels were stored linearly (the header's linear flag 0)
  // hold decibels: their values become linear in place, against the decibel reference
  // of the record's unit. No value stays no value; a linear record is left alone.
  static void MakeStoredLevelsLinear(const DataFileIndexEntry& entry, double* values, std::uint32_t count);
  // n doubles.
  bool ReadRecordPayload(int index, double* values, int n);
  // count doubles of the entry's payload from value first on; false, reading nothing,
  // when they lie beyond the payload or the file or the stream cannot be read.
  bool ReadPayloadDoubles(const DataFileIndexEntry& entry, std::uint64_t first, double* out, std::uint32_t count);
  // The same from another stream on the data file (a read window for a whole rebuild).
  static bool ReadPayloadDoubles(Stream& stream, const DataFileIndexEntry& entry, std::uint64_t first, double* out,
                                 std::uint32_t count);
  // The entry's payload holds that many doubles.
  bool PayloadHolds(const DataFileIndexEntry& entry, std::uint64_t values) const;

  // The first main value array; null when there is none.
  double* GetFirstChannelArray() const;
  // With arrays set the main plus derived arrays; else the history trend's row count
  // (plus the speed row of an amplitude/phase buffer), 0 without a history trend.
  int GetRecordChannelCount(bool arrays) const;
  // History row of channel i (an amplitude/phase buffer has the speeds at the index
  // after its main arrays); null without a history trend or past its rows.
  const double* GetChannelValueCount(int i) const;
  int GetHistoryChannelCount() const;
  // True with the selected record when the last lookup by time found one; otherwise
  // false, index -1 and the records before and after the last searched time.
  bool GetRecordSelection(int& index, int& before, int& after) const;
  const double* GetHistorySpeeds() const;
  // The units of AC descriptors 0 and 1 of the current record are an acceleration
  // and a force, in either order.
  bool HasForceAndResponseSensors() const;
  // The item values a data record or the current record gives (TrendPoint values as
  // value, minimum and maximum, the speed as auxiliary value, valid flags).
  void FillItemValue(ItemValue& value, const DataFileIndexEntry& entry) const;
  void FillCurrentItemValue(ItemValue& value) const;

  // -- conditions, references and durations --

  // Deletes the loaded reference and loads the item's reference from the project's
  // references, else from "Ref_%05d.bin" in the folder. True also when there is none.
  virtual bool LoadReference(const std::wstring& folder);
  // Reads a reference value from the stream (the project's references file when
  // fromProject is set); false, keeping no reference, when it cannot be read.
  virtual bool ReadReference(Stream& stream, bool fromProject);
  // Stores a value condition (not owned); false, storing nothing, for kinds without
  // conditions.
  virtual bool SetCondition(ValueCondition* condition) { (void)condition; return false; }
  // Whether the current value counts under the value condition. Takes the lock itself.
  virtual bool IsValueAccepted() { return true; }
  // Seconds of one block and of a whole measurement in the processing mode, and the time
  // one further block adds (the definition's overlap applied).
  virtual double GetBlockDuration() const;
  // The measurement's duration under a board's measurement settings: its trigger source
  // is the processing mode.
  virtual double GetMeasurementDurationFor(const MeasPlaceSetup& settings) const;
  virtual double GetMeasurementDuration(int processingMode) const;
  virtual double GetOverlap(int processingMode) const;

  // True when a speed condition is linked and x lies outside its bounds.
  bool TestCondition(double x) const;
  // Links another buffer whose value condition decides whether this buffer's value
  // counts; true when linked. Refused (link cleared, false) for a buffer without a
  // condition, for this buffer itself and for a buffer whose own condition chain leads
  // back here: two buffers waiting on each other's lock would deadlock.
  bool SetConditionBuffer(DataBuffer* other);
  DataBuffer* GetConditionBuffer() const { return conditionBuffer_; }
  ValueCondition* GetCondition() const { return valueCondition_; }
  // True when the linked condition buffer does not accept its value.
  bool IsConditionBlocking();
  void SetOnlineLink(SpeedCondition* condition) { speedCondition_ = condition; }
  const Reference* GetReference() const { return reference_.get(); }
  // The tolerance-band files of the item (null when it has none).
  CurveFileList* GetCurveFileList() const { return curveFileList_.get(); }

  // The item value the graphs compare the current value with: the last stored value
  // unless it was stored from the record now shown, else the setup's shown value.
  ItemValue GetStoredValue() const;
  // With data: the item's state flags (1, or 3 for a record with a status), the last
  // stored value kept as the previous one, the current record as the stored value.
  void StoreCurrentValue();
  // The owning project's limit evaluation and limits of the item; nothing and a null
  // value without a project.
  void EvaluateLimits(const Json::Value& entry, Json::Value& result);
  const Json::Value& GetItemExtension() const;
  // A frequency-response buffer with a project takes the item's band files, over its main
  // signal set with the current definition's line spacing and value count; an empty list
  // keeps the old list.
  void LoadBorderSet();
  // Sets the has-data, new-data and final bytes.
  void MarkNewData();
  // Sets the item copy's changed flag and hands the item to the project (ReplaceItem
  // with option 0).
  void MarkItemChanged();
  void NotifyItemChanged(int option);
  void SetItemName(const char* name, std::uint32_t codePage);
  void SetMeasEvalSettings(const MeasEvalSettings& settings);
  // Replaces the item copy by the project's item of the same id when that is a
  // measurement of the same type.
  void RefreshItemFromProject();
  // Copies a descriptor into place i of the buffer's own lists; false, changing
  // nothing, when there is no place i.
  bool SetAcChannelDescriptor(int i, const AcSensor& descriptor);
  bool SetDcChannelDescriptor(int i, const DcSensor& descriptor);
  // Current header, definition and AC descriptors on the buffer's own ones; the value
  // count from the item's definition.
  void UseItemRecordState();
  // Opens the item's existing "Data_%05d.bin" in the folder for reading and writing.
  bool OpenFileForUpdate(const std::wstring& folder);

  // ---- Lock

  void Lock() { lock_.Lock(); }
  void Unlock() { lock_.Unlock(); }

  // ---- Queries of the current record

  // Under the lock: with data and a measurement time (header offset 12) other than the
  // caller's, copies it to the caller and answers true.
  bool GetNewerDataTime(FILETIME& time);
  // True without data; else whether the averages done reached the definition's count,
  // or the final byte when the definition has no count.
  bool IsAveragingComplete() const;
  // Main array i, or derived array i - main count, advanced by the leading-value count;
  // null past both lists.
  double* GetArrayPointer(int i) const;
  int GetArrayCount() const { return static_cast<int>(mainArrays_.size() + derivedArrays_.size()); }
  // The current record's parts from their first value on (leading values included), as
  // the on-line link packs them: double arrays (main, then derived), byte arrays, the
  // 79-byte and the 56-byte result blocks.
  const std::vector<double*>& GetMainArrays() const { return mainArrays_; }
  const std::vector<double*>& GetDerivedArrays() const { return derivedArrays_; }
  const std::vector<BYTE*>& GetByteArrays() const { return byteArrays_; }
  const std::vector<BYTE*>& GetResultBlocks() const { return blocks_; }
  const std::vector<BYTE*>& GetExtraResultBlocks() const { return extraBlocks_; }
  // Entry i of the current record's descriptors; the shared default one when out of range.
  const AcSensor& GetAcChannelDescriptor(int i) const;
  const DcSensor& GetDcChannelDescriptor(int i) const;
  int GetAbscissaKind() const { return abscissaKind_; }
  // Value-kind code i, 0 past the end.
  int GetChannelKind(int i) const;
  const std::vector<std::int32_t>& GetChannelKinds() const { return valueKinds_; }
  // Points of one revolution on the abscissa; 0 without data (see the definition).
  int GetPointsPerRevolution() const;
  // The first marker of the kind in the channel's list; null when the channel has no
  // list or the list has no such marker.
  Marker* LookupChannelEntry(int channel, int kind);
  const Marker* LookupChannelEntry(int channel, int kind) const;

  // ---- Creation (DataBufferFactory.h)

  // A new buffer for the same item copy and owner project with the same record index
  // and its own stream on the same data file. Null when no buffer can be made.
  std::unique_ptr<DataBuffer> Clone() const;
  // The shared default descriptors written into the live descriptor lists, one place
  // per entry of the current definition's AC and DC channel lists (growing them).
  void InitChannelDescriptors();
  // Gives the buffer its item copy and owner project and a clean live state (the
  // creation for an item calls it).
  void AttachItem(const ProjectItem& item, ItemOwnerProject* project);
  // When records were appended to the output stream: stores the current value into the
  // item and hands the item to the owner project, then clears the byte. It must run
  // while the kind's values still answer: holders call it before deleting, and the
  // kinds whose item value differs from the base's call it in their destructors.
  void FinishOutput();

  // ---- Fields for readers

  bool HasData() const { return hasData_ != 0; }
  bool IsUnsaved() const { return unsaved_ != 0; }
  // A buffer holding a record marks it for the next save (written again after a clear).
  void MarkUnsaved() {
    if (hasData_ != 0) unsaved_ = 1;
  }
  // The record was stored: nothing left to save.
  void ClearUnsaved() { unsaved_ = 0; }
  // A page that reads a stored record into the buffer itself says it holds data (or none).
  void SetHasData(bool on) { hasData_ = on ? 1 : 0; }
  bool IsNewData() const { return newData_ != 0; }
  bool IsFinal() const { return final_ != 0; }
  void SetNewData(bool on) { newData_ = on ? 1 : 0; }
  // Whether what the graphs show of the buffer changed since a graph last drew it. Kept
  // apart from the new-data byte, which the dependent processors consume: a graph that
  // cleared that one would starve them. Set by every change of the shown content.
  bool IsDisplayChanged() const { return displayChanged_ != 0; }
  void SetDisplayChanged(bool on) { displayChanged_ = on ? 1 : 0; }
  // A new measurement's first record is not final until its processor says so.
  void ClearFinal() { final_ = 0; }
  bool IsClone() const { return isClone_ != 0; }
  BYTE GetFlagByte() const { return flagByte_; }
  // The count-down of a measurement shown by time: whether it is shown and the seconds
  // shown, written by the processor under the lock.
  bool IsProgressByTime() const { return progressByTime_ != 0; }
  void SetProgressByTime(bool on) { progressByTime_ = on ? 1 : 0; }
  int GetProgressSeconds() const { return progressSeconds_; }
  void SetProgressSeconds(int seconds) { progressSeconds_ = seconds; }
  // Not 0: the measurement runs without waiting for a trigger and sends no on-line cell.
  std::uint32_t GetFreeRun() const { return freeRun_; }
  void SetFreeRun(std::uint32_t word) { freeRun_ = word; }
  void SetFlagByte(BYTE value) { flagByte_ = value; }
  const FILETIME& GetLastDataTime() const { return lastDataTime_; }
  std::uint32_t GetLastAverageCount() const { return lastAverageCount_; }
  int GetLeadingValueCount() const { return leadingValueCount_; }

  bool HasSpeedOverride() const { return speedOverride_ != 0; }
  double GetOverrideSpeed() const { return overrideSpeed_; }
  void SetSpeedOverride(bool on) { speedOverride_ = on ? 1 : 0; }
  void SetOverrideSpeed(double speed) { overrideSpeed_ = speed; }

  std::vector<std::pair<double, double>>& GetOnlineValues() { return onlineValues_; }
  const std::vector<std::pair<double, double>>& GetOnlineValues() const { return onlineValues_; }

  std::map<std::int32_t, MarkerList>& GetMarkerLists() { return markerLists_; }
  const std::map<std::int32_t, MarkerList>& GetMarkerLists() const { return markerLists_; }
  std::map<std::int32_t, std::vector<ReferenceLevel>>& GetReferenceLevels() { return referenceLevels_; }
  // Indexes of the points the user marked on the curve (the point tables list them).
  std::vector<std::int32_t>& GetMarkedPoints() { return markedPoints_; }
  const std::vector<std::int32_t>& GetMarkedPoints() const { return markedPoints_; }
  const std::map<std::int32_t, std::vector<ReferenceLevel>>& GetReferenceLevels() const { return referenceLevels_; }
  // A hidden level-line set stays in the buffer but is not drawn; every set starts shown.
  void SetReferenceLevelsVisible(std::int32_t id, bool visible) {
    if (visible) hiddenReferenceLevels_.erase(id);
    else hiddenReferenceLevels_.insert(id);
  }
  bool AreReferenceLevelsVisible(std::int32_t id) const { return hiddenReferenceLevels_.count(id) == 0; }

  const MeasHeader& GetHeader() const { return *currentHeader_; }
  const MeasDef& GetCurrentMeasDef() const { return *currentDef_; }
  const std::vector<AcSensor>& GetAcChannelDescriptors() const { return *currentAc_; }
  const std::vector<DcSensor>& GetDcChannelDescriptors() const { return *currentDc_; }
  MeasHeader& GetLiveHeader() { return liveHeader_; }
  const MeasHeader& GetLiveHeader() const { return liveHeader_; }
  std::vector<AcSensor>& GetLiveAcDescriptors() { return liveAc_; }
  std::vector<DcSensor>& GetLiveDcDescriptors() { return liveDc_; }

  ProjectItem& GetItem() { return item_; }
  const ProjectItem& GetItem() const { return item_; }
  MeasDef& GetMeasDef() { return item_.node.measurement.definition; }
  const MeasDef& GetMeasDef() const { return item_.node.measurement.definition; }
  // Marked for measuring: the item is chosen for the next measurement run.
  bool IsMarked() const { return item_.node.measurement.valid != 0; }
  ItemOwnerProject* GetProject() const { return project_; }
  void SetProject(ItemOwnerProject* project) { project_ = project; }

  TrendView& GetView() { return view_; }
  const TrendView& GetView() const { return view_; }
  const DataFileIndex& GetIndex() const { return index_; }
  const std::wstring& GetFileName() const { return fileName_; }
  // The path of the open data stream; empty while it is closed.
  const std::wstring& GetDataStreamPath() const { return dataStreamPath_; }
  bool IsDataStreamOpen() { return dataStream_.IsOpen(); }
  StreamFile& GetDataStream() { return dataStream_; }

  // The shared default descriptors of channels the record does not describe.
  static const AcSensor& DefaultAcDescriptor();
  static const DcSensor& DefaultDcDescriptor();

 protected:
  // How OpenDataStream opens the item's data file.
  enum class StreamMode { Read, ReadWrite, Append };

  // Current header, definition and descriptors on the live record; the live value count
  // from the item's definition.
  void PointAtLiveRecord();
  // State bytes 0, 0, 1, 0; header words at 87, 61 and 99 cleared; the live trend
  // emptied when trending; then ClearValues.
  void ResetLiveState();
  // Opens the data stream on path and remembers the path (a clone opens its own stream
  // from it). Closes a stream that is still open first.
  bool OpenDataStream(const std::wstring& path, StreamMode mode);
  void CloseDataStream();

  // 1. abscissa kind, 2. value-kind codes.
  std::int32_t abscissaKind_ = kAbscissaSingleValue;
  std::vector<std::int32_t> valueKinds_;
  // 3.-7. the arrays graphs and exports read; owned by the kind.
  std::vector<double*> mainArrays_;
  std::vector<double*> derivedArrays_;
  std::vector<BYTE*> byteArrays_;
  std::vector<BYTE*> blocks_;
  std::vector<BYTE*> extraBlocks_;
  // 8. leading values of each array that are not channel values.
  std::int32_t leadingValueCount_ = 0;
  // 9., 10. filled by evaluations, read by graphs.
  std::map<std::int32_t, MarkerList> markerLists_;
  std::map<std::int32_t, std::vector<ReferenceLevel>> referenceLevels_;
  std::set<std::int32_t> hiddenReferenceLevels_;
  std::vector<std::int32_t> markedPoints_;
  // 11. state bytes. The engine's thread sets them while the page's keys and views ask
  // them without the engine's lock (the values themselves are read under it).
  std::atomic<BYTE> hasData_{0};
  std::atomic<BYTE> unsaved_{0};
  std::atomic<BYTE> newData_{1};
  std::atomic<BYTE> final_{0};
  std::atomic<BYTE> displayChanged_{1};
  // 12.
  std::int32_t spareIndex_ = -1;
  // 13., 14. the change stamp of the buffer.
  FILETIME lastDataTime_{};
  std::uint32_t lastAverageCount_ = 0;
  // 15.
  BYTE flagByte_ = 0;
  BYTE progressByTime_ = 0;
  std::int32_t progressSeconds_ = 0;
  std::uint32_t freeRun_ = 0;
  BYTE speedOverride_ = 0;
  double overrideSpeed_ = 0.0;
  // 16.
  std::vector<std::pair<double, double>> onlineValues_;
  // 17.
  CCriticalSection lock_;
  // 18. not owned.
  ValueCondition* valueCondition_ = nullptr;
  DataBuffer* conditionBuffer_ = nullptr;
  SpeedCondition* speedCondition_ = nullptr;
  BYTE recordsAppended_ = 0;
  // 19., 20. the item's data file and its record index.
  StreamFile dataStream_;
  std::wstring dataStreamPath_;
  DataFileIndex index_;
  // 21.-23. owned.
  std::unique_ptr<Reference> reference_;
  std::unique_ptr<CurveFileList> curveFileList_;
  BYTE trendEnabled_ = 0;
  std::unique_ptr<TrendRing> liveTrend_;
  std::unique_ptr<TrendRing> historyTrend_;
  // 24. not owned; null for buffers without a project.
  ItemOwnerProject* project_ = nullptr;
  // 25.-27. the live record and the item copy.
  MeasHeader liveHeader_;
  ProjectItem item_;
  std::vector<AcSensor> liveAc_;
  std::vector<DcSensor> liveDc_;
  // 28. the live record's or into the selected index entry.
  const MeasHeader* currentHeader_ = nullptr;
  const MeasDef* currentDef_ = nullptr;
  const std::vector<AcSensor>* currentAc_ = nullptr;
  const std::vector<DcSensor>* currentDc_ = nullptr;
  // 29.
  std::wstring fileName_;
  // 30.
  TrendView view_;
  // 31.
  BYTE isClone_ = 0;

 private:
  // Records and payloads: writes the final live record to the open output stream.
  bool WriteLiveRecord();
  // Whether entry index's counts fit its payload and the payload fits the file.
  bool IsRecordReadable(int index);
};

}  // namespace m7100
