/*
 * Turns the picture files of a folder into a list of frames and steps through them on a window
 * timer. LoadFolder picks a size sub-folder, loads its files and may derive the disabled picture
 * from the first frame. Play then starts one of two timers, OnTimer moves currentFrame_ and
 * invalidates, and OnPaint draws that frame. PlayBalancingPictures sits on top: it maps a balancer
 * state to a folder and reloads only when that folder changes. Frames have to be loaded, the
 * window created and enabled before Play has an effect.
 */
#include "controls/BitmapPlayer.h"

#include <exception>

#include "core/fs/AppPaths.h"
#include "core/fs/FileOps.h"
#include "core/fs/FileSystem.h"
#include "files/BalancerSettings.h"
#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/FileTexts.h"
#include "platform/base/FileFind.h"
#include "platform/base/KernelObject.h"
#include "platform/ui/WndDc.h"

namespace {

bool IsFolder(const WIN32_FIND_DATAW& data) { return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

bool IsThumbsDb(const wchar_t* name) { return CString(name).CompareNoCase(L"thumbs.db") == 0; }

// Calls the function for every entry of the folder in directory order; false when the
// folder cannot be listed.
template <class F>
bool ForEachEntry(const std::wstring& folder, F&& visit) {
  WIN32_FIND_DATAW data;
  const HANDLE find = FindFirstFileW(JoinPath(folder, L"*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    // Leaves out "." and "..", and with them every other name that begins with a dot.
    if (data.cFileName[0] != L'.') visit(data);
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

}  // namespace

BitmapPlayer::~BitmapPlayer() {
  // The window goes first, while this class's overrides still exist, so that OnDestroy can stop
  // the timers before the frames are released.
  DestroyWindow();
  Unload();
  disabledImage_.Release();
}

BOOL BitmapPlayer::Create(CWnd* parent) {
  return CWnd::Create(nullptr, nullptr, WS_CHILD | WS_CLIPSIBLINGS, CRect(0, 0, 0, 0), parent, 1);
}

void BitmapPlayer::KillTimers() {
  if (m_hWnd == nullptr) return;
  KillTimer(kReverseTimer);
  KillTimer(kForwardTimer);
}

void BitmapPlayer::Repaint() {
  if (m_hWnd != nullptr) Invalidate();
}

void BitmapPlayer::Unload() {
  playing_ = false;
  hasDisabledImage_ = false;
  KillTimers();
  frames_.clear();
}

std::wstring BitmapPlayer::ChooseSizeFolder(const std::wstring& folder, int maxSize) {
  std::wstring chosen;
  int best = 0;
  const bool listed = ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    int first = 0;
    int second = 0;
    // Both numbers must be read from the name, but only the second one, the height, decides. With
    // 320x240, 640x480 and a maxSize of 300 the result is 320x240. Of two folders with equal
    // height the first one listed stays, because the comparison is strict.
    if (!IsFolder(data) || ScanWText(data.cFileName, L"%dx%d", &first, &second) != 2) return;
    if (second > 0 && second <= maxSize && second > best) {
      best = second;
      chosen = JoinPath(folder, data.cFileName);
    }
  });
  if (!listed) {
    MainLog.WriteLog(0, L"Loading bitmaps ERROR FindFirstFile %s", folder);
  } else if (chosen.empty()) {
    MainLog.WriteLog(0, L"Loading bitmaps ERROR path empty");
  }
  return chosen;
}

// A file that fails to load or throws is logged and left out, so one bad picture shortens the
// animation instead of ending the load.
void BitmapPlayer::LoadFrame(const std::wstring& path) {
  try {
    auto frame = std::make_unique<BitmapBuffer>();
    if (frame->LoadFromFile(path)) {
      frames_.push_back(std::move(frame));
    } else {
      MainLog.WriteLog(0, L"Loading bitmaps ERROR load from file %s", path);
    }
  } catch (const std::exception&) {
    MainLog.WriteLog(0, L"Loading bitmaps ERROR exception occured %s", path);
  }
}

// Frames play in the order in which the directory lists the files; nothing sorts them here.
void BitmapPlayer::LoadFrames(const std::wstring& folder) {
  ForEachEntry(folder, [&](const WIN32_FIND_DATAW& data) {
    if (IsFolder(data)) return;
    const std::wstring path = JoinPath(folder, data.cFileName);
    // The thumbnail cache of Windows Explorer is no picture. It is removed, and the return keeps
    // it from being reported as a load error.
    if (IsThumbsDb(data.cFileName)) {
      MainLog.WriteLog(0, L"Deleting thumbs: %s", path);
      DeleteFileProgress(path);
      return;
    }
    LoadFrame(path);
  });
}

bool BitmapPlayer::LoadFolder(const std::wstring& folder, int maxSize, bool makeDisabledImage) {
  // Unload clears hasDisabledImage_ and stops the timers, so a failed load leaves an empty,
  // stopped player and not the previous pictures.
  Unload();
  currentFrame_ = 0;
  const std::wstring source = ChooseSizeFolder(folder, maxSize);
  if (source.empty()) return false;
  LoadFrames(source);
  if (frames_.empty()) {
    MainLog.WriteLog(0, L"Loading bitmaps ERROR no bitmaps");
    return false;
  }
  if (makeDisabledImage) MakeDisabledImage();
  return true;
}

// Needs at least one frame, which LoadFolder checks before the call. If the target bitmap cannot
// be created, hasDisabledImage_ stays false and a disabled player draws nothing.
void BitmapPlayer::MakeDisabledImage() {
  BitmapBuffer& first = *frames_.front();
  const CSize size = first.GetSize();
  const int width = size.cx;
  const int height = size.cy;
  if (!disabledImage_.Create(width, height)) return;
  std::vector<COLORREF> pixels(std::size_t(width) * std::size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = first.GetPixelAt(x, y);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      int sum[3] = {0, 0, 0};
      int count = 0;
      // Averages the 5 x 5 box around the pixel, cut off at the picture's edges: 25 pixels inside,
      // 9 in a corner of a picture of at least 3 x 3. The pixel itself is in the box, so count is
      // never 0.
      for (int ny = std::max(0, y - 2); ny <= std::min(height - 1, y + 2); ++ny) {
        for (int nx = std::max(0, x - 2); nx <= std::min(width - 1, x + 2); ++nx) {
          const COLORREF c = pixels[std::size_t(ny) * width + nx];
          sum[0] += GetRValue(c);
          sum[1] += GetGValue(c);
          sum[2] += GetBValue(c);
          ++count;
        }
      }
      const int r = sum[0] / count;
      const int g = sum[1] / count;
      const int b = sum[2] / count;
      // All three averages must exceed 250: 251, 251, 251 becomes the grey 230, while 251, 251,
      // 250 is kept.
      const bool nearWhite = r > 250 && g > 250 && b > 250;
      disabledImage_.SetPixelAt(x, y, nearWhite ? RGB(230, 230, 230)
                                                : RGB(static_cast<BYTE>(r), static_cast<BYTE>(g), static_cast<BYTE>(b)));
    }
  }
  hasDisabledImage_ = true;
}

void BitmapPlayer::Play(bool reverse, int interval, int referenceCount) {
  // Stops both timers first, so that forward and reverse never run together. When the next line
  // returns early, the player is left stopped at frame 0.
  StopPlaying();
  if (m_hWnd == nullptr || !IsWindowEnabled() || frames_.empty()) return;
  const int count = static_cast<int>(frames_.size());
  // The inner division is between whole numbers and drops the remainder: with referenceCount 14, 7
  // frames give 2 intervals per step and 5 frames also give 2. The empty check above rules out a
  // count of 0.
  const int period = referenceCount > 0 ? interval * (referenceCount / count) : interval;
  SetTimer(reverse ? kReverseTimer : kForwardTimer, static_cast<UINT>(std::max(period, 0)));
  playing_ = true;
}

void BitmapPlayer::StopPlaying() {
  playing_ = false;
  KillTimers();
  currentFrame_ = 0;
  Repaint();
}

CSize BitmapPlayer::GetFrameSize() { return frames_.empty() ? CSize(0, 0) : frames_.front()->GetSize(); }

void BitmapPlayer::ShowAt(int x, int y) {
  const CSize size = GetFrameSize();
  MoveWindow(x, y, size.cx, size.cy);
  Repaint();
  ShowWindow(SW_SHOW);
}

void BitmapPlayer::ShowAtBottomRight(int x, int y) {
  const CSize size = GetFrameSize();
  ShowAt(x - size.cx, y - size.cy);
}

void BitmapPlayer::OnPaint() {
  CPaintDC dc(this);
  if (IsWindowEnabled()) {
    // The index is checked because Unload empties the list without resetting currentFrame_.
    if (currentFrame_ < frames_.size()) frames_[currentFrame_]->BlitTo(&dc, 0, 0);
  } else if (hasDisabledImage_) {
    disabledImage_.BlitTo(&dc, 0, 0);
  }
}

void BitmapPlayer::OnTimer(UINT_PTR id) {
  const unsigned count = static_cast<unsigned>(frames_.size());
  if ((id != kReverseTimer && id != kForwardTimer) || count == 0) return CWnd::OnTimer(id);
  if (id == kReverseTimer) {
    // Wraps at both ends: three frames run 0, 2, 1, 0 in reverse and 0, 1, 2, 0 forwards.
    currentFrame_ = currentFrame_ == 0 ? count - 1 : currentFrame_ - 1;
  } else {
    currentFrame_ = currentFrame_ + 1 >= count ? 0 : currentFrame_ + 1;
  }
  Repaint();
}

void BitmapPlayer::OnEnable(BOOL enable) {
  CWnd::OnEnable(enable);
  // OnPaint chooses between the frame and the disabled picture by the enabled state, so a change
  // needs a new paint.
  Repaint();
}

void BitmapPlayer::OnDestroy() {
  // Runs while the window handle still exists, which KillTimers needs.
  Unload();
  CWnd::OnDestroy();
}

// Sets noPictures_ afresh on each call. For example mode 2 in basic mode with twoValuedOption 0,
// plane 0, run 1, animation 0, neither base nor initial, gives 03, right, plane1, trial, plane2,
// anim below the root.
std::wstring BitmapPlayer::MakeBalancingPicturePath(const BalancerSettings& settings, bool base, int plane, int run,
                                                    int animation, bool initial) {
  const std::wstring root = pictureRoot_.empty() ? AppPaths::Get().BalancerBmpDir : pictureRoot_;
  const std::wstring none = JoinPath(root, L"none");
  noPictures_ = false;
  std::wstring type;
  switch (settings.mode) {
    case 0: type = L"01"; break;
    case 1: type = L"02"; break;
    case 2: type = L"03"; break;
    case 3: type = L"04"; break;
    case 6: type = L"05"; break;
    default:
      noPictures_ = true;
      return none;
  }
  std::wstring path = JoinPath(root, type);
  path = JoinPath(path, settings.IsBasicMode() && settings.twoValuedOption == 0 ? L"right" : L"left");
  if (base) {
    path = JoinPath(path, L"base");
  } else {
    // Any other plane value adds no folder level; the same holds for animation below.
    if (plane == 0 || plane == 1) path = JoinPath(path, plane == 0 ? L"plane1" : L"plane2");
    if (initial) {
      path = JoinPath(path, L"init");
    } else if (run < 0) {
      path = JoinPath(path, L"correction");
    } else {
      path = JoinPath3(path, L"trial", run == 0 ? L"plane1" : L"plane2");
    }
    if (animation == 0 || animation == 1) path = JoinPath(path, animation == 0 ? L"anim" : L"movie");
  }
  if (!m7100::exists(path)) {
    noPictures_ = true;
    return none;
  }
  return path;
}

bool BitmapPlayer::PlayBalancingPictures(int maxSize, bool makeDisabledImage, const BalancerSettings& settings,
                                         bool base, int plane, int run, int animation, bool initial) {
  // Must come before noPictures_ is read, since this call sets it.
  const std::wstring path = MakeBalancingPicturePath(settings, base, plane, run, animation, initial);
  if (path == folder_) return true;
  folder_ = path;
  Unload();
  if (!noPictures_) LoadFolder(path, maxSize, makeDisabledImage);
  return false;
}

void BitmapPlayer::PlayForPlaneCount(const BalancerSettings& settings, int interval) {
  const bool clockwise = settings.rotationDirection == 0;
  bool direction = clockwise;
  if (settings.PlaneCount() != 2) {
    // With a plane count other than 2, twoValuedOption decides whether the direction is kept or
    // turned round. Rotation 0 plays in reverse with option 1 and forwards with option 0.
    direction = settings.twoValuedOption == 1 ? clockwise : settings.rotationDirection == 1;
  }
  Play(direction, interval, 14);
}
