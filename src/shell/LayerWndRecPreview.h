#pragma once
// The strip at the top of a page (or of a graph window) while a record replays: the
// minimum and maximum envelope of one channel over the whole record with its name and value
// range (layer 0), and the replay position as a line with its time (layer 1). While the
// replay is stopped the arrow keys and clicks move the position; while it runs the same
// keys set the audio volume. Up and Down step through the record's channels.
//
// The record belongs to its RecordPlayer, which must outlive the window; its preview is
// computed on the preview's worker and the strip redraws every 500 ms until it is done.

#include <memory>

#include "controls/keys/Ftion.h"
#include "graphs/plot/SignalWindowProporcional.h"
#include "shell/LayerWnd.h"

class RecordPlayer;
class RecordPreviewStrip;

class LayerWndRecPreview : public LayerWnd {
 public:
  static constexpr UINT_PTR kRedrawTimer = 1;
  static constexpr UINT kRedrawMs = 500;
  static constexpr UINT kSelectMessage = 0x8020;

  LayerWndRecPreview();
  ~LayerWndRecPreview() override;

  // Builds the record's preview when it has none yet and creates the window over rect.
  bool Create(RecordPlayer* player, CWnd* parent, const RECT& rect, UINT id);
  void Show(bool selected, bool ownerActive);
  bool IsShown() const { return selected_; }
  void Redraw();
  void Refresh();
  BOOL DestroyWindow() override;

  // ---- Key operations ----
  void StepBackOrVolumeUp();
  void StepForwardOrVolumeDown();
  void NextItem();
  void OnNextItemKey() { NextItem(); }
  void PreviousItem();
  void StepPositionBack(int repeat);
  void StepPositionForward(int repeat);

  // ---- Tests of the keys ----
  bool CanStepBackOrVolumeUp() const;
  bool CanStepForwardOrVolumeDown() const;
  bool CanStepPositionBack() const;
  bool CanStepPositionForward() const;
  static bool CanVolumeUp();
  static bool CanVolumeDown();
  bool HasNextItem() const;
  bool HasPreviousItem() const;
  bool CanChangeItem() const { return HasNextItem() || HasPreviousItem(); }
  static bool IsKeyAlwaysEnabled() { return true; }

  // The function buttons of the classic styles.
  void UpdateKeys();

  RecordPlayer* GetPlayer() const { return player_; }
  SignalWindowProporcional& GetPane() { return pane_; }
  const RECT& GetTitleRect() const { return titleRect_; }
  // The pixel column of the position line; -1 without one.
  int GetPositionX() const { return positionX_; }
  // The title and the corner text of the last drawing of layer 0.
  const CString& GetTitle() const { return title_; }
  const CString& GetCornerText() const { return cornerText_; }
  bool IsRedrawTimerOn() const { return timerOn_; }

  // The callbacks for keys, in this order: position back, forward, previous item, next
  // item, volume up, volume down.
  FtionVoid<LayerWndRecPreview> ftStepBack, ftStepForward, ftPrevious, ftNext, ftVolumeUp, ftVolumeDown;

 protected:
  void OnLayout() override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnMouseMove(UINT flags, CPoint point) override;

 private:
  bool IsPositionSettable() const;
  void StepBackByKey();
  void StepForwardByKey();
  void VolumeUpByKey();
  void VolumeDownByKey();
  void DrawBackground();
  void DrawPosition();
  void MoveToPoint(CPoint point);
  void SetTimerOn(bool on);

  RecordPlayer* player_ = nullptr;
  SignalWindowProporcional pane_;
  RECT titleRect_{};
  std::int32_t firstPosition_ = 0;
  std::int32_t lastPosition_ = 0;
  bool selected_ = false;
  bool ownerActive_ = false;
  bool timerOn_ = false;
  int positionX_ = -1;
  CString title_;
  CString cornerText_;
};

// The strip the graph windows carry, made by the maker the program installs.
std::unique_ptr<RecordPreviewStrip> MakeRecordPreviewStrip();
// The preview window behind a strip made by it; null for another kind of strip.
LayerWndRecPreview* GetStripPreview(RecordPreviewStrip* strip);

// Key group 1's split label in the classic styles: "Volume" over the step + 50, or over
// "overload" while the output clips. The preview's volume keys and the listening pages'
// volume buttons show the volume there.
void GetVolumeLabel();
