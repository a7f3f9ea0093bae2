#pragma once
// What the user sees of a running measurement, read from the boards' status records on
// the page's timer 2: per board a tile at the bottom right (initialising, waiting,
// stopping, an error), the reading percentage, the measuring line of the status bar
// (real-time state, saved records, free disc space), the ICP notice and the "Opening
// mpx" tile; at the end the problems as message boxes. One global instance per
// measurement; user-interface thread only.

#include <memory>
#include <vector>

#include "platform/base/CString.h"
#include "platform/base/WinTypes.h"

class BoardStatus;
class CMyStatusBar;
class CNotifyWnd;
class CWnd;
class InfoWnd;

class MeasProgressUi {
 public:
  static constexpr UINT_PTR kTimerId = 2;
  static constexpr UINT kNormalMs = 125;
  static constexpr UINT kFastMs = 25;
  static constexpr UINT kSlowMs = 1000;
  // Free bytes below which a measurement that saves is stopped.
  static constexpr double kMinFreeGiB = 0.9995;

  // Replaces the global instance.
  static MeasProgressUi* Create(CMyStatusBar* statusBar, bool showDisc, bool continualSaving);
  static void Destroy();
  static MeasProgressUi* Get();

  ~MeasProgressUi();
  MeasProgressUi(const MeasProgressUi&) = delete;
  MeasProgressUi& operator=(const MeasProgressUi&) = delete;

  // Binds the page and starts its timer 2.
  void SetScreen(CWnd* page, bool fast);
  // One step of the page's timer.
  void OnTimer();
  // End of the measurement: timer killed, windows hidden, problems shown; true when a
  // message box was shown.
  bool End();

  void ShowNotifyWnd(const CString& text);
  bool HasNotifyWnd() const;
  void CloseNotifyWnds();
  void SetMeasKeys();

  bool IsStopRequested() const { return stopRequest_; }
  bool IsDiscFull() const { return discFull_; }
  void SetIgnoreIcp(bool ignore) { ignoreIcp_ = ignore; }
  // Whether End tells that a replayed record came to its end (on by default).
  void SetEndOfRecordMessage(bool shown) { endOfRecordMessage_ = shown; }
  int GetShownPercent() const { return shownPercent_; }
  // Whether it shows its status line in that bar.
  bool ShowsIn(const CMyStatusBar* statusBar) const { return statusBar_ == statusBar; }
  bool IsSlowTimer() const { return slowTimer_; }

  // For looking at what is shown.
  int GetBoardCount() const { return static_cast<int>(tiles_.size()); }
  InfoWnd* GetTile(int board) const;
  InfoWnd* GetMuxTile() const { return muxTile_.get(); }
  CNotifyWnd* GetProgressNotice() const { return progressNotice_.get(); }
  CNotifyWnd* GetIcpNotice() const { return icpNotice_.get(); }
  CNotifyWnd* GetTextNotice() const { return textNotice_.get(); }
  int GetTileWidth() const { return tileWidth_; }
  int GetTileHeight() const { return tileHeight_; }

 private:
  MeasProgressUi(CMyStatusBar* statusBar, bool showDisc, bool continualSaving);

  // Fills the board's tile from its status.
  void FillTile(int board, BoardStatus& status);
  void PlaceTiles();
  void ShowPercent(int percent);
  void UpdateStatusLine(const CString& realTime, int savedCount);
  void UpdateMuxTile();
  void MakeTileSize();
  static CString BoardLetter(int board);

  bool ignoreIcp_ = false;
  bool stopRequest_ = false;
  bool discFull_ = false;
  bool icpNoticePending_ = false;
  bool icpNoticeShown_ = false;
  bool icpSeen_ = false;
  bool endOfRecordMessage_ = true;
  CWnd* page_ = nullptr;
  CMyStatusBar* statusBar_ = nullptr;
  bool showDisc_ = false;
  bool continualSaving_ = false;
  std::unique_ptr<CNotifyWnd> progressNotice_;
  std::unique_ptr<CNotifyWnd> textNotice_;
  std::unique_ptr<CNotifyWnd> icpNotice_;
  std::vector<std::unique_ptr<InfoWnd>> tiles_;
  std::vector<BYTE> visible_;
  std::unique_ptr<InfoWnd> muxTile_;
  bool slowTimer_ = false;
  int tileHeight_ = 0;
  int tileWidth_ = 0;
  int shownPercent_ = 0;
  CString realTimeText_;
  int savedCount_ = 0;
};

// Before a measurement starts: false (after telling the user) when a board is set to
// the hardware source while the board driver is missing.
bool CheckMeasHardware();
