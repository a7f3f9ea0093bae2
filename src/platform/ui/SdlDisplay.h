#pragma once
// A display on the desktop through SDL2: one desktop window shows the main window (and the other
// top-level windows of the thread over it, at their places), and SDL's keyboard, mouse and touch
// events become the input messages of the window stand-in (touch arrives as the mouse). Typed
// characters come from the desktop's text input in the user's keyboard layout (WM_CHAR, one per
// UTF-16 unit); key messages carry the virtual keys of the PC keyboard and the numeric keypad. Closing
// the desktop window posts the system command Close (WM_SYSCOMMAND, SC_CLOSE) to the main window,
// also while that command is greyed: the window answers it. Use it on the user-interface thread:
// Open, then install it with pm::SetThreadDisplay.

#include <cstdint>
#include <memory>

#include "platform/ui/Display.h"
#include "platform/ui/Surface.h"

namespace pm {

class SdlDisplay final : public Display {
 public:
  SdlDisplay();
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Connects to the desktop and reads its size, so that the main window can be placed before
  // it is shown; false (one log line) when there is no desktop. Open does it when needed.
  bool Start();
  // Makes the desktop window with the main window's size, with the desktop's frame and title
  // bar or without (decorated false: the instrument's full-screen form); false (one log line)
  // when there is no desktop to show it on.
  bool Open(CWnd& mainWindow, const wchar_t* title, bool decorated = true);
  bool IsOpen() const;
  // The desktop's own modal error box with an OK button, for messages before or without any
  // window of the program; false when there is no desktop to show it on.
  static bool ShowSystemMessage(const wchar_t* caption, const wchar_t* text);

  // The desktop's size (the main window's size before Open).
  int Width() const override;
  int Height() const override;
  void Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) override;
  void ShowBackground(const RECT& screenArea) override;
  // The desktop window's own picture, where the main window lies on the screen.
  Surface Shown(CRect* screenArea) const override;
  bool HasEventSource() const override { return true; }
  bool DeliversText() const override { return true; }
  void WaitForEvents(int timeoutMs) override;
  // Sets the desktop window's sync property to the serial (see RequestSync).
  void AnswerSync(std::uint32_t serial) override;
  void Wake() override;
  // The icon the desktop shows for the window (big and small alike): kept and given to the
  // desktop window now or when it is made.
  void SetIcon(const Surface& picture);

  // The X11 id of the desktop window (0 when not on X11), for tools that address it.
  std::uint64_t NativeWindowId() const;
  // Asks a desktop window (of any program, by its X11 id) to close, as the close button of the
  // window manager's frame does; false when there is no X server.
  static bool RequestClose(std::uint64_t nativeWindowId);
  // Asks the program showing the desktop window (by its X11 id) to tell when it has handled all
  // input sent to it before and shown what followed: it then sets the window's property
  // "_PM_SYNC" to the serial. False when there is no X server.
  static bool RequestSync(std::uint64_t nativeWindowId, std::uint32_t serial);
  // The serial of the last sync the program answered on that window; -1 before the first, -2
  // when there is no such window (any more).
  static std::int64_t SyncAnswer(std::uint64_t nativeWindowId);
  // What the display server shows in the desktop window now, read back from the server.
  Surface ReadBackFromServer() const;
  // The same of any desktop window (of any program, by its X11 id); empty when it cannot be
  // read.
  static Surface ReadWindowFromServer(std::uint64_t nativeWindowId);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pm
