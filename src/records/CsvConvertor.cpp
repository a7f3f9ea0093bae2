/*
 * Run takes the queued buffers in turn and picks a table layout by the kind of buffer and by
 * current view or stored data. Opening a file finishes the one before it, so one file at most is
 * in work, and Run finishes the last. All text goes through stream_ into fileBuffer_, which passes
 * it on to file_. The Write methods do not test the stream; CheckStream does so after each stored
 * record and each buffer. Failures travel as UtilsError to Run, which drops the unfinished file,
 * while files finished earlier stay.
 */
#include "records/CsvConvertor.h"

#include <memory>
#include <sstream>

#include "analysis/transforms/ChannelTransformList.h"
#include "boards/Instrument.h"
#include "buffers/DataBuffer.h"
#include "buffers/signals/DataBufferOrbit.h"
#include "buffers/signals/DataBufferTime.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/log/Ret.h"
#include "core/text/TextConversion.h"
#include "core/values/ValueFunctions.h"
#include "datamodel/measdef/MeasDef.h"
#include "datamodel/signals/SignalAbscissa.h"
#include "datamodel/signals/SignalSet.h"
#include "datamodel/units/Unit.h"
#include "graphs/axes/AxeNotes.h"
#include "platform/base/LastError.h"
#include "platform/base/TextCodec.h"
#include "records/ExportFile.h"
#include "settings/InstrumentGlobals.h"
#include "settings/texts/TextsMessages.h"
#include "texts/DateTexts.h"
#include "texts/NumberTexts.h"
#include "texts/SensorTexts.h"
#include "texts/SettingStatusTexts.h"
#include "texts/TimeTexts.h"
#include "texts/UnitTexts.h"

namespace {

constexpr DWORD kEndPauseMs = 500;
// These three bytes are the length that AtFileStart compares with, so the two must change
// together.
const char kBom[] = "\xEF\xBB\xBF";

std::string Utf8(const CString& text) { return pm::WideToUtf8(text.GetString()); }

std::string Ansi(const CString& text) {
  CStringA bytes;
  TextToMultiByteTo(text.GetString(), 0, bytes);
  return bytes.GetString();
}

// The cell as a spreadsheet reads it back as one: quoted, with inner quotes doubled,
// when it holds the separator, a quote or a line break.
std::string CsvCell(const std::string& text) {
  // For example, a;"b" becomes "a;""b""" and is read back as one cell.
  if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

// The tacho marks of the record: bit 0 of each status byte; null for kinds without.
const BYTE* TachoMarks(m7100::DataBuffer& buffer) {
  if (auto* time = dynamic_cast<m7100::DataBufferTime*>(&buffer)) return time->GetStatusBytes();
  if (auto* orbit = dynamic_cast<m7100::DataBufferOrbit*>(&buffer)) return orbit->GetStatusBytes();
  return nullptr;
}

}  // namespace

// The channels of a record (or of the history) as the screen shows them.
struct CsvConvertor::Columns {
  // The channel sources point to these units and to detectionName. Both are declared before list,
  // so they are destroyed after it.
  std::vector<m7100::Unit> units;
  // The label of a single-value channel; the sources point into it.
  CString detectionName;
  ChannelTransformList list;

  Columns(m7100::DataBuffer& buffer, bool history) {
    const MeasDef& def = buffer.GetCurrentMeasDef();
    // An overall value's detection (RMS, true peak, ...) only names its column: the value
    // was measured in that detection, so it is no RMS amplitude to be converted to a peak.
    const std::uint32_t* detectionSetting = def.GetDetectionTypePtrConst();
    if (detectionSetting != nullptr) detectionName = FormatDetectionType(detectionSetting);
    const int count = buffer.GetRecordChannelCount(!history);
    // The reserve is needed for more than speed: each source keeps the address of an element, and
    // a reallocation during the loop would leave the earlier addresses dangling.
    units.reserve(static_cast<std::size_t>(count));
    std::vector<ChannelValueSource> sources;
    for (int c = 0; c < count; ++c) {
      units.push_back(buffer.GetUnit(c));
      ChannelValueSource source;
      source.values = history ? buffer.GetChannelValueCount(c) : buffer.GetArrayPointer(c);
      source.kind = buffer.GetChannelKind(c);
      source.measurementUnit = &units.back();
      source.phase0To360 = GetInstrumentGlobals().IsPhase0To360();
      // Null, not an empty text, tells the list that the record has no detection setting.
      source.detectionName = detectionSetting != nullptr ? detectionName.GetString() : nullptr;
      sources.push_back(source);
    }
    list.Init(sources, GetInstrumentGlobals().csvInViewUnit,
              [](const m7100::Unit& unit, const std::int32_t*, const std::int32_t*) {
                return unit.IsNone() ? CString() : FormatUnit(&unit);
              });
  }
};

CsvConvertor::CsvConvertor(bool currentView, const std::string& note) : currentView_(currentView), note_(note) {}

CsvConvertor::~CsvConvertor() {
  // Run writes through file_ and stream_, so the job is ended before they go. A file still
  // unfinished then loses its ".tmp" in the ExportFile destructor.
  EndJob();
  DiscardFile();
}

// Only the pointer is stored, so the buffer must live until the job has ended. The path comes
// without an extension: OpenFile adds it, and in the folder form the path names the folder itself.
// Nothing is checked here; a null buffer or an empty path is passed over in Run.
bool CsvConvertor::AddBuffer(m7100::DataBuffer* buffer, const std::wstring& path) {
  entries_.emplace_back(buffer, path);
  return true;
}

// The current view needs a value array with data in it. For stored data, a single-value buffer
// needs at least one history entry, and an array buffer at least one record in its index.
bool CsvConvertor::CanConvert(m7100::DataBuffer* buffer, bool currentView) {
  if (buffer == nullptr) return false;
  if (currentView) return buffer->HasValueArray() && buffer->HasData();
  if (buffer->IsSingleValue()) return buffer->GetHistoryCount() > 0;
  return buffer->HasValueArray() && buffer->GetIndex().Count() > 0;
}

void CsvConvertor::Run() {
  SetTotal(static_cast<std::int64_t>(entries_.size()));
  SetDone(0);
  try {
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      buffer_ = entries_[i].first;
      path_ = entries_[i].second;
      // An entry that cannot be converted is skipped without a message, and the job goes on with
      // the next.
      if (!path_.empty() && CanConvert(buffer_, currentView_)) {
        if (currentView_) {
          OpenFile(path_);
          WriteAxisAndValues(*buffer_, true);
        } else {
          WriteBuffer(*buffer_);
        }
        SetDone(static_cast<std::int64_t>(i + 1));
      }
      // The stream only remembers a failed write, so it is tested here to end the job before the
      // next buffer is read.
      CheckStream();
    }
    // OpenFile finishes only the file before the new one, so the last file gets its final name
    // here.
    FinishFile();
  } catch (const utils::UtilsError& e) {
    DiscardFile();
    MainLog.WriteLog(0, L"Error while exporting csv");
    Ask(g_TextsMessages.ErrExportCsv, kOk, e.Join(L"\n"));
  }
  // Reached after a success and after a reported failure, so the running state is cleared in both
  // cases.
  Sleep(kEndPauseMs);
  ClearRunning();
}

void CsvConvertor::OpenFile(const std::wstring& path) {
  // The previous file must be flushed and renamed before file_ and the buffer are given to the
  // next one.
  FinishFile();
  fileName_ = path + L"." + GetInstrumentGlobals().csvExtension.GetString();
  file_ = std::make_unique<ExportFile>(fileName_);
  if (!file_->Create()) {
    // The code is read before the reset and the text formatting, since either may change the
    // thread's last error.
    const DWORD code = ::GetLastError();
    file_.reset();
    CString text, logText;
    text.Format(L"%s (%s)", GetRetText(m7100::FileDescriptor), path);
    logText.Format(L"Error while opening file %s", path);
    throw utils::UtilsErrorWinError(text, logText, code);
  }
  fileBuffer_.Attach(file_.get());
  // An ostream keeps its failure state when its buffer moves to another file; without the clear,
  // all later output would be dropped.
  stream_.clear();
  stream_ << kBom;
}

void CsvConvertor::FinishFile() {
  if (!file_) return;
  // The tail of the text is still in fileBuffer_, so it has to be flushed before Finish syncs and
  // renames the file.
  if (!stream_ || !fileBuffer_.Flush()) ThrowWriteError();
  if (file_->Finish() != m7100::NoError) {
    const DWORD code = ::GetLastError();
    DiscardFile();
    CString text;
    text.Format(L"%s (%s)", GetRetText(m7100::Write), fileName_);
    throw utils::UtilsErrorWinError(text, L"", code);
  }
  // After a successful Finish the ExportFile is no longer pending, so this only detaches the
  // buffer and frees the object; the finished file stays.
  DiscardFile();
}

void CsvConvertor::DiscardFile() {
  // The buffer is detached first, so that it never holds a pointer to a destroyed file. Text not
  // yet flushed is lost, which is why FinishFile flushes before it comes here.
  fileBuffer_.Attach(nullptr);
  file_.reset();
}

void CsvConvertor::ThrowWriteError() {
  // The code of the write that failed, not whatever the calls since then left.
  const DWORD code = fileBuffer_.GetErrorCode();
  // Detaching the buffer sets its error code to 0, so the code had to be read before this.
  DiscardFile();
  CString text;
  text.Format(L"%s (%s)", GetRetText(m7100::Write), fileName_);
  if (code == 0) throw utils::UtilsError(text, L"");
  throw utils::UtilsErrorWinError(text, L"", code);
}

void CsvConvertor::CheckStream() {
  if (file_ && !stream_) ThrowWriteError();
}

// tellp reports the bytes given to the buffer, flushed or not, so 3 means that only the byte-order
// mark is there. The row writers use this to put the header and the axis row once at the top of a
// file that takes many records.
bool CsvConvertor::AtFileStart() { return static_cast<long long>(stream_.tellp()) <= 3; }

void CsvConvertor::WriteBuffer(m7100::DataBuffer& buffer) {
  if (buffer.IsSingleValue()) {
    OpenFile(path_);
    WriteHistory(buffer);
    return;
  }
  const bool folderForm = GetInstrumentGlobals().csvTrendFiles || buffer.IsDensity();
  if (folderForm) {
    if (FileExists(path_)) {
      const m7100::Ret deleted = DeletePath(path_);
      if (deleted != m7100::NoError) utils::ThrowIfError(deleted);
    }
    utils::ThrowIfError(CreateDirTree(path_));
    // Names need to be unique only within one folder, so each buffer starts with an empty set.
    stampsWritten_.clear();
  } else {
    OpenFile(path_);
  }
  // Records are selected in a clone, so the walk through the stored data does not move the
  // selection of the buffer that was handed in.
  std::unique_ptr<m7100::DataBuffer> clone = buffer.Clone();
  if (!clone) throw utils::UtilsError(L"Data not loaded", L"Data not loaded");
  for (int m = 0; m < clone->GetIndex().Count(); ++m) {
    if (!clone->SelectRecord(m)) throw utils::UtilsError(L"Data not loaded", L"Data not loaded");
    if (folderForm) {
      const std::wstring name = RecordFileName(clone->GetHeader().time);
      stampsWritten_.insert(name);
      // Each record opens its own file here, which also puts the file of the previous record in
      // place.
      OpenFile(JoinPath(path_, name));
      WriteAxisAndValues(*clone, true);
    } else if (clone->IsFrequencyResponse()) {
      WriteSignalSets(*clone, false);
    } else {
      WriteRecordRows(*clone);
    }
    CheckStream();
  }
}

std::wstring CsvConvertor::RecordFileName(const FILETIME& time) {
  CString stamp;
  FormatFileStampTo(stamp, time);
  std::wstring name = stamp.GetString();
  // With three records of one stamp S, the names are S, S_2 and S_3. Without the suffix, a later
  // record would replace the file of an earlier one when it is renamed into place.
  for (int n = 2; stampsWritten_.count(name) != 0; ++n) name = std::wstring(stamp.GetString()) + L"_" + std::to_wstring(n);
  return name;
}

// One record as columns: the axis first, then one column per channel, then the tacho marks if the
// record has them. Density buffers dump their own text, and frequency responses take their columns
// from signal sets, so both leave before the channel columns are built.
void CsvConvertor::WriteAxisAndValues(m7100::DataBuffer& buffer, bool withHeader) {
  if (buffer.IsDensity()) {
    buffer.DumpDebug(stream_);
    return;
  }
  if (buffer.IsFrequencyResponse()) {
    WriteSignalSets(buffer, withHeader);
    return;
  }
  if (withHeader) WriteHeader(buffer);
  Columns columns(buffer, false);
  const std::unique_ptr<AxeNotes> axis = CreateAxeNotes(buffer);
  const BYTE* marks = TachoMarks(buffer);
  WriteColumnName(axis->GetTitle(), axis->GetUnit());
  for (int c = 0; c < columns.list.Count(); ++c)
    WriteColumnName(columns.list.GetKindText(c), columns.list.GetUnitText(c));
  if (marks != nullptr) stream_ << "tacho;";
  EndRow();
  for (std::uint32_t i = 0; i < axis->GetCount(); ++i) {
    // Invalid axis points are left out as whole rows. The index i still counts them, so the axis
    // text, the values and the marks of a row belong to the same point.
    if (!axis->IsValid(i)) continue;
    WriteText(axis->GetText(i));
    for (int c = 0; c < columns.list.Count(); ++c) WriteNumber(columns.list.GetValue(c, static_cast<int>(i)));
    if (marks != nullptr) stream_ << ((marks[i] & 1) != 0 ? "1;" : "0;");
    EndRow();
  }
}

// One record as rows: each channel gives a row with the time, the column name and the values. The
// time stands only in the record's first row; the others begin with an empty cell, so that the
// values stay in their columns.
void CsvConvertor::WriteRecordRows(m7100::DataBuffer& buffer) {
  Columns columns(buffer, false);
  const std::unique_ptr<AxeNotes> axis = CreateAxeNotes(buffer);
  if (AtFileStart()) {
    WriteHeader(buffer);
    stream_ << "date / time;";
    WriteColumnName(axis->GetTitle(), axis->GetUnit());
    for (std::uint32_t i = 0; i < axis->GetCount(); ++i)
      if (axis->IsValid(i)) WriteText(axis->GetText(i));
    EndRow();
  }
  for (int c = 0; c < columns.list.Count(); ++c) {
    if (c == 0) WriteFileTimeText(stream_, buffer.GetHeader().time);
    stream_ << ';';
    WriteColumnName(columns.list.GetKindText(c), columns.list.GetUnitText(c));
    // The same points are skipped here as in the axis row, which keeps each value under its axis
    // text.
    for (std::uint32_t i = 0; i < axis->GetCount(); ++i)
      if (axis->IsValid(i)) WriteNumber(columns.list.GetValue(c, static_cast<int>(i)));
    EndRow();
  }
  if (const BYTE* marks = TachoMarks(buffer)) {
    // Without channels the tacho row is the first of the record, so it has to carry the time.
    if (columns.list.Count() == 0) {
      WriteFileTimeText(stream_, buffer.GetHeader().time);
      stream_ << ';';
    } else {
      stream_ << ';';
    }
    stream_ << "tacho;";
    for (std::uint32_t i = 0; i < axis->GetCount(); ++i)
      if (axis->IsValid(i)) stream_ << ((marks[i] & 1) != 0 ? "1;" : "0;");
    EndRow();
  }
}

void CsvConvertor::WriteSignalSets(m7100::DataBuffer& buffer, bool withHeader) {
  std::vector<m7100::SignalSet*> sets;
  if (GetInstrumentGlobals().csvInViewUnit) {
    // The result sets are fetched after the transforms have been updated; the other branch takes
    // the sets as measured, without that step.
    buffer.UpdateTransforms();
    sets = buffer.GetResultSignalSets();
  } else {
    sets = buffer.GetSignalSets();
  }
  if (sets.empty()) return;
  for (m7100::SignalSet* set : sets) set->Update(0);
  // The first set gives the axis and the number of points for all sets.
  const m7100::SignalAbscissa& abscissa = *sets.front()->GetAbscissa();
  const std::size_t n = sets.front()->GetValueVector(0).size();
  const CString axisUnit = abscissa.unit.IsNone() ? CString() : FormatUnit(&abscissa.unit);
  auto setName = [](m7100::SignalSet* set, CString& label, CString& unit) {
    label = set->GetNameSource().GetName().c_str();
    unit = FormatAxisUnit(set->GetUnit().get());
  };
  if (withHeader) {
    WriteHeader(buffer);
    WriteColumnName(abscissa.label.c_str(), axisUnit);
    for (m7100::SignalSet* set : sets) {
      CString label, unit;
      setName(set, label, unit);
      WriteColumnName(label, unit);
    }
    EndRow();
    for (std::size_t i = 0; i < n; ++i) {
      // The position is computed from the start each time, so rounding errors do not add up: start
      // 10, step 2.5 and i = 4 give 20.
      WriteText(FormatFixed4(abscissa.start + static_cast<double>(i) * abscissa.step));
      for (m7100::SignalSet* set : sets) {
        const std::vector<double>& values = set->GetValueVector(0);
        // A set shorter than the first still fills its cell. With n = 3 and two values, its third
        // row gets the undefined value, and the columns after it do not shift.
        WriteNumber(i < values.size() ? values[i] : m7100::UndefinedValue());
      }
      EndRow();
    }
    return;
  }
  if (AtFileStart()) {
    WriteHeader(buffer);
    stream_ << "date / time;";
    WriteColumnName(abscissa.label.c_str(), axisUnit);
    for (std::size_t i = 0; i < n; ++i) WriteText(FormatFixed4(abscissa.start + static_cast<double>(i) * abscissa.step));
    EndRow();
  }
  for (std::size_t s = 0; s < sets.size(); ++s) {
    if (s == 0) WriteFileTimeText(stream_, buffer.GetHeader().time);
    stream_ << ';';
    CString label, unit;
    setName(sets[s], label, unit);
    WriteColumnName(label, unit);
    // In the row form nothing stands to the right of the values, so a shorter set simply ends its
    // row early.
    for (double v : sets[s]->GetValueVector(0)) WriteNumber(v);
    EndRow();
  }
}

// A trend has one row per history entry and one column per channel, and begins directly with the
// column names, without the header row of the other tables.
void CsvConvertor::WriteHistory(m7100::DataBuffer& buffer) {
  Columns columns(buffer, true);
  stream_ << "date / time;";
  for (int c = 0; c < columns.list.Count(); ++c)
    WriteColumnName(columns.list.GetKindText(c), columns.list.GetUnitText(c));
  EndRow();
  const FILETIME* times = buffer.GetHistoryTimes();
  for (int i = 0; i < buffer.GetHistoryCount(); ++i) {
    if (times != nullptr) {
      WriteFileTimeText(stream_, times[i]);
      stream_ << ';';
    }
    for (int c = 0; c < columns.list.Count(); ++c) WriteNumber(columns.list.GetValue(c, i));
    EndRow();
  }
}

// One row of cells, each marked by a prefix such as "n:" or "t:". Several cells are left out when
// there is nothing to tell, so a reader must go by the prefix and not by the position.
void CsvConvertor::WriteHeader(m7100::DataBuffer& buffer) {
  const MeasDef& def = buffer.GetCurrentMeasDef();
  const MeasHeader& header = buffer.GetHeader();
  WriteCell("u:" + Ansi(Instrument::GetComputerNameText()));
  WriteCell("ch:" + Ansi(FormatMeasDefChannels(def, 0, L",")));
  if (buffer.GetArrayLength() > 0) stream_ << "n:" << buffer.GetArrayLength() << ';';
  if (buffer.GetAbscissaStep() > 0) stream_ << "d:" << buffer.GetAbscissaStep() << ';';
  const m7100::Unit* unit = def.GetUnitConst();
  if (unit != nullptr && !unit->IsNone()) WriteCell("eu:" + Utf8(unit->ToWString()));
  stream_ << "t:";
  WriteFileTimeText(stream_, header.time) << ';';
  // An undefined speed and one of zero or less both appear as "s:-", so the cell is there in every
  // header.
  if (m7100::IsUndefined(header.speed) || header.speed <= 0.0)
    stream_ << "s:-;";
  else
    stream_ << "s:" << header.speed << ';';
  std::string sensors;
  // The AC and DC sensors are joined by commas into a single cell, which goes through WriteCell
  // because the descriptions are free text.
  for (const AcSensor& s : buffer.GetAcChannelDescriptors()) sensors += (sensors.empty() ? "" : ", ") + Utf8(s.Describe());
  for (const DcSensor& s : buffer.GetDcChannelDescriptors()) sensors += (sensors.empty() ? "" : ", ") + Utf8(s.Describe());
  if (!sensors.empty()) WriteCell("sensor: " + sensors);
  if (!note_.empty()) WriteCell("note: " + note_);
  EndRow();
}

// The number does not pass through CsvCell, so its text must hold no separator, quote or line
// break.
void CsvConvertor::WriteNumber(double value) { stream_ << Ansi(FormatNumber(value, 6, false, true, true, false)) << ';'; }

void CsvConvertor::WriteText(const CString& text) { WriteCell(Ansi(text)); }

// Label and unit are put together first, so that quoting, if needed, encloses both as one cell.
void CsvConvertor::WriteColumnName(const CString& label, const CString& unit) {
  std::ostringstream cell;
  WriteTextWithBracket(cell, {unit, label});
  WriteCell(cell.str());
}

void CsvConvertor::WriteCell(const std::string& text) { stream_ << CsvCell(text) << ';'; }
