#pragma once
// A recording of raw board data: a folder <folder>/<name> holding
//   "header"      version 5 and the RecorderHeader chunk (saved safely, ".backup" beside it),
//   "data"        equal blocks of 8-sample groups and a 16-byte block head,
//   "preview"     one frame of floats per data block (tacho, DC values, AC min and max),
//   "tail"        the RecorderTail chunk,
//   "notices.txt" the notes of the recording,
//   "speed"       only while a decided speed change moves its new "data" and "preview" in.
// The recording processor streams blocks into an open project; the player, preview and
// converters open it again to read. Older recordings were one file under the name; Open
// answers 4 for them so that the caller offers the conversion.
//
// Data and preview are appended unbuffered, straight to the files; they are synced to the
// disc when the recording is finished or the project closed, not per block.

#include <cstdint>
#include <functional>
#include <string>

#include "core/io/StreamFile.h"
#include "core/log/Ret.h"
#include "files/Project.h"
#include "platform/base/WinTime.h"
#include "platform/base/WinTypes.h"
#include "projects/RecorderHeader.h"

inline constexpr wchar_t kRecorderHeaderFileName[] = L"header";
inline constexpr wchar_t kRecorderDataFileName[] = L"data";
inline constexpr wchar_t kRecorderPreviewFileName[] = L"preview";
inline constexpr wchar_t kRecorderTailFileName[] = L"tail";
inline constexpr wchar_t kRecorderNoticesFileName[] = L"notices.txt";
inline constexpr std::uint32_t kRecorderHeaderVersion = 5;
// The block head: "KT9", a counter, the board's bytes, the XOR of bytes 0 to 14.
inline constexpr int kRecorderBlockHeadBytes = 16;

// Where the last read found a recording's header: the file itself, its backup standing in
// for a damaged or missing one, or nowhere because the backup belongs to another recording
// (an earlier one in the folder, whose header the next start replaced) and was left alone.
enum class RecorderHeaderSource { File, Backup, ForeignBackup };

namespace m7100 {

class ProjectRecorder : public Project {
 public:
  static constexpr std::uint32_t kOpenFlag = 1;  // in the base's state word

  ProjectRecorder() = default;
  ~ProjectRecorder() override;

  // 4 for a one-file recording under the name; the header's codes otherwise (the
  // project stays closed); 30 (logged, nothing moved) for a header whose blocks are not
  // whole (HasWholeBlocks). The tail is read when present and there are data; a missing
  // or bad one is no error.
  virtual Ret Open(const std::wstring& newFolder, const std::wstring& newName);
  // Version 5 and the header chunk, saved safely; the folder is created when missing.
  // 18 without folder or name. Needs no open project.
  virtual Ret SaveHeader();
  // Syncs what was written, closes both streams and forgets folder and name.
  virtual void Close();

  bool IsOpen() const { return (state & kOpenFlag) != 0; }
  // Where the last Open found the header, for the caller to tell the user.
  RecorderHeaderSource GetHeaderSource() const { return headerSource_; }

  const RecorderHeader& GetHeader() const { return header_; }
  const RecorderTail& GetTail() const { return tail_; }
  // The default header (the default records, the requested channels with the tacho on),
  // as a new project has it; not saved.
  void ResetHeader() { header_.Reset(); }
  // Copy a record into the header (not saved); false for none.
  bool SetHeader(const RecorderHeader* header);
  bool SetChannelSetup(const ChannelSetup* channels);
  bool SetAcqExtraParams(const AcqExtraParams* trigger);
  bool SetRecordingSetup(const RecordingSetup* setup);

  // Stores the setup as acquired with its start, saves the header and creates empty
  // "data", "preview" and a zero "tail"; both streams stay open for appending. 13 when
  // no project is open. The files are cleared and synced after the new header is
  // written and before it takes its name: a header that cannot be saved clears nothing,
  // and a kill never leaves old data under the new header.
  Ret StartRecording(const RecordingSetup& setup, const FILETIME& startTime, LONG biasMinutes);
  // The same at the current local time and bias.
  Ret StartRecording(const RecordingSetup& setup);
  // Append; false when the stream is not open or the write failed (the caller stops).
  bool WriteData(const void* bytes, std::uint32_t count);
  bool WritePreview(const void* bytes, std::uint32_t count);
  // Syncs and closes both streams and saves the tail (replaced whole); nothing is reported.
  void Finish(const RecorderTail& tail);
  void CloseData();
  void ClosePreview();

  // Reading: 13 when no project is open, else 0 or the stream's code.
  Ret OpenDataForRead();
  Ret OpenPreviewForRead();
  bool SeekDataBlock(std::int64_t n);
  bool SeekPreviewFrame(std::int64_t n);
  Ret ReadData(void* buffer, std::uint32_t count);
  bool ReadPreview(void* buffer, std::uint32_t count);

  // <folder>/<name>/data (preview) and true; empty and false when no project is open.
  bool GetDataPath(std::wstring& path) const;
  bool GetPreviewPath(std::wstring& path) const;
  bool HasData() const;
  // Whole blocks (frames) in the file; 0 when closed or for a block (frame) size below 1;
  // no frames while "data" is empty.
  std::int64_t BlockCount() const;
  std::int64_t PreviewFrameCount() const;
  int PreviewFrameBytes() const;

  // Times in 100-ns units; file times are local.
  FILETIME GetStartTime() const;
  std::int64_t BlockDuration() const;
  std::int64_t Duration() const;
  // n block durations, saturated at the limits of 64 bits.
  std::int64_t DurationOfBlocks(std::int64_t n) const;
  FILETIME TimeOfBlock(std::int64_t n) const;
  // The time of the block the data stream stands in; the start when it is closed.
  FILETIME CurrentTime();

  // Whether the blocks carry their head before the groups: reads one block from the
  // data stream's position (leaving the stream after it) and tests its last, then its
  // first 16 bytes for a valid head. A head at the end wins.
  bool DataHeadFirst();

  // Gives the recording an ideal tacho of the frequency (Hz): rewrites the marker byte of
  // every group so that pulses lie every period = round(rate / frequency) samples, and,
  // with the tacho input on, the tacho value of every preview frame. obtained = rate /
  // period. Both files change together or not at all, also when the process is killed
  // (the next Open finishes a change that was decided): 5 when the period is below 1 or
  // beyond 32 bits, 19 when the data do not match the header's geometry, 13 when the walk
  // passes the whole blocks (each found before anything is written), or the stream's or
  // the file layer's code. Both streams are closed.
  Ret ChangeSpeed(double frequency, double& obtained);

  // A block holds one group at least beside a head that is not negative, at a sample
  // rate above 0: the geometry a recording's data can have.
  static bool HasWholeBlocks(const RecordingSetup& setup);

  // "KT9" in bytes 0 to 2 and byte 15 the XOR of bytes 0 to 14.
  static bool IsValidBlockHead(const BYTE* head);

 private:
  std::wstring FilePath(const wchar_t* fileName) const;
  // SaveHeader, calling beforeReplace once the new header is on the disc and before it
  // takes the name.
  Ret SaveHeaderWith(const std::function<void()>& beforeReplace);
  // Empty "data" and "preview" open for appending, synced, and a zero tail.
  Ret ClearRecordedFiles();
  bool SaveTail();
  void CloseStream(StreamFile& stream, bool& writing);
  Ret OpenForRead(StreamFile& stream, bool& writing, const wchar_t* fileName);

  RecorderHeader header_;
  RecorderTail tail_;
  StreamFile data_;
  StreamFile preview_;
  bool dataWriting_ = false;  // opened for writing: synced before it closes
  bool previewWriting_ = false;
  RecorderHeaderSource headerSource_ = RecorderHeaderSource::File;
};

// Finishes a speed change of the recording at the path that a kill cut short once it was
// decided, and drops one that was not; 0 or the file layer's code.
Ret FinishSpeedChange(const std::wstring& recordPath);

}  // namespace m7100

// <folder>/<name>/header: 26 (or the stream's code) when it cannot be read, 3 for another
// version, 0 with the header read. A damaged header is set aside as ".damaged" and its
// ".backup" read instead, unless the recording's tail names another start than the
// backup's (the backup is then left as it is). source (when given) tells which was taken.
m7100::Ret ReadRecorderHeaderFile(const std::wstring& folder, const std::wstring& name, RecorderHeader& header,
                                  RecorderHeaderSource* source = nullptr);

// Fills a new recording, open under its temporary name; 0 or the code that drops it.
using RecorderFill = std::function<m7100::Ret(m7100::ProjectRecorder& project)>;
// A new folder holding a default header and what the fill (when given) puts in; 9 when
// the name is taken. It takes its name only when whole: a failed header or fill, or a
// kill, leaves nothing under the name (the repair listing removes the unfinished folder).
m7100::Ret CreateRecorderProject(const std::wstring& folder, const std::wstring& name,
                                 const RecorderFill& fill = nullptr);
// A new folder with a copy of the source's header only (no data, preview or tail); the
// source's open code (4 for a one-file recording), 9 when the new name is taken.
m7100::Ret CreateRecorderProjectFrom(const std::wstring& folder, const std::wstring& newName,
                                     const std::wstring& sourceName);
// The folder, or a one-file recording under the name.
m7100::Ret DeleteRecorderProject(const std::wstring& folder, const std::wstring& name);
// Everything inside the folder but "header" and its ".backup".
m7100::Ret ClearRecorderProject(const std::wstring& folder, const std::wstring& name);
bool RecorderHasData(const std::wstring& folder, const std::wstring& name);
bool RecorderHasNotices(const std::wstring& folder, const std::wstring& name);
std::wstring MakeNoticesTxtPath(const std::wstring& projectPath);
