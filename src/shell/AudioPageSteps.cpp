/*
 * Runs the life of a listening measurement for a page that owns the engine pointer and the told
 * flag. StartAudioEngine fills the pointer, and the page's poll then passes the engine to
 * ShowSoundState. When the loop ends, a message posted to the main window reaches the current page
 * through OnMeasStopped. ReleaseEndedAudioEngine must read the outcome before the engine goes, and
 * TellAudioEnd shows it from a plain copy, so no box depends on a live engine.
 */
#include "shell/AudioPageSteps.h"

#include "boards/AudioError.h"
#include "boards/Instrument.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/dialogs/CNotifyWnd.h"
#include "controls/dialogs/MessageBoxes.h"
#include "controls/dialogs/MyDialog.h"
#include "controls/progress/MeasProgressUi.h"
#include "core/log/Logger.h"
#include "engine/single/MeasEngineStethoscope.h"
#include "platform/ui/Messages.h"
#include "settings/texts/TextsMessages.h"
#include "settings/texts/TextsModules.h"
#include "shell/CKT9Dlg.h"
#include "shell/LayerWndRecPreview.h"
#include "shell/ScreenModul.h"

void ReleaseAudioEngine(std::unique_ptr<MeasEngineStethoscope>& engine) {
  if (engine == nullptr) return;
  engine->SetLoopEndNotify(nullptr);
  engine->Stop();
  engine->Close();
  engine.reset();
}

bool StartAudioEngine(ScreenModul& page, std::unique_ptr<MeasEngineStethoscope>& engine, int mode,
                      const std::vector<BYTE>& channels, const std::function<void(MeasEngineStethoscope&)>& beforeStart,
                      bool fast) {
  MainLog.WriteLog(Logger::kDefaultLevel, L"Starting meas");
  engine = std::make_unique<MeasEngineStethoscope>(mode);
  GetInstrument().ResetBoardStates();
  std::vector<CString> errors;
  // Nothing has started or been given a notice yet, so this path closes without the Stop that
  // ReleaseAudioEngine makes.
  if (!engine->Init(channels, errors)) {
    ShowMessageLines(g_TextsMessages.Error, errors);
    engine->Close();
    engine.reset();
    return false;
  }
  if (beforeStart) beforeStart(*engine);
  // The loop ends on its own thread; the main window hands the end to the page then current.
  CWnd* main = AfxGetMainWnd();
  const HWND target = main != nullptr ? main->GetSafeHwnd() : nullptr;
  // The lambda holds only the window handle by value, no page or engine, and PostMessage returns
  // without waiting for the main window, so the engine's thread is not held up by the page's
  // handling.
  engine->SetLoopEndNotify([target] { ::PostMessage(target, CKT9Dlg::kMeasStoppedMessage, 0, 0); });
  page.ChooseRecordPlayStart(false);
  MeasProgressUi* progress = MeasProgressUi::Create(&page.StatusBar(), false, false);
  if (!engine->Start()) {
    // The progress UI was created before Start, so a failed start has to take it down as well as
    // the engine.
    engine->SetLoopEndNotify(nullptr);
    engine->Close();
    engine.reset();
    MeasProgressUi::Destroy();
    return false;
  }
  if (progress != nullptr) {
    progress->SetScreen(&page, fast);
  } else {
    // Without a progress UI the page's own timer does the polling, at the same two periods.
    page.SetTimer(ScreenModul::kPollTimer, fast ? MeasProgressUi::kFastMs : MeasProgressUi::kNormalMs, nullptr);
  }
  return true;
}

void ShowBufferingState(std::unique_ptr<CNotifyWnd>& notice, int state) {
  if (state < 0) {
    notice.reset();
    return;
  }
  if (notice == nullptr) notice = std::make_unique<CNotifyWnd>(g_TextsStethoscope.Buffering, false, true);
  notice->SetPercent(state);
}

void ShowAudioError(int kind) {
  if (kind == AudioError::kNone) return;
  CMsgDlg box(CString(), CMsgDlg::kOk | 0x1, 0, CString(L"Audio Error:\n") + CString(AudioError::GetKindText(kind)));
  MyDialog::DoModal(box);
}

void ShowSoundState(ScreenModul& page, const MeasEngineStethoscope& engine, std::unique_ptr<CNotifyWnd>& buffering,
                    bool& told) {
  // Stands before the early return so that the percentage keeps following the output after the
  // silence has been told.
  ShowBufferingState(buffering, engine.GetAudioState());
  if (told || !engine.HasNoSoundOutput()) return;
  page.ShowMeasNotice(g_TextsStethoscope.NoSoundOutput);
  MeasProgressUi* progress = MeasProgressUi::Get();
  // Another notice standing (an ICP alarm) keeps this one for a later poll.
  told = progress != nullptr && progress->GetTextNotice() != nullptr;
  if (!told) return;
  MainLog.WriteLog(Logger::kDefaultLevel, L"Notice shown: %s", g_TextsStethoscope.NoSoundOutput);
  page.UpdateSoftKeys();
}

AudioEnd ReleaseEndedAudioEngine(std::unique_ptr<MeasEngineStethoscope>& engine, bool& told) {
  AudioEnd end;
  if (engine != nullptr) {
    end.kind = engine->GetAudioErrorKind();
    // If another notice blocked the message throughout, told is still false here and silent
    // becomes true, so the box makes up for it; once told, no box repeats it.
    end.silent = engine->HasNoSoundOutput() && !told;
    ReleaseAudioEngine(engine);
  }
  told = false;
  return end;
}

void TellAudioEnd(const AudioEnd& end) {
  ShowAudioError(end.kind);
  if (end.silent) ShowMessage(CString(), g_TextsStethoscope.NoSoundOutput);
}

bool AudioPageArrowKey(ScreenModul& page, int vk, const std::function<void()>& upWithoutPreview) {
  if (page.OnPreviewArrowKey(vk)) return true;
  switch (vk) {
    case VK_LEFT: page.VolumeUp(); break;
    case VK_RIGHT: page.VolumeDown(); break;
    case VK_UP:
      if (upWithoutPreview) upWithoutPreview();
      break;
    default: break;
  }
  return true;
}
