/*
 * Shows the thread's windows inside one SDL desktop window and turns SDL events into the program's
 * input messages. Open starts SDL, makes the window and keeps a pointer to the main window; after
 * that Present copies changed rectangles in, offset from the main window's corner, and
 * WaitForEvents passes on what the desktop sends. Impl holds the state these share. For outside
 * tools there is a sync exchange on X11: a client message carries a serial in through
 * WaitForEvents, and AnswerSync writes it back as a window property. The static X11 functions open
 * a connection of their own and need no open display.
 */
#include "platform/ui/SdlDisplay.h"

#include <algorithm>
#include <string>

#include "platform/base/Format.h"
#include "platform/base/PlatformLogSink.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/WindowNode.h"
#include "platform/ui/Wnd.h"

// Last: X11's macros must not reach the headers above.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

namespace pm {

namespace {

// The type of the client messages that ask for a sync answer, and the property that carries it.
constexpr const char* kSyncAtomName = "_PM_SYNC";

// Keys by their place on the PC keyboard (the US meaning of the place, as Windows' virtual keys
// of the punctuation keys), letters and digits by what the layout puts on them.
UINT VirtualKeyOfScancode(SDL_Scancode code) {
  // SDL numbers F1 to F12 and F13 to F24 as two separate runs, hence two tests. F5 is 4 past F1
  // and becomes VK_F1 + 4.
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + static_cast<UINT>(code - SDL_SCANCODE_F1);
  if (code >= SDL_SCANCODE_F13 && code <= SDL_SCANCODE_F24) return VK_F13 + static_cast<UINT>(code - SDL_SCANCODE_F13);
  // SDL puts keypad 0 after keypad 9, so the run starts at 1 and the switch handles 0. Keypad 7 is
  // 6 past keypad 1 and gives VK_NUMPAD0 + 7.
  if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) {
    return VK_NUMPAD0 + 1 + static_cast<UINT>(code - SDL_SCANCODE_KP_1);
  }
  // Reached for a letter key only when the layout's own symbol is no Latin letter or digit, as on
  // a Cyrillic layout; the key's place then decides.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + static_cast<UINT>(code - SDL_SCANCODE_A);
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + static_cast<UINT>(code - SDL_SCANCODE_1);
  switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_RETURN2:
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    // Left and right modifiers share one virtual key, so the side is lost here.
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL: return VK_CONTROL;
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT: return VK_MENU;
    case SDL_SCANCODE_LGUI: return VK_LWIN;
    case SDL_SCANCODE_RGUI: return VK_RWIN;
    case SDL_SCANCODE_APPLICATION: return VK_APPS;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    case SDL_SCANCODE_NONUSBACKSLASH: return VK_OEM_102;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    // 0 means no virtual key, and WaitForEvents queues no key message for it.
    default: return 0;
  }
}

// The keypad's second meaning while Num Lock is off, as Windows reports it.
UINT KeypadNavigationKey(SDL_Scancode code) {
  switch (code) {
    case SDL_SCANCODE_KP_7: return VK_HOME;
    case SDL_SCANCODE_KP_8: return VK_UP;
    case SDL_SCANCODE_KP_9: return VK_PRIOR;
    case SDL_SCANCODE_KP_4: return VK_LEFT;
    case SDL_SCANCODE_KP_5: return VK_CLEAR;
    case SDL_SCANCODE_KP_6: return VK_RIGHT;
    case SDL_SCANCODE_KP_1: return VK_END;
    case SDL_SCANCODE_KP_2: return VK_DOWN;
    case SDL_SCANCODE_KP_3: return VK_NEXT;
    case SDL_SCANCODE_KP_0: return VK_INSERT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DELETE;
    default: return 0;
  }
}

// Tries three sources in order: the keypad's navigation meaning while Num Lock is off, the
// layout's letter or digit, then the key's place. Keypad keys without a navigation meaning, such
// as plus, fall through to the place table. On a French layout the key at the US place of Q yields
// the symbol a and so 'A'; a digit-row key whose symbol is '&' matches neither range and gets '1'
// from its place.
UINT VirtualKeyOf(const SDL_Keysym& key) {
  if ((key.mod & KMOD_NUM) == 0) {
    if (const UINT vk = KeypadNavigationKey(key.scancode)) return vk;
  }
  if (key.sym >= SDLK_a && key.sym <= SDLK_z) return static_cast<UINT>('A' + (key.sym - SDLK_a));
  if (key.sym >= SDLK_0 && key.sym <= SDLK_9) return static_cast<UINT>('0' + (key.sym - SDLK_0));
  return VirtualKeyOfScancode(key.scancode);
}

// Typed text becomes WM_CHAR messages, one per UTF-16 unit.
void InputText(const char* utf8) {
  // A character above U+FFFF makes two messages, high surrogate first: U+1F600 is queued as
  // 0xD83D, then 0xDE00.
  for (char16_t unit : WideToUtf16(Utf8ToWide(utf8))) QueueInputChar(static_cast<wchar_t>(unit));
}

}  // namespace

struct SdlDisplay::Impl {
  bool sdlStarted = false;
  // Null until Open succeeds; the methods that draw or read test it first.
  SDL_Window* window = nullptr;
  // Not owned. Its m_hWnd is tested along with the pointer, because the CWnd object can outlive
  // its window.
  CWnd* main = nullptr;
  CPoint mainPlace;  // where the main window was when the desktop window last followed it
  // 0 until Open registers it; SDL gives (Uint32)-1 when it has no event numbers left. Wake does
  // nothing in either case.
  Uint32 wakeEvent = 0;
  int width = 0;
  int height = 0;
  // The state last given to SDL, so that WaitForEvents calls SDL_ShowCursor only on a change.
  bool cursorShown = true;
  Surface icon;
  Atom syncAtom = 0;  // client messages of this type ask for a sync answer (QueueSyncRequest)

  // The desktop's close button is the system command Close of the main window, even while a
  // modal window greys that command: a desktop cannot grey its own button, so a request
  // dropped here would vanish without a word. The window answers it (closes, or says why not).
  void RequestClose() {
    // Posted and not sent, so the close is handled when the message loop reaches it and not in the
    // middle of WaitForEvents' event loop.
    if (main && main->m_hWnd) main->PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  }

  // The X connection and window under the desktop window; null and 0 on another desktop.
  ::Display* XDisplay() const {
    SDL_SysWMinfo info;
    // SDL reads the version to learn which layout of the structure the caller was built with, so
    // it must be filled in before the query.
    SDL_VERSION(&info.version);
    // The order of the tests matters: info.subsystem holds nothing until SDL_GetWindowWMInfo has
    // succeeded.
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    return info.info.x11.display;
  }

  // The desktop takes icons with straight alpha; ours are premultiplied.
  void ApplyIcon() {
    // Called by both SetIcon and Open; whichever comes second finds window and picture together
    // and does the work.
    if (!window || icon.IsEmpty()) return;
    Surface straight(icon.Width(), icon.Height(), 0);
    if (straight.IsEmpty()) return;
    for (int y = 0; y < icon.Height(); ++y) {
      const std::uint32_t* from = icon.Row(y);
      std::uint32_t* to = straight.Row(y);
      for (int x = 0; x < icon.Width(); ++x) {
        const std::uint32_t p = from[x];
        const std::uint32_t a = p >> 24;
        // A fully transparent pixel has no colour to recover, and the division below would be by
        // zero.
        if (a == 0) continue;
        // Divides the alpha out again: a stored 64 at alpha 128 becomes 64 * 255 / 128 = 127. A
        // stored value above its alpha, say 200 at 128, would give 398 and spill into the next
        // channel, so the result is capped at 255.
        auto channel = [&](int shift) { return std::min<std::uint32_t>(255, ((p >> shift) & 0xFF) * 255 / a) << shift; };
        to[x] = (a << 24) | channel(16) | channel(8) | channel(0);
      }
    }
    // The SDL surface only borrows the pixels of straight, which must live until SDL_FreeSurface;
    // SDL_SetWindowIcon makes its own copy.
    SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(straight.Row(0), straight.Width(), straight.Height(), 32,
                                                              straight.Stride(), SDL_PIXELFORMAT_ARGB8888);
    if (!picture) return;
    SDL_SetWindowIcon(window, picture);
    SDL_FreeSurface(picture);
  }

  // SDL gives points relative to the desktop window, which stands for the main window. With the
  // main window at (100, 50), the point (10, 20) becomes (110, 70). The program's own idea of the
  // place is used, even if the user has dragged the desktop window elsewhere.
  POINT ScreenPointOf(int x, int y) const {
    POINT p{x, y};
    if (main && main->m_hWnd) {
      CRect r;
      main->GetWindowRect(&r);
      p.x += r.left;
      p.y += r.top;
    }
    return p;
  }

  // Copies a part of a top-level window's picture into the desktop window.
  void Blit(CWnd& top, const Surface& surface, const CRect& part) {
    // Fetched anew for each copy, because SDL invalidates the window surface when the window is
    // resized. The caller has already checked window and main.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || surface.IsEmpty()) return;
    CRect mainRect;
    CRect topRect;
    main->GetWindowRect(&mainRect);
    top.GetWindowRect(&topRect);
    // The offset of this window from the main one: a dialog at (140, 90) over a main window at
    // (100, 50) gives (40, 40), so its pixel (5, 5) lands at (45, 45). SDL clips what falls
    // outside the target.
    const int dx = topRect.left - mainRect.left;
    const int dy = topRect.top - mainRect.top;
    // Wraps the pixels without copying them; the const_cast is tolerable because the surface is
    // only a source here.
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(surface.Row(0)), surface.Width(), surface.Height(), 32, surface.Stride(),
        SDL_PIXELFORMAT_ARGB8888);
    if (!src) return;
    // SDL blends surfaces that have an alpha channel by default; the picture must replace the old
    // pixels and not mix with them.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect from{part.left, part.top, part.Width(), part.Height()};
    SDL_Rect to{part.left + dx, part.top + dy, part.Width(), part.Height()};
    SDL_BlitSurface(src, &from, target, &to);
    SDL_FreeSurface(src);
  }
};

SdlDisplay::SdlDisplay() : impl_(std::make_unique<Impl>()) {}

SdlDisplay::~SdlDisplay() {
  // The window goes before the subsystem that made it.
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlDisplay::Start() {
  // SDL counts subsystem starts, so a second one would need a second quit; the flag keeps it to
  // one.
  if (impl_->sdlStarted) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    PlatformLogSink::Write(FormatW(L"SDL display: no desktop to show the window on (%hs)", SDL_GetError()));
    return false;
  }
  impl_->sdlStarted = true;
  // Without a desktop SDL may still start a driver that shows nothing (offscreen, dummy, a
  // console's frame buffer); only a desktop's window counts.
  const char* driver = SDL_GetCurrentVideoDriver();
  // The driver name can be null, which a std::string must not be built from.
  const std::string name = driver ? driver : "";
  if (name != "x11" && name != "wayland") {
    PlatformLogSink::Write(FormatW(L"SDL display: no desktop to show the window on (driver %hs)", name.c_str()));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    // The start has just been undone; clearing the flag keeps the destructor from quitting again
    // and lets a later Start try afresh.
    impl_->sdlStarted = false;
    return false;
  }
  SDL_DisplayMode mode;
  // When the mode cannot be read the size stays 0, and Open puts the main window's size in its
  // place.
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
    impl_->width = mode.w;
    impl_->height = mode.h;
  }
  return true;
}

bool SdlDisplay::Open(CWnd& mainWindow, const wchar_t* title, bool decorated) {
  // A second call changes nothing: the first window, title and frame stay.
  if (impl_->window) return true;
  if (!Start()) return false;
  impl_->main = &mainWindow;
  CRect r;
  mainWindow.GetWindowRect(&r);
  // The desktop places the window first; it follows only where the program moves it.
  impl_->mainPlace = r.TopLeft();
  Uint32 flags = SDL_WINDOW_SHOWN;
  if (!decorated) flags |= SDL_WINDOW_BORDERLESS;
  // The size is at least 1 by 1 even for an empty main window, since a desktop window cannot have
  // a zero side.
  impl_->window = SDL_CreateWindow(WideToUtf8(title ? title : L"").c_str(), SDL_WINDOWPOS_UNDEFINED,
                                   SDL_WINDOWPOS_UNDEFINED, std::max(r.Width(), 1), std::max(r.Height(), 1), flags);
  if (!impl_->window) {
    PlatformLogSink::Write(FormatW(L"SDL display: the window cannot be made (%hs)", SDL_GetError()));
    return false;
  }
  // With no frame to drag, the window goes where the program put its main window instead of where
  // the desktop chose.
  if (!decorated) SDL_SetWindowPosition(impl_->window, r.left, r.top);
  impl_->ApplyIcon();
  // Characters come from the desktop's text input, so every keyboard layout types what its
  // keys show.
  SDL_StartTextInput();
  impl_->wakeEvent = SDL_RegisterEvents(1);
  if (::Display* x = impl_->XDisplay()) {
    impl_->syncAtom = XInternAtom(x, kSyncAtomName, False);
    // SDL leaves these raw system events off by default; without this line the sync messages would
    // never reach WaitForEvents.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  if (impl_->width <= 0 || impl_->height <= 0) {
    impl_->width = r.Width();
    impl_->height = r.Height();
  }
  // Everything is shown once at the start.
  mainWindow.Invalidate();
  return true;
}

bool SdlDisplay::ShowSystemMessage(const wchar_t* caption, const wchar_t* text) {
  // The box needs the video subsystem, which a program without a window has not started.
  const bool started = SDL_WasInit(SDL_INIT_VIDEO) == 0;
  // Video is started, and later stopped, only if it was not running, so an open display keeps its
  // subsystem.
  if (started && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  const bool shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, WideToUtf8(caption ? caption : L"").c_str(),
                                              WideToUtf8(text ? text : L"").c_str(), nullptr) == 0;
  // Logged before the subsystem is stopped, while SDL_GetError still tells of the box.
  if (!shown) PlatformLogSink::Write(FormatW(L"SDL display: no message box (%hs)", SDL_GetError()));
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return shown;
}

// Keeps a clone, so the caller's picture need not outlive the call.
void SdlDisplay::SetIcon(const Surface& picture) {
  impl_->icon = picture.Clone();
  impl_->ApplyIcon();
}

bool SdlDisplay::IsOpen() const { return impl_->window != nullptr; }

int SdlDisplay::Width() const { return impl_->width; }
int SdlDisplay::Height() const { return impl_->height; }

void SdlDisplay::Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) {
  if (!impl_->window || !impl_->main || !impl_->main->m_hWnd) return;
  // Only the main window steers the desktop window; the others are just drawn into it.
  if (&topLevel == impl_->main) {
    // The desktop window follows the main window's size and place (the program moves its
    // main window, for example from the window position dialog).
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    // The resize comes before Blit, which then fetches a surface of the new size.
    if (w != surface.Width() || h != surface.Height()) {
      SDL_SetWindowSize(impl_->window, std::max(surface.Width(), 1), std::max(surface.Height(), 1));
    }
    CRect place;
    topLevel.GetWindowRect(&place);
    // Compared with the last place followed, not with where the desktop window is now. A window
    // the user has dragged therefore stays put on repaints until the program itself moves the main
    // window.
    if (place.TopLeft() != impl_->mainPlace) {
      impl_->mainPlace = place.TopLeft();
      SDL_SetWindowPosition(impl_->window, place.left, place.top);
    }
  }
  CRect part(dirty);
  // Keeps the copy within the picture; a dirty rectangle wholly outside it ends the call.
  if (!part.IntersectRect(part, CRect(0, 0, surface.Width(), surface.Height()))) return;
  impl_->Blit(topLevel, surface, part);
  // Only the part that changed goes to the desktop.
  CRect shown(part);
  CRect mainRect;
  CRect topRect;
  impl_->main->GetWindowRect(&mainRect);
  topLevel.GetWindowRect(&topRect);
  // The same shift Blit applied, so the rectangle sent to the desktop is the one just drawn.
  shown.OffsetRect(topRect.left - mainRect.left, topRect.top - mainRect.top);
  const SDL_Rect area{shown.left, shown.top, shown.Width(), shown.Height()};
  SDL_UpdateWindowSurfaceRects(impl_->window, &area, 1);
}

void SdlDisplay::ShowBackground(const RECT& screenArea) {
  if (!impl_->window || !impl_->main || !impl_->main->m_hWnd) return;
  SDL_Surface* target = SDL_GetWindowSurface(impl_->window);
  if (!target) return;
  CRect mainRect;
  impl_->main->GetWindowRect(&mainRect);
  CRect part(screenArea);
  // From screen to desktop window coordinates: with the main window's left edge at 100, an area
  // starting at 120 starts at 20.
  part.OffsetRect(-mainRect.left, -mainRect.top);
  const SDL_Rect area{part.left, part.top, part.Width(), part.Height()};
  // Paints plain black and no window; whatever still covers the area has to be presented
  // afterwards.
  SDL_FillRect(target, &area, SDL_MapRGB(target->format, 0, 0, 0));
  SDL_UpdateWindowSurfaceRects(impl_->window, &area, 1);
}

Surface SdlDisplay::Shown(CRect* screenArea) const {
  if (!impl_->window || !impl_->main || !impl_->main->m_hWnd) return Surface();
  SDL_Surface* source = SDL_GetWindowSurface(impl_->window);
  if (!source) return Surface();
  CRect mainRect;
  impl_->main->GetWindowRect(&mainRect);
  Surface out(source->w, source->h);
  if (out.IsEmpty()) return out;
  // Wraps out's pixels in a surface of known format, so the blit converts from whatever format the
  // window surface has and writes straight into out.
  SDL_Surface* copy = SDL_CreateRGBSurfaceWithFormatFrom(out.Row(0), out.Width(), out.Height(), 32, out.Stride(),
                                                         SDL_PIXELFORMAT_ARGB8888);
  if (!copy) return Surface();
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
  SDL_BlitSurface(source, nullptr, copy, nullptr);
  // Frees only the wrapper; the pixels belong to out.
  SDL_FreeSurface(copy);
  // The desktop window's pixels carry no alpha of their own.
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) out.Row(y)[x] |= Surface::kOpaqueBlack;
  }
  if (screenArea) *screenArea = CRect(mainRect.TopLeft(), CSize(out.Width(), out.Height()));
  return out;
}

void SdlDisplay::WaitForEvents(int timeoutMs) {
  // A cursor change made elsewhere takes effect at the next call, before the wait begins.
  const bool cursor = IsCursorShown();
  if (impl_->window && cursor != impl_->cursorShown) {
    impl_->cursorShown = cursor;
    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
  }
  SDL_Event e;
  // A negative timeout would make SDL wait without end, so it counts as 0. Only the first event is
  // waited for; the loop then takes the rest that are ready.
  if (!SDL_WaitEventTimeout(&e, std::max(timeoutMs, 0))) return;
  do {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (const UINT vk = VirtualKeyOf(e.key.keysym)) QueueInputKey(vk, e.type == SDL_KEYDOWN);
        break;
      case SDL_TEXTINPUT:
        InputText(e.text.text);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        // Stays 0 for buttons other than left and right, which are dropped.
        UINT msg = 0;
        if (e.button.button == SDL_BUTTON_LEFT) msg = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        if (e.button.button == SDL_BUTTON_RIGHT) msg = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        if (msg) InputMouse(msg, impl_->ScreenPointOf(e.button.x, e.button.y));
        break;
      }
      case SDL_MOUSEMOTION:
        InputMouse(WM_MOUSEMOVE, impl_->ScreenPointOf(e.motion.x, e.motion.y));
        break;
      case SDL_MOUSEWHEEL: {
        int x = 0;
        int y = 0;
        // The position is asked for separately and is the pointer's place now. Only vertical turns
        // are passed on: two notches up give 2 * 120 = 240.
        SDL_GetMouseState(&x, &y);
        InputWheel(impl_->ScreenPointOf(x, y), e.wheel.y * WHEEL_DELTA);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          impl_->RequestClose();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && impl_->main && impl_->main->m_hWnd) {
          // The desktop may have lost the picture, so the whole main window is redrawn, without
          // erasing first.
          impl_->main->Invalidate(FALSE);
        }
        break;
      case SDL_QUIT:
        impl_->RequestClose();
        break;
      case SDL_SYSWMEVENT:
        if (e.syswm.msg && e.syswm.msg->subsystem == SDL_SYSWM_X11) {
          const XEvent& x = e.syswm.msg->msg.x11.event;
          if (x.type == ClientMessage && impl_->syncAtom != 0 && x.xclient.message_type == impl_->syncAtom) {
            // Taken in event order, so input that came before the request has already been passed
            // on. The cast keeps the 32 bits that RequestSync sent.
            QueueSyncRequest(static_cast<std::uint32_t>(x.xclient.data.l[0]));
          }
        }
        break;
      // Wake's event ends up here: its whole effect is to end the wait.
      default:
        break;
    }
  } while (SDL_PollEvent(&e));
}

void SdlDisplay::Wake() {
  if (!impl_->wakeEvent || impl_->wakeEvent == static_cast<Uint32>(-1)) return;
  SDL_Event e{};
  e.type = impl_->wakeEvent;
  SDL_PushEvent(&e);
}

std::uint64_t SdlDisplay::NativeWindowId() const {
  if (!impl_->window) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(impl_->window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return static_cast<std::uint64_t>(info.info.x11.window);
}

void SdlDisplay::AnswerSync(std::uint32_t serial) {
  ::Display* x = impl_->XDisplay();
  const std::uint64_t id = NativeWindowId();
  if (!x || id == 0 || impl_->syncAtom == 0) return;
  // Xlib takes format 32 data as an array of long, even where long has 64 bits, so the serial must
  // be widened before its address is passed.
  const long value = static_cast<long>(serial);
  XChangeProperty(x, static_cast<Window>(id), impl_->syncAtom, XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&value), 1);
  // Xlib buffers requests; without the flush the asker could wait until something else is sent.
  XFlush(x);
}

namespace {

Surface ReadServerWindow(::Display* x, Window w) {
  // Lets the server finish the drawing already requested on this connection before the picture is
  // taken.
  XSync(x, False);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(x, w, &attrs)) return Surface();
  XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                            AllPlanes, ZPixmap);
  // XGetImage fails for a window that is not viewable or lies partly off the screen; the result is
  // then an empty surface.
  if (!image) return Surface();
  Surface out(attrs.width, attrs.height);
  for (int py = 0; py < out.Height(); ++py) {
    for (int px = 0; px < out.Width(); ++px) {
      const unsigned long v = XGetPixel(image, px, py);
      // Masks a channel and shifts it down by the mask's trailing zero bits: red mask 0xFF0000 has
      // 16, so the pixel 0x123456 gives red 0x12.
      const std::uint32_t r = static_cast<std::uint32_t>((v & image->red_mask) >> __builtin_ctzl(image->red_mask));
      const std::uint32_t g =
          static_cast<std::uint32_t>((v & image->green_mask) >> __builtin_ctzl(image->green_mask));
      const std::uint32_t b = static_cast<std::uint32_t>((v & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
      out.Row(py)[px] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
  }
  XDestroyImage(image);
  return out;
}

// Errors of a window that went away meanwhile end the read, not the program.
int IgnoreXError(::Display*, XErrorEvent*) { return 0; }

// Sends a client message of the given type to a window of this server through a connection
// of its own (the caller may be another process); its first word is the atom firstAtom names,
// or first where none is named. False when it cannot be sent.
bool SendClientMessage(std::uint64_t nativeWindowId, const char* type, const char* firstAtom, long first,
                       long second) {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  if (firstAtom != nullptr) first = static_cast<long>(XInternAtom(x, firstAtom, False));
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(nativeWindowId);
  event.xclient.message_type = XInternAtom(x, type, False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = first;
  event.xclient.data.l[1] = second;
  // The handler is global to the process, and errors arrive late. XSync below brings them in while
  // ours is still set, then the previous one returns.
  auto* previous = XSetErrorHandler(IgnoreXError);
  // With no event mask the message goes to the client that created the window. The result says
  // only that the event was sent: it is true for a window that is gone, too.
  const bool sent = XSendEvent(x, static_cast<Window>(nativeWindowId), False, NoEventMask, &event) != 0;
  XSync(x, False);
  XSetErrorHandler(previous);
  XCloseDisplay(x);
  return sent;
}

}  // namespace

bool SdlDisplay::RequestClose(std::uint64_t nativeWindowId) {
  return SendClientMessage(nativeWindowId, "WM_PROTOCOLS", "WM_DELETE_WINDOW", 0, CurrentTime);
}

bool SdlDisplay::RequestSync(std::uint64_t nativeWindowId, std::uint32_t serial) {
  return SendClientMessage(nativeWindowId, kSyncAtomName, nullptr, static_cast<long>(serial), 0);
}

std::int64_t SdlDisplay::SyncAnswer(std::uint64_t nativeWindowId) {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return -1;
  auto* previous = XSetErrorHandler(IgnoreXError);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  std::int64_t answer = -1;
  const int read = XGetWindowProperty(x, static_cast<Window>(nativeWindowId), XInternAtom(x, kSyncAtomName, False), 0,
                                      1, False, XA_CARDINAL, &type, &format, &count, &after, &data);
  // A read that fails, as for a missing window, gives -2. A window without the property reads
  // successfully with a count of 0, and the answer stays -1.
  if (read != Success) {
    answer = -2;
  } else if (data && format == 32 && count == 1) {
    // Going through 32 unsigned bits keeps large serials apart from the error values: 0xFFFFFFFF
    // comes back as 4294967295, not as -1.
    answer = static_cast<std::uint32_t>(*reinterpret_cast<const long*>(data));
  }
  if (data) XFree(data);
  XSync(x, False);
  XSetErrorHandler(previous);
  XCloseDisplay(x);
  return answer;
}


Surface SdlDisplay::ReadBackFromServer() const {
  if (!impl_->window) return Surface();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(impl_->window, &info) || info.subsystem != SDL_SYSWM_X11) return Surface();
  // Uses SDL's own connection, so the XSync in the read also covers what this program has
  // presented through it.
  return ReadServerWindow(info.info.x11.display, info.info.x11.window);
}

Surface SdlDisplay::ReadWindowFromServer(std::uint64_t nativeWindowId) {
  ::Display* x = XOpenDisplay(nullptr);
  if (!x) return Surface();
  // Set before the first request that names the window, since that window may vanish at any
  // moment.
  auto* previous = XSetErrorHandler(IgnoreXError);
  Surface out = ReadServerWindow(x, static_cast<Window>(nativeWindowId));
  XSetErrorHandler(previous);
  XCloseDisplay(x);
  return out;
}

}  // namespace pm
