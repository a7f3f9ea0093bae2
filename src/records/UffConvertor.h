#pragma once
// Writes measured data as Universal File Format files, dataset 58, one dataset per file:
// time signals (types 2 and 14), spectra (4 and 13) and frequency responses (11, two
// datasets: the response and its coherence, the latter in "<target>_coh"). Either the
// buffer's current record into the target file, or every stored record into a file of
// its own, named by its time stamp, in the target folder (made anew). A background job;
// failures are told through Ask.

#include <memory>
#include <set>
#include <string>

#include "projects/Processor.h"
#include "records/ExportFile.h"
#include "records/UffWriter.h"

class MeasDef;
struct MeasHeader;

namespace m7100 {
class DataBuffer;
struct Unit;
}  // namespace m7100

class UffConvertor : public Processor {
 public:
  enum class Side { Response, Excitation };

  UffConvertor();
  ~UffConvertor() override;

  // false: the current record into the target file; true: every stored record into the
  // target folder. Set between construction and start.
  bool allRecords = false;

  bool SetJob(m7100::DataBuffer* buffer, const std::wstring& target);
  static bool CanConvert(const m7100::DataBuffer* buffer);

  void Run() override;

  // Dataset index of the buffer's current record into the file; true when written whole.
  bool WriteDatasets(m7100::DataBuffer& buffer, unsigned index, const std::wstring& path);
  bool WriteHeader(const std::wstring& path, const MeasDef& def, const FILETIME& time, unsigned index);
  void WriteTimeDataset(m7100::DataBuffer& buffer);
  void WriteSpectrumDataset(m7100::DataBuffer& buffer);
  void WriteFrfDataset(m7100::DataBuffer& buffer);
  void WriteCoherenceDataset(m7100::DataBuffer& buffer);
  void WriteOrdinateRecord(const char* label, const m7100::Unit* unit, bool rms, Side side);
  static std::string GetDatasetTitle(const MeasDef& def, unsigned index);
  static std::string GetUnitText(const m7100::Unit* unit, bool rms);
  // True when the writer met no failure; else tells the failure.
  bool CheckStream();

  unsigned GetDatasetCount() const { return datasetCount_; }

 private:
  void RunCurrentRecord();
  void RunAllRecords();
  void Tell(const CString& text);
  // The file of a stored record: its time stamp (with "_2", "_3" ... for a stamp already
  // written by this job), "_coh" for the coherence, ".uff".
  std::wstring RecordFileName(const FILETIME& time, unsigned index);

  m7100::DataBuffer* buffer_ = nullptr;  // not owned
  std::wstring target_;
  unsigned datasetCount_ = 1;
  UffWriter writer_;
  // The file being written, under its ".tmp" name until it is whole.
  std::unique_ptr<ExportFile> file_;
  bool createFailed_ = false;
  bool finishFailed_ = false;
  std::set<std::wstring> stampsWritten_;
  std::wstring lastStamp_;
};
