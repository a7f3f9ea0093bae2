#pragma once
// Writes data buffers as semicolon-separated tables for spreadsheets (UTF-8 with the
// byte-order mark, CR LF, ";" after every cell). Current view: the shown record of each
// buffer in one file. Stored data: a single-value buffer's trend as a table of times and
// values; an array buffer's stored records in one file (one row per record and
// channel), or one file per record in a folder when "csv trend files" is on (and always
// for density buffers). Values, labels and units are those of the screen: the buffer's
// channel transforms ("csv in view unit") and the graphs' axis notes. A background job;
// the first failure ends it and is told through Ask. Each file is written under its name
// + ".tmp" and takes its name only when whole (ExportFile). A cell holding the separator,
// a double quote or a line break is quoted.

#include <cstdint>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "projects/Processor.h"
#include "records/ExportFileBuffer.h"

class AxeNotes;
class ChannelTransformList;
class ExportFile;

namespace m7100 {
class DataBuffer;
}

class CsvConvertor : public Processor {
 public:
  CsvConvertor(bool currentView, const std::string& note);
  ~CsvConvertor() override;

  bool AddBuffer(m7100::DataBuffer* buffer, const std::wstring& path);
  static bool CanConvert(m7100::DataBuffer* buffer, bool currentView);

  void Run() override;

 private:
  struct Columns;

  void OpenFile(const std::wstring& path);
  // Puts the file written last in place; throws when it could not be written whole.
  void FinishFile();
  // Drops the file written last (its ".tmp" goes).
  void DiscardFile();
  [[noreturn]] void ThrowWriteError();
  void WriteBuffer(m7100::DataBuffer& buffer);
  void WriteAxisAndValues(m7100::DataBuffer& buffer, bool withHeader);
  void WriteSignalSets(m7100::DataBuffer& buffer, bool withHeader);
  void WriteHistory(m7100::DataBuffer& buffer);
  void WriteRecordRows(m7100::DataBuffer& buffer);
  void WriteHeader(m7100::DataBuffer& buffer);
  void WriteNumber(double value);
  void WriteText(const CString& text);
  void WriteColumnName(const CString& label, const CString& unit);
  void WriteCell(const std::string& text);
  void EndRow() { stream_ << "\r\n"; }
  void CheckStream();
  bool AtFileStart();
  // The file name of a record in the folder form: its time stamp, "_2", "_3" ... for a
  // stamp already written by this job.
  std::wstring RecordFileName(const FILETIME& time);

  bool currentView_;
  std::string note_;
  std::vector<std::pair<m7100::DataBuffer*, std::wstring>> entries_;
  std::unique_ptr<ExportFile> file_;
  std::wstring fileName_;
  ExportFileBuffer fileBuffer_;
  std::ostream stream_{&fileBuffer_};
  m7100::DataBuffer* buffer_ = nullptr;
  std::wstring path_;
  std::set<std::wstring> stampsWritten_;
};
