#pragma once
// The raw recording of a measurement (type 25): instead of computing a result, the board signals of its
// channels go through the record writer into a recorder project, once per acquisition cycle. The project is
// the one the record buffer brings, or a new one named after the recording's start time in the item's
// numbered folder of the records folder the starting page set.

#include <memory>
#include <string>
#include <vector>

#include "boards/RecordProcessor.h"
#include "engine/DataProcessor.h"

namespace m7100 {
class DataBufferRecord;
class ProjectRecorder;
}  // namespace m7100

// The records folder of the measurement being started, set by the page that starts it; empty: none.
void SetCurrentRecordsFolder(const std::wstring& folder);
std::wstring GetCurrentRecordsFolder();

class DataProcessorRecord : public DataProcessor {
 public:
  DataProcessorRecord();
  ~DataProcessorRecord() override;

  bool UsesAcChannel(int channel) const override;
  bool UsesDcChannel(int channel) const override;
  void UpdateProgress() override;
  void FreeBuffers() override;
  bool IsDone() const override { return done_ != 0; }
  bool IsCompleted() const override;
  bool IsTriggered() const override { return false; }
  bool IsRecorder() const override { return true; }
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // Decides the record folder and starts the writer; false, with the reason in the messages, when the
  // records folder is not given, does not exist or the item's folder cannot be made.
  bool Prepare(int argument) override;
  void Restart() override {}

  // The set-up texts of the last Prepare.
  const std::vector<CString>& GetMessages() const { return messages_; }
  const std::wstring& GetRecordFolder() const { return recordFolder_; }
  // The project written into (the buffer's own or the one made here); null before the first cycle.
  m7100::ProjectRecorder* GetRecorder() const { return recorder_; }
  const RecordProcessor& GetWriter() const { return writer_; }

 private:
  bool CreateProject();
  // The recording's start: the stream time of the module, else the current local time.
  FILETIME StartTime() const;
  void FailRecording();

  m7100::DataBufferRecord* record_ = nullptr;
  std::wstring recordFolder_;
  bool projectPrepared_ = false;
  std::unique_ptr<m7100::ProjectRecorder> ownRecorder_;
  m7100::ProjectRecorder* recorder_ = nullptr;
  RecordProcessor writer_;
  std::vector<CString> messages_;
};
