#pragma once
// A child window that plays the pictures of a folder as an animation on a window timer:
// timer 1 steps backwards, timer 2 forwards. A disabled player shows a blurred, lightened
// copy of the first frame when one was made, else nothing.
//
// Which bitmap helper: a custom-drawn child window that must not flicker derives from
// CWndDoubleBuffer; one with a slow background under a fast foreground from LayerWnd; a
// skin picture drawn often at one size (keys, buttons) is a MemBitmap; a skin picture
// loaded and drawn as it is (any size, metafiles too) is a Picture; a picture that a worker
// thread changes while the window draws it is a BitmapBuffer; frames of a folder shown as an
// animation are a BitmapPlayer; a bitmap the owner draws and a window just shows is a CWndBitmap.

#include <memory>
#include <string>
#include <vector>

#include "controls/BitmapBuffer.h"
#include "platform/ui/Wnd.h"

struct BalancerSettings;

class BitmapPlayer : public CWnd {
 public:
  static constexpr UINT_PTR kReverseTimer = 1;
  static constexpr UINT_PTR kForwardTimer = 2;

  BitmapPlayer() = default;
  ~BitmapPlayer() override;

  // A hidden child with an empty rectangle and control id 1.
  BOOL Create(CWnd* parent);
  using CWnd::Create;
  // Loads the frames of the sub-folder "<w>x<h>" of the folder whose h is the largest not
  // above maxSize. False, with a line in the main log, when there is no such sub-folder
  // or it holds no picture that loads.
  bool LoadFolder(const std::wstring& folder, int maxSize, bool makeDisabledImage);
  // Starts at frame 0. An enabled player with frames steps every interval ms, or every
  // interval x (referenceCount / frame count) ms when referenceCount is above 0, so that
  // a whole run lasts about referenceCount intervals.
  void Play(bool reverse, int interval, int referenceCount);
  void StopPlaying();
  void Unload();
  CSize GetFrameSize();
  // Moves the window to the point (or with the point as its bottom-right corner) at the
  // first frame's size and shows it.
  void ShowAt(int x, int y);
  void ShowAtBottomRight(int x, int y);

  // The balancing set-up pictures of a balancer state, below the balancer picture folder
  // (another root may be set): rotor type, side, then "base" or plane, run ("init",
  // "correction", "trial"/"plane<n>") and "anim" or "movie" (animation 0 or 1). A rotor type
  // without pictures, or a folder that does not exist, gives the folder "none" and marks the
  // player as having no pictures. run: -1 correction, 0 or 1 the trial run of that plane;
  // initial wins over it.
  void SetBalancingPictureRoot(const std::wstring& root) { pictureRoot_ = root; }
  std::wstring MakeBalancingPicturePath(const BalancerSettings& settings, bool base, int plane, int run,
                                        int animation, bool initial);
  // Loads the folder of the state when it differs from the current one; true when nothing
  // had to be loaded.
  bool PlayBalancingPictures(int maxSize, bool makeDisabledImage, const BalancerSettings& settings, bool base,
                             int plane, int run, int animation, bool initial);
  // Plays the loaded pictures in the direction the rotor turns as seen from the settings'
  // side.
  void PlayForPlaneCount(const BalancerSettings& settings, int interval);
  bool HasNoPictures() const { return noPictures_; }
  const std::wstring& GetFolder() const { return folder_; }

  std::size_t GetFrameCount() const { return frames_.size(); }
  unsigned GetCurrentFrame() const { return currentFrame_; }
  bool IsPlaying() const { return playing_; }
  bool HasDisabledImage() const { return hasDisabledImage_; }

 protected:
  void OnPaint() override;
  void OnTimer(UINT_PTR id) override;
  void OnEnable(BOOL enable) override;
  void OnDestroy() override;

 private:
  // The sub-folder to play, or empty (logged) when there is none.
  std::wstring ChooseSizeFolder(const std::wstring& folder, int maxSize);
  void LoadFrames(const std::wstring& folder);
  void LoadFrame(const std::wstring& path);
  void MakeDisabledImage();
  void KillTimers();
  void Repaint();

  std::vector<std::unique_ptr<BitmapBuffer>> frames_;
  bool hasDisabledImage_ = false;
  BitmapBuffer disabledImage_;
  unsigned currentFrame_ = 0;
  bool playing_ = false;
  std::wstring pictureRoot_;
  std::wstring folder_;
  bool noPictures_ = false;
};
