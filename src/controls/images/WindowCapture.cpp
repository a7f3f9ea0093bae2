/*
 * Splits a window screenshot into a request and a later capture, joined by one static slot. The
 * request fills the slot and posts a message; SaveClipboardImage then takes the slot's content,
 * checks the window and saves its picture.
 */
#include "controls/images/WindowCapture.h"

#include <exception>

#include "controls/images/SaveImageHelperImg.h"
#include "core/fs/UtilsError.h"
#include "core/log/Logger.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Surface.h"
#include "platform/ui/WindowPicture.h"
#include "platform/ui/Wnd.h"

namespace {

struct CaptureState {
  HWND window = nullptr;
  CString name;
};

CaptureState& Pending() {
  static CaptureState state;
  return state;
}

}  // namespace

void SaveWindowImage(CWnd* window, const CString& name) {
  if (!window) return;
  Pending() = CaptureState{window->GetSafeHwnd(), name};
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLIPBOARDUPDATE);
}

bool IsWindowCapturePending() { return Pending().window != nullptr; }

void SaveClipboardImage() {
  const CaptureState capture = Pending();
  if (!capture.window) return;
  // Emptied before the save may open a dialog, so a request made meanwhile stays pending instead
  // of being wiped afterwards.
  Pending() = CaptureState{};
  CWnd* window = ::IsWindow(capture.window) ? CWnd::FromHandle(capture.window) : nullptr;
  if (!window) {
    MainLog.WriteLog(0, L"Window capture: the window is gone, nothing saved");
    return;
  }
  const pm::Surface picture = pm::CaptureWindowPicture(*window, false);
  if (picture.IsEmpty()) {
    MainLog.WriteLog(0, L"Window capture: the window shows nothing, nothing saved");
    return;
  }
  // A name that is not empty serves as the path directly, without asking the user.
  CString path = capture.name;
  try {
    SaveWindowImageTo(picture, L".png", path);
  } catch (const utils::UtilsError& e) {
    e.Show();
  } catch (const std::exception& e) {
    MainLog.WriteLog(0, L"Window capture failed: %hs", e.what());
  } catch (...) {
    MainLog.WriteLog(0, L"Window capture failed");
  }
}
