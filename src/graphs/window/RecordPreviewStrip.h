#pragma once
// The record-preview strip a graph window may carry at its top while an open record can be
// previewed. The strip itself lives in the shell; the window only knows this interface and
// makes strips through the maker installed at program start (none: no strip).

#include <functional>
#include <memory>

#include "platform/base/WinTypes.h"

class CWnd;
class RecordPlayer;

class RecordPreviewStrip {
 public:
  virtual ~RecordPreviewStrip() = default;
  virtual bool Create(RecordPlayer* record, CWnd* parent, const RECT& rect) = 0;
  // Shows the strip; active hands it the arrow keys, focus is the page's focus state.
  virtual void Show(bool active, bool focus) = 0;
  virtual bool IsShown() const = 0;
  virtual void Redraw() = 0;
  // Installs the strip's own arrow keys on the button panel.
  virtual void UpdateKeys() = 0;
  virtual void DestroyWindow() = 0;

  virtual bool HasPreviousItem() const = 0;
  virtual void PreviousItem() = 0;
  virtual bool HasNextItem() const = 0;
  virtual void OnNextItemKey() = 0;
  virtual void NextItem() = 0;
  virtual bool CanStepBack() const = 0;
  virtual bool CanStepForward() const = 0;
  virtual void StepBackOrVolumeUp(int steps) = 0;
  virtual void StepForwardOrVolumeDown(int steps) = 0;
  virtual void StepPositionForward() = 0;
  virtual void StepPositionBack() = 0;
};

using RecordPreviewMaker = std::function<std::unique_ptr<RecordPreviewStrip>()>;
// Installed where the program starts (and by tests); an empty maker removes it.
void SetRecordPreviewMaker(RecordPreviewMaker maker);
std::unique_ptr<RecordPreviewStrip> MakeRecordPreview();
