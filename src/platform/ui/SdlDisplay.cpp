#include "platform/ui/SdlDisplay.h"

#include <algorithm>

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
#include <X11/Xutil.h>

namespace pm {

namespace {

UINT VirtualKeyOf(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z) return static_cast<UINT>('A' + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9) return static_cast<UINT>('0' + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + static_cast<UINT>(key - SDLK_F1);
  if (key >= SDLK_F13 && key <= SDLK_F24) return VK_F13 + static_cast<UINT>(key - SDLK_F13);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + static_cast<UINT>(key - SDLK_KP_1);
  switch (key) {
    case SDLK_KP_0: return VK_NUMPAD0;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_TAB: return VK_TAB;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_DELETE: return VK_DELETE;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT: return VK_MENU;
    case SDLK_CAPSLOCK: return VK_CAPITAL;
    case SDLK_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDLK_SCROLLLOCK: return VK_SCROLL;
    case SDLK_PRINTSCREEN: return VK_SNAPSHOT;
    case SDLK_MINUS: return VK_OEM_MINUS;
    case SDLK_PERIOD: return VK_OEM_PERIOD;
    case SDLK_COMMA: return VK_OEM_COMMA;
    case SDLK_KP_PERIOD: return VK_DECIMAL;
    case SDLK_KP_MINUS: return VK_SUBTRACT;
    case SDLK_KP_PLUS: return VK_ADD;
    case SDLK_KP_MULTIPLY: return VK_MULTIPLY;
    case SDLK_KP_DIVIDE: return VK_DIVIDE;
    default: return 0;
  }
}

}  // namespace

struct SdlDisplay::Impl {
  bool sdlStarted = false;
  SDL_Window* window = nullptr;
  CWnd* main = nullptr;
  Uint32 wakeEvent = 0;
  int width = 0;
  int height = 0;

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
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target || surface.IsEmpty()) return;
    CRect mainRect;
    CRect topRect;
    main->GetWindowRect(&mainRect);
    top.GetWindowRect(&topRect);
    const int dx = topRect.left - mainRect.left;
    const int dy = topRect.top - mainRect.top;
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(surface.Row(0)), surface.Width(), surface.Height(), 32, surface.Stride(),
        SDL_PIXELFORMAT_ARGB8888);
    if (!src) return;
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect from{part.left, part.top, part.Width(), part.Height()};
    SDL_Rect to{part.left + dx, part.top + dy, part.Width(), part.Height()};
    SDL_BlitSurface(src, &from, target, &to);
    SDL_FreeSurface(src);
  }
};

SdlDisplay::SdlDisplay() : impl_(std::make_unique<Impl>()) {}

SdlDisplay::~SdlDisplay() {
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  if (impl_->sdlStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlDisplay::Open(CWnd& mainWindow, const wchar_t* title) {
  if (impl_->window) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    PlatformLogSink::Write(FormatW(L"SDL display: no desktop to show the window on (%hs)", SDL_GetError()));
    return false;
  }
  impl_->sdlStarted = true;
  impl_->main = &mainWindow;
  CRect r;
  mainWindow.GetWindowRect(&r);
  impl_->window = SDL_CreateWindow(WideToUtf8(title ? title : L"").c_str(), SDL_WINDOWPOS_UNDEFINED,
                                   SDL_WINDOWPOS_UNDEFINED, std::max(r.Width(), 1), std::max(r.Height(), 1),
                                   SDL_WINDOW_SHOWN);
  if (!impl_->window) {
    PlatformLogSink::Write(FormatW(L"SDL display: the window cannot be made (%hs)", SDL_GetError()));
    return false;
  }
  impl_->wakeEvent = SDL_RegisterEvents(1);
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
    impl_->width = mode.w;
    impl_->height = mode.h;
  } else {
    impl_->width = r.Width();
    impl_->height = r.Height();
  }
  // Everything is shown once at the start.
  mainWindow.Invalidate();
  return true;
}

bool SdlDisplay::IsOpen() const { return impl_->window != nullptr; }

int SdlDisplay::Width() const { return impl_->width; }
int SdlDisplay::Height() const { return impl_->height; }

void SdlDisplay::Present(CWnd& topLevel, const Surface& surface, const RECT& dirty) {
  if (!impl_->window || !impl_->main || !impl_->main->m_hWnd) return;
  if (&topLevel == impl_->main) {
    // The desktop window follows the main window's size.
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    if (w != surface.Width() || h != surface.Height()) {
      SDL_SetWindowSize(impl_->window, std::max(surface.Width(), 1), std::max(surface.Height(), 1));
    }
  }
  CRect part(dirty);
  if (!part.IntersectRect(part, CRect(0, 0, surface.Width(), surface.Height()))) return;
  impl_->Blit(topLevel, surface, part);
  // Top-level windows made later lie above: put their overlapping parts back.
  const auto& tops = MessageQueue::Current().TopLevels();
  auto it = std::find(tops.begin(), tops.end(), &topLevel);
  if (it != tops.end()) {
    CRect changed = part;
    CRect topRect;
    topLevel.GetWindowRect(&topRect);
    changed.OffsetRect(topRect.left, topRect.top);
    for (++it; it != tops.end(); ++it) {
      CWnd* above = *it;
      if (!above->IsWindowVisible() || !above->Node()) continue;
      CRect aboveRect;
      above->GetWindowRect(&aboveRect);
      CRect overlap;
      if (!overlap.IntersectRect(aboveRect, changed)) continue;
      overlap.OffsetRect(-aboveRect.left, -aboveRect.top);
      if (const Surface* s = above->Node()->surface.get()) impl_->Blit(*above, *s, overlap);
    }
  }
  SDL_UpdateWindowSurface(impl_->window);
}

void SdlDisplay::WaitForEvents(int timeoutMs) {
  SDL_Event e;
  if (!SDL_WaitEventTimeout(&e, std::max(timeoutMs, 0))) return;
  do {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        if (const UINT vk = VirtualKeyOf(e.key.keysym.sym)) InputKey(vk, e.type == SDL_KEYDOWN);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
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
        SDL_GetMouseState(&x, &y);
        InputWheel(impl_->ScreenPointOf(x, y), e.wheel.y * WHEEL_DELTA);
        break;
      }
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE && impl_->main && impl_->main->m_hWnd) {
          impl_->main->PostMessage(WM_CLOSE);
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED && impl_->main && impl_->main->m_hWnd) {
          impl_->main->Invalidate(FALSE);
        }
        break;
      case SDL_QUIT:
        if (impl_->main && impl_->main->m_hWnd) impl_->main->PostMessage(WM_CLOSE);
        break;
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

Surface SdlDisplay::ReadBackFromServer() const {
  if (!impl_->window) return Surface();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(impl_->window, &info) || info.subsystem != SDL_SYSWM_X11) return Surface();
  ::Display* x = info.info.x11.display;
  const Window w = info.info.x11.window;
  XSync(x, False);
  XWindowAttributes attrs;
  if (!XGetWindowAttributes(x, w, &attrs)) return Surface();
  XImage* image = XGetImage(x, w, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                            AllPlanes, ZPixmap);
  if (!image) return Surface();
  Surface out(attrs.width, attrs.height);
  for (int py = 0; py < out.Height(); ++py) {
    for (int px = 0; px < out.Width(); ++px) {
      const unsigned long v = XGetPixel(image, px, py);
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

}  // namespace pm
