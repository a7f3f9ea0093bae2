// Continuous saving of the analyser core: every record a measurement produces goes at
// once into the project's "data" folder, or into a stored run per part. Failures only
// reach the main log and the trend timer's error byte; the measurement goes on.

#include "analyser/AnalyzerCore.h"
#include "analyser/AnalyzerSet.h"
#include "buffers/DataBuffer.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "core/values/FileTimes.h"
#include "datamodel/records/TrendTimer.h"
#include "files/ProjectItem.h"
#include "projects/ProjectAnalyser.h"
#include "settings/texts/TextsMessages.h"

namespace {

void LogSavingError(const wchar_t* text, const std::wstring& path = std::wstring()) {
  MainLog.WriteLog(0, text, path);
  TrendTimer::Global().SetHold(1);
}

CString FormatStamp(const FILETIME& time) {
  SYSTEMTIME t{};
  FileTimeToSystemTime(&time, &t);
  CString text;
  text.Format(L"%04d_%02d_%02d_%02d_%02d_%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return text;
}

bool IsStoredInRun(const m7100::DataBuffer& buffer) {
  return buffer.IsStorable() && buffer.GetItem().node.measurement.valid != 0;
}

}  // namespace

std::wstring AnalyzerCore::RunFolderName() const {
  // A part measured from a simulated source (its split time is a replay's) or following a
  // failed one is named after the moment it really began as well as after its split time.
  const TrendTimer& timer = TrendTimer::Global();
  const CString split = FormatStamp(timer.GetLast());
  if (timer.GetWriteError() == 0 && !timer.IsSourceHeld()) return split.str();
  return (FormatStamp(GetLocalFileTime()) + L"_" + split).str();
}

void AnalyzerCore::StartContinuousSaving(bool separateRuns) {
  separateRuns_ = separateRuns;
  if (!treeActual_) return LogSavingError(L"ERR START CONT SAVING: m_treeActual == NULL");
  if (!setActual_) return LogSavingError(L"ERR START CONT SAVING: m_setActual == NULL");
  if (!TrendTimer::Global().IsEnabled()) return LogSavingError(L"ERR START CONT SAVING: runup checker not used");
  const std::wstring project = GetProjectFolder().str();
  // A start that goes well ends the hold of a failed one, so that later parts are named
  // by their split time alone again; any failure of this start sets it anew.
  bool failed = false;
  auto fail = [&failed](const wchar_t* text, const std::wstring& path = std::wstring()) {
    failed = true;
    LogSavingError(text, path);
  };

  if (!separateRuns) {
    const std::wstring data = JoinPath(project, L"data");
    if (!EnsureDir(data)) return;
    for (const auto& buffer : setActual_->GetBuffers()) {
      if (IsStoredInRun(*buffer) && !buffer->OpenOutputFile(data)) {
        fail(L"ERR START CONT SAVING: datafile not opened (%s)", data);
      }
    }
    if (treeActual_->IsItemsChanged()) {
      changed_ = true;
      try {
        // With a waiting extension change, saved together (see AnalyzerSet::Save).
        utils::ThrowIfError(treeActual_->SaveChanges());
      } catch (const utils::UtilsError& e) {
        utils::UtilsError::Wrap(g_TextsMessages.ErrSavingProject, L"Error while saving project script", e);
      }
    }
    if (!failed) TrendTimer::Global().SetHold(0);
    return;
  }

  const std::wstring runName = RunFolderName();
  const std::wstring runFolder = JoinPath(project, runName);
  changed_ = true;
  if (!EnsureDir(runFolder)) {
    return LogSavingError(L"ERR START CONT SAVING: datadir not created (%s)", runFolder);
  }
  const std::wstring data = JoinPath(runFolder, L"data");
  if (!EnsureDir(data)) return;
  treeRun_ = std::make_unique<m7100::ProjectAnalyser>();
  ProjectItem* place = setActual_->GetPoint();
  treeRun_->AddItemCopy(place, 0);
  for (const auto& buffer : setActual_->GetBuffers()) {
    if (!IsStoredInRun(*buffer)) continue;
    if (!buffer->OpenOutputFile(data)) {
      fail(L"ERR START CONT SAVING: datafile not opened (%s)", data);
      continue;
    }
    treeRun_->AddItemCopy(&buffer->GetItem(), place->id);
  }
  if (treeRun_->SaveAs(project, runName) != m7100::NoError) fail(L"ERR START CONT SAVING: trend not saved");
  if (!failed) TrendTimer::Global().SetHold(0);
}

void AnalyzerCore::StopContinuousSaving() {
  if (!setActual_) return;
  for (const auto& buffer : setActual_->GetBuffers()) {
    // Opening for appending creates the file: one that got no record holds nothing.
    const std::wstring path = buffer->GetDataStreamPath();
    buffer->CloseOutputFile();
    if (!path.empty() && m7100::is_file(path) && m7100::file_size(path) == 0) DeleteFileSafe(path);
  }
  const std::wstring project = GetProjectFolder().str();
  if (!separateRuns_) {
    const std::wstring data = JoinPath(project, L"data");
    if (!project.empty() && m7100::is_dir(data) && IsDirEmptyPath(data)) DeleteDir(data);
    return;
  }
  if (!treeRun_) return;
  ProjectItem* place = setActual_->GetPoint();
  treeRun_->Reset();
  treeRun_->AddItemCopy(place, 0);
  changed_ = true;
  for (const auto& buffer : setActual_->GetBuffers()) {
    if (buffer->GetItem().node.measurement.valid != 0) treeRun_->AddItemCopy(&buffer->GetItem(), place->id);
  }
  const std::wstring runFolder = JoinPath(treeRun_->folder, treeRun_->name);
  if (IsDirEmptyPath(JoinPath(runFolder, L"data"))) {
    DeleteDir(runFolder);
  } else if (treeRun_->Save() != m7100::NoError) {
    LogSavingError(L"ERR STOP CONT SAVING: trend not saved");
  }
  treeRun_.reset();
}
