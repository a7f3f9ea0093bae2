#pragma once
// The launcher: the page the main window shows while no module is open. A grid of module
// icons, split into pages with dots below when they do not fit; choosing an icon asks the
// main window to open its module (0x800A with the module number). Behind key combinations
// it also exits with a log line, toggles the mouse cursor, exports the settings to the data
// volume and runs the user's command files from it.

#include <memory>
#include <string>
#include <vector>

#include "controls/BitmapBuffer.h"
#include "controls/Picture.h"
#include "controls/widgets/Icon.h"
#include "shell/Screen.h"

// The module whose icon had the focus when the last launcher went (0 when none); the next
// launcher focuses it again.
extern int LastLauncherModul;

class ScreenLauncher : public Screen, public Icon::ClickEvent {
 public:
  ScreenLauncher();
  ~ScreenLauncher() override;
  // Keeps the focused icon's module in LastLauncherModul (0 when none has the focus).
  BOOL DestroyWindow() override;

  // ---- The page's operations ----
  void Activate() override {}
  void Close(bool /*force*/) override {}
  CString GetTitle() override { return CString(); }
  int GetScreenType() override { return 1; }
  void SetupSoftKeys() override;
  void SetupButtons() override;
  void UpdateHeader() override;
  bool OpenModuleMenu() override;
  bool OpenSensorMenu() override;
  bool OpenToolsMenu() override { return true; }
  bool OpenMainMenu() override;
  bool Exit() override;
  bool OnStartKey() override;
  bool OnStopKey() override { return true; }
  bool OnGraphKey1() override;
  bool OnGraphKey3() override;
  bool OnGraphKey4() override;
  bool OnArrowKey(int vk) override;
  void OnButton0() override;
  void OnButton6() override;
  void OnButton7() override;
  void OnButton8() override;

  // An icon was chosen (double click): opens the focused module.
  void OnClick(Icon* icon) override;

  // One more icon after the built ones, hidden and not laid out.
  void AddIcon(int id, const CString* caption, int pictureSet);
  // Shows the page of icon i and gives that icon the focus.
  void SetFocusIcon(int i);
  // Asks, then copies the settings file to the data volume as "KT9.cfg.cpy"; a failed copy is
  // shown. True when the copy was made.
  bool ExportConfig();
  // Opens the module of the focused icon (or takes the focus when none has it).
  void OpenFocusedModule();

  // ---- State ----
  int GetIconCount() const { return static_cast<int>(icons_.size()); }
  int GetIconModule(int i) const;
  int GetColumns() const { return columns_; }
  int GetRows() const { return rows_; }
  int GetIconsPerPage() const { return perPage_; }
  int GetPageCount() const { return pages_; }
  int GetPageStart() const { return pageStart_; }
  // The focused icon's index, -1 when no icon has the focus.
  int GetFocusedIndex() const;
  // The page on view (from the focused icon when there is one).
  int GetPageOnView() const;
  const std::vector<CRect>& GetDotRects() const { return dots_; }
  const std::vector<CRect>& GetDotHitRects() const { return dotHits_; }
  const CRect& GetDotStrip() const { return strip_; }
  Icon* GetIcon(int i) { return icons_[static_cast<std::size_t>(i)].get(); }

  // Whether the key combinations are held now.
  static bool IsServiceCombination();
  static bool AreExportKeysHeld();

 protected:
  int OnCreate(LPCREATESTRUCT create) override;
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnSetFocus(CWnd* oldWnd) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  // Space between the page's status bars and the first icon row.
  static constexpr int kHeaderGap = 6;

  void BuildIcons();
  int TopMargin() const;
  void LayoutIcons();
  void LayoutDots(const CRect& client);
  void PaintBackground(int width, int height);
  void ShowPageOf(int i);
  void ToggleCursor();
  void RunButtonCommands();
  void Terminate();
  bool NextPage();
  bool PreviousPage();
  int Step(int i, int delta) const;

  std::vector<std::unique_ptr<Icon>> icons_;
  Picture background_;
  Picture focusedFrame_;
  Picture normalFrame_;
  BitmapBuffer backgroundBuffer_;
  int columns_ = 3;
  int rows_ = 4;
  int perPage_ = 12;
  int pages_ = 0;
  bool moreThanColumns_ = true;
  int pageStart_ = 0;
  int lastFocused_ = -1;  // the tile given the focus last
  CRect strip_;
  std::vector<CRect> dots_;
  std::vector<CRect> dotHits_;
  bool pressed_ = false;
  CPoint lastPoint_;
};

// The "hidden" member of an icons file: whether the module keyword maps to true. A missing or
// broken file, a missing key or a value that is not a boolean hides nothing.
bool IsModuleHidden(const std::wstring& iconsFile, const std::string& keyword);
