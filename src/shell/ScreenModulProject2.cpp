/*
 * Opens a project as a child window of the page and takes it down again, falling back to the
 * project list when none is open. projectWnd_ is the state that counts: title, exit, layout and
 * preview all depend on whether it is set. Opening runs through TryProjectOperation, which turns
 * exceptions into one error to show. Closing keeps a fixed order: timer and engine first, then the
 * views and the window, and the module's project data last.
 */
#include "shell/ScreenModulProject2.h"

#include <exception>

#include "controls/dialogs/MessageBoxes.h"
#include "controls/progress/MeasProgressUi.h"
#include "core/fs/AppPaths.h"
#include "core/fs/DataVolume.h"
#include "core/fs/Paths.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "engine/MeasEngine.h"
#include "platform/base/TextCodec.h"
#include "settings/texts/TextsMessages.h"
#include "shell/FlashDiscTransfers.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/Project2Wnd.h"

ScreenModulProject2::ScreenModulProject2() = default;

ScreenModulProject2::~ScreenModulProject2() {
  // The engine measures into the window's buffers: it goes first.
  EndEngine();
  DestroyProjectWindow();
}

std::wstring ScreenModulProject2::GetModuleFolder() { return JoinPath(AppPaths::Get().DataDir, GetProjectFolderName()); }

CString ScreenModulProject2::GetTitle() { return projectWnd_ ? projectWnd_->GetProjectName() : CString(); }

// The engine's existence is the measuring state, so a finished measurement must delete its engine
// or the page goes on counting as measuring.
bool ScreenModulProject2::IsMeasuring() { return GetEngine() != nullptr; }

// ---- Entry, opening and closing

void ScreenModulProject2::Activate() {
  ScreenModul::Activate();
  // The import runs before the start project is opened, which may itself have come from the
  // volume.
  if (HasFlashDisc()) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"importing from flash...");
    ImportFromFlashDisc(GetProjectFolderName(), GetModuleFolder());
    MainLog.WriteLog(Logger::kDefaultLevel, L"imported");
  }
  const bool opened = !startProject_.IsEmpty() && OpenProject(startProject_);
  if (GetSafeHwnd() == nullptr) return;  // left while the project opened
  if (!opened) {
    ShowProjectList();
    SetFocus();
  }
  UpdateSoftKeys();
  UpdateHeader();
}

// The inner try gives each failure the heading and log text; the outer one stores the result in
// failure, so these errors do not leave the method as exceptions. On success failure is left
// untouched.
bool ScreenModulProject2::TryProjectOperation(const CString& text, const wchar_t* logText,
                                              const std::function<void()>& operation, utils::UtilsError& failure) {
  try {
    try {
      operation();
      return true;
    } catch (const utils::UtilsErrorUserAbort&) {
      // Passed on unwrapped, because a wrapped cancel would carry the heading text, and
      // ShowFailure recognises a cancel by its empty text.
      throw;
    } catch (const utils::UtilsError& error) {
      throw utils::UtilsError::Wrap(text, CString(logText), error);
    } catch (const std::exception& error) {
      // A module's own failure that is no UtilsError still reaches the user as one.
      throw utils::UtilsError::Wrap(text, CString(logText), utils::UtilsError(CString(pm::Utf8ToWide(error.what()).c_str()), CString()));
    }
  } catch (const utils::UtilsError& error) {
    failure = error;
  }
  return false;
}

void ScreenModulProject2::ShowFailure(const utils::UtilsError& failure) {
  if (failure.GetText().IsEmpty()) return;
  ShowMessage(failure.GetText(), failure.GetDetails());
}

// The new window is made before the old one is destroyed, and projectWnd_ changes only once
// creation has succeeded. If it fails, the old window remains behind the message and is destroyed
// afterwards. OnProjectOpened comes last, when the window is placed and the header is up to date.
bool ScreenModulProject2::OpenProject(const CString& name) {
  utils::UtilsError failure;
  const bool made = TryProjectOperation(g_TextsMessages.ErrOpeningProject, L"Error while opening project", [&] {
    std::unique_ptr<Project2Wnd> window = CreateProjectWindow(name);
    // A null window becomes an error too, so that the user gets a message instead of an empty
    // page.
    if (!window) throw utils::UtilsError(g_TextsMessages.ErrOpeningProject, CString());
    DestroyProjectWindow();
    projectWnd_ = std::move(window);
  }, failure);
  // The module may have asked for settings on the way, and the page been left meanwhile.
  if (GetSafeHwnd() == nullptr) {
    DestroyProjectWindow();
    return false;
  }
  if (!made) {
    ShowFailure(failure);
    DestroyProjectWindow();
  }
  PlaceProjectWindow();
  if (!projectWnd_) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"error while opening project \"%s\"", name);
    return false;
  }
  UpdateHeader();
  projectWnd_->OnProjectOpened();
  MainLog.WriteLog(Logger::kDefaultLevel, L"project \"%s\" opened", name);
  return true;
}

void ScreenModulProject2::DestroyProjectWindow() {
  if (!projectWnd_) return;
  // The system window is destroyed while its object still exists, so messages sent during the
  // destruction still find it.
  if (projectWnd_->GetSafeHwnd() != nullptr) projectWnd_->DestroyWindow();
  projectWnd_.reset();
}

// May be called repeatedly, as closing, OnDestroy and the destructor all do: once the engine is
// deleted there is nothing left to stop. The progress display is removed only if it shows in this
// page's status bar; one belonging elsewhere stays.
void ScreenModulProject2::EndEngine() {
  if (MeasProgressUi* progress = MeasProgressUi::Get(); progress != nullptr && progress->ShowsIn(&StatusBar())) {
    MeasProgressUi::Destroy();
  }
  if (MeasEngine* engine = GetEngine()) {
    engine->Stop(0, true);
    engine->Close();
    DeleteEngine();
  }
}

void ScreenModulProject2::CloseProjectWindow(bool force) {
  DeleteProgressBar();
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  EndEngine();
  CloseViews();
  HideKeyboardSwitcher();
  // Without a window CloseProject is not called, so a second close does not release the module's
  // data again.
  if (!projectWnd_) return;
  DestroyProjectWindow();
  CloseProject(force);
}

void ScreenModulProject2::Close(bool force) {
  CloseProjectWindow(force);
  // Only a full close removes the preview overlay here; ReturnToProjectList goes through
  // CloseProjectWindow alone.
  CloseRecPreview();
}

void ScreenModulProject2::OnDestroy() {
  // No timer and no engine thread outlives the page's window.
  if (GetSafeHwnd() != nullptr) KillTimer(kPollTimer);
  EndEngine();
  ScreenModul::OnDestroy();
}

void ScreenModulProject2::ReturnToProjectList() {
  if (!projectWnd_ || projectWnd_->IsBusy()) return;
  // Fetched before closing, since GetTitle is empty once the window is gone.
  const CString name = GetTitle();
  CloseProjectWindow(false);
  ShowListSelecting(name);
}

// Returns true even if a busy window makes ReturnToProjectList do nothing, so the page is not left
// in the middle of work.
bool ScreenModulProject2::Exit() {
  if (!projectWnd_) return Screen::Exit();
  ReturnToProjectList();
  return true;
}

// ---- Layout

void ScreenModulProject2::PlaceProjectWindow() {
  if (UsesRecordPreview()) {
    // Also called with a null window, for instance after a failed opening, so the overlay is told
    // that there is none.
    ShowRecPreview(projectWnd_.get(), RECT{});
    return;
  }
  if (!projectWnd_) return;
  const RECT area = GetWorkRect();
  projectWnd_->MoveWindow(&area, TRUE);
  projectWnd_->Invalidate(TRUE);
}

void ScreenModulProject2::OnSize(UINT type, int cx, int cy) {
  ScreenModul::OnSize(type, cx, cy);
  PlaceProjectWindow();
}

void ScreenModulProject2::OnLayout1() {
  RefreshRecPreview();
  if (projectWnd_) projectWnd_->OnLayoutChanged();
}

void ScreenModulProject2::ResizeGraph() {
  if (projectWnd_) projectWnd_->Refresh();
}

void ScreenModulProject2::OnLayout3() { ResizeGraph(); }

void ScreenModulProject2::ResizeGraph2() {
  // Moves the window before telling it of the new layout, so that it can arrange itself at its
  // final size. ResizeGraph leaves the place alone and only refreshes.
  PlaceProjectWindow();
  if (projectWnd_) projectWnd_->OnLayoutChanged();
}

LayerWndRecPreview* ScreenModulProject2::GetPreview() {
  // The preview belongs to the page in one mode and to the project window in the other; in the
  // second it is null while no project is open.
  if (UsesRecordPreview()) return GetRecPreview();
  return projectWnd_ ? projectWnd_->GetPreview() : nullptr;
}
