#pragma once
// The recorder page: the list of records in the recorder folder (new, copy, rename, delete,
// clear, notices, exports, speed change), one open record whose settings the user edits and
// into which the boards' raw samples are recorded, and the all-channel preview of a finished
// record, where a part is chosen and saved as a new record.
//
// States follow from the members: the list window open (record list); a record open without
// engine or preview; the engine (recording, with the live graph); a record open with the
// preview. While the page lives the boards measure from their hardware source; the record the
// instrument replayed before is given back when the page closes.
//
// User-interface thread only; the record writer fills the record buffer on the engine's
// threads and the page reads it under the buffer's lock on timer 2.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boards/RecordPlayer.h"
#include "buffers/DataBufferHolder.h"
#include "projects/ProjectRecorder.h"
#include "shell/ScreenModul.h"

class CGraphRecActual;
class LayerWndRecPreviewAll;

class ScreenModulRecorder : public ScreenModul {
 public:
  static constexpr int kRecordList = 2;
  static constexpr int kMaxNameLength = 49;
  static const wchar_t kNameExcluded[];
  // Module menu rows.
  enum MenuId {
    kNew = 1, kCopy = 5, kRename = 6, kDelete = 7, kClearData = 8, kNotices = 10, kExport = 11, kExportWav = 16,
    kExportWavSettings = 19, kExportCsv = 20, kChangeSpeed = 52
  };

  explicit ScreenModulRecorder(const CString& startName = CString());
  ~ScreenModulRecorder() override;

  // ---- Overrides of the page base ----
  void Activate() override;
  void Close(bool keepHardware) override;
  CString GetTitle() override;
  bool IsMeasuring() override { return GetEngine() != nullptr; }
  // The page records from the boards: another signal source cannot be chosen here.
  bool IsItem11Allowed() override { return false; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  LayerWndRecPreview* GetPreview() override { return nullptr; }
  void UpdateHeader() override;
  void FillModuleMenu(MyListBox* menu) override;
  bool OpenToolsMenu() override;
  bool Exit() override;
  bool OnStartKey() override;
  bool OnStopKey() override;
  bool OnGraphKey1() override;
  bool OnGraphKey2() override;
  bool OnGraphKey3() override;
  bool ShowProjectProperties() override;
  bool OnArrowKey(int vk) override;
  void OnModuleMenu(int row, int id, CString& text) override;
  void OnUpdateCommand(int notice, int listKind, int id, int row, CString& text) override;
  void OnLayout1() override {}
  void ResizeGraph() override;
  void StopMeasurement() override;
  void OnMeasStopped() override;

  // ---- State for the tests ----
  const m7100::ProjectRecorder& GetRecord() const { return record_; }
  LayerWndRecPreviewAll* GetPreviewAll() const { return preview_.get(); }
  CGraphRecActual* GetLiveGraph() const { return liveGraph_.get(); }
  const CString& GetReplaySourceName() const { return replaySource_; }
  m7100::DataBuffer* GetRecordBuffer() { return recordBuffer_.Get(); }
  // The status text the poll builds from the recording's durations (pane 1).
  static CString FormatRecordingStatus(std::int64_t recorded, std::int64_t limit, bool waiting);

 protected:
  void OnTimer(UINT_PTR id) override;
  void OnDestroy() override;

 private:
  // ---- Records ----
  void RefreshRecordList();
  MySelectDlg* RecordList() const;
  std::vector<std::wstring> CheckedRecords(int& first) const;
  CString CurrentRecord() const;
  void RefreshAndSelect(const CString& name);
  void RefreshAndSelectIndex(int index);
  bool OpenRecord(const CString& name);
  void OpenChosenRecord(const CString& name);
  void ShowRecordOrSettings();
  void CloseRecord();
  void ReleaseRecord();
  void ClosePreview();
  void CloseGraph();
  void OpenPreview();
  // tell: say that nothing was recorded (a recording no board answered has said it already).
  void ForgetEmptyRecording(bool tell);
  // The recorded files of an empty recording (its header and notices stay).
  void RemoveRecordedFiles();
  void DeleteEngineNow();
  void EditRecordSettings();

  // ---- Recording ----
  void StartRecording();
  bool StartEngine();
  void ShowRecordingStatus();
  // The whole blocks' duration the running (or last) recording has written (100-ns units).
  std::int64_t RecordedDuration();
  // The recording runs, has written nothing, and a board cannot be reached.
  bool WaitsForAbsentBoard();
  void TellNoBoardAnswers();

  // ---- Module menu commands ----
  void NewRecord();
  void CopyRecord();
  void RenameRecord();
  void DeleteRecords();
  void ClearRecords();
  void EditNotices();
  void ExportRecords();
  void ExportRecordsToWav();
  void ExportRecordsToCsv();
  void EditWavExportSettings();
  void ChangeSpeed();
  bool SaveSelectionAs();

  // ---- Keys ----
  void SetModuleSoftKeys();
  void SetPreviewSoftKeys();
  // The arrow keys with the preview, by its view mode.
  void PreviewUp();
  void PreviewDown();
  void PreviewLeft();
  void PreviewRight();

  m7100::ProjectRecorder record_;
  DataBufferHolder recordBuffer_;
  std::shared_ptr<RecordPlayer> player_;
  std::unique_ptr<CGraphRecActual> liveGraph_;
  std::unique_ptr<LayerWndRecPreviewAll> preview_;
  CString replaySource_;
  CString startName_;
  bool tellingNoBoard_ = false;
  bool toldNoBoard_ = false;  // the user gave the recording up at the word that no board answers
  FILETIME startBefore_{};  // the record's start before the recording

 public:
  // Key callbacks (bound at construction).
  FtionVoid<ScreenModulRecorder> ftPreviewUp{this, &ScreenModulRecorder::PreviewUp, true};
  FtionVoid<ScreenModulRecorder> ftPreviewDown{this, &ScreenModulRecorder::PreviewDown, true};
  FtionVoid<ScreenModulRecorder> ftPreviewLeft{this, &ScreenModulRecorder::PreviewLeft, true};
  FtionVoid<ScreenModulRecorder> ftPreviewRight{this, &ScreenModulRecorder::PreviewRight, true};
};

// Copies the blocks first..last (inclusive) and their preview frames of an open record into
// an open target, which takes the source's header and starts at the first block's time; the
// target is finished with the source's tail whatever the outcome. True when every block was
// copied; an empty range (last before first) gives an empty record and true.
bool CopyRecordSelection(m7100::ProjectRecorder* source, m7100::ProjectRecorder* target, std::int64_t first,
                         std::int64_t last);
