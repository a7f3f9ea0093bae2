#pragma once
// The base of every measurement page: the page's engine and its 125 ms poll (timer 2),
// pause and resume, the speed and line-frequency detection before a measurement that lacks
// a value, the keys while the progress notice is up, switching the keys to number entry,
// the record-preview strip while a record replays, and the export of an item's data to the
// instrument disc. Module pages decide what to measure and how to show it through the five
// operations added here. Its key layouts and channel helpers live in ScreenModulKeys.cpp.
//
// User-interface thread only; the engine measures on its own threads and is read under its
// lock-all from the timer.

#include <memory>
#include <vector>

#include "controls/keys/BtnKeyboardSwitcher.h"
#include "shell/Screen.h"
#include "shell/SpeedDetectionSetup.h"

class CGraph;
class CGraphWnd;
class CWndDoubleBuffer;
class MeasEngine;
class ProgresBar;
class MeasPlaceSetup;
namespace zep {
class AnimationWnd;
}

class ScreenModul : public Screen {
 public:
  static constexpr UINT_PTR kPollTimer = 2;
  static constexpr UINT kPollMs = 125;
  // What the export dialog leaves out of a name.
  static const wchar_t kFileNameExcluded[];

  // The steps of a detection start, each may fail (the engine's lines are then shown).
  enum class EngineStep { kOpen, kAddBuffer, kEndInitialisation, kStart };

  ScreenModul();
  ~ScreenModul() override;

  // ---- Operations module pages provide ----
  // Starts (or restarts) the measurement; valuesKnown after a finished detection.
  virtual void OnRestart(bool /*valuesKnown*/) {}
  virtual void StopMeasurement() = 0;
  // Stops as the Stop key does, before the program asks whether it ends: a page whose Stop
  // moves on to a next pass keeps what the ended pass gave and starts nothing new; a detection
  // so stopped asks for no value and goes on to no measurement.
  virtual void StopToEnd();
  // The engine has finished by itself.
  virtual void OnMeasStopped() = 0;
  // The measurement was asked to stop (or ended by itself) and the page has not taken its end
  // yet: input waits meanwhile. The page's own engine; pages with engines of their own add them.
  virtual bool IsMeasurementEnding();
  virtual void PrepareInstrument();
  // The detected values were taken over; the engine is about to go.
  virtual void OnMeasCleanup() {}

  // ---- Overrides of the page base ----
  void Activate() override;
  LayerWndRecPreview* GetPreview() override { return recPreview_.get(); }
  bool TogglePause() override;
  bool IsIdle() override { return !IsMeasuring(); }

  // ---- Measurement ----
  // The detection phase of a start: false when nothing is missing and the page starts its
  // real measurement now; true when it must not (a detection runs, failed, or a value is
  // still missing).
  bool StartMeas(const MeasList& list, bool askSpeed, bool enterOnly, double givenSpeed);
  // Ends the detection (values completed with the user) and restarts with complete values;
  // after StopToEnd it only ends it.
  void StopMeas();
  bool IsMeasRunning() const { return detection_ != nullptr; }
  MeasEngine* GetEngine() const { return engine_.get(); }
  // The page's own engine for its real measurement (the old one is deleted).
  void SetEngine(std::unique_ptr<MeasEngine> engine);
  void DeleteEngine();
  const DetectedValue& GetDetectedSpeed() const { return detectedSpeed_; }
  const DetectedValue& GetDetectedLineFrequency() const { return detectedLineFrequency_; }
  SpeedDetectionSetup* GetDetectionSetup() const { return detection_.get(); }

  // ---- Progress notice and bar ----
  bool CloseMeasProgress();
  bool CloseProgressAndStop();
  void HideMeasProgress();
  void ShowMeasNotice(const CString& text);
  bool SetMeasProgressKeys();
  void DeleteProgressBar();
  // Before the engine starts: the bar that shows the page waits for its results, in the page's last status
  // line: the count-down ("%ds/%ds") when the measurement is long enough for it, else a plain bar.
  void CreateCountDown();
  // From the page's timer.
  void RefreshProgressBar();
  ProgresBar* GetProgressBar() const { return progressBar_.get(); }

  // ---- Number entry keys ----
  void ShowKeyboardSwitcher();
  void HideKeyboardSwitcher();
  bool IsKeyboardSwitcherShown() const { return numberKeys_; }

  // ---- Record preview ----
  // With a window: the strip over the top of the area while a record replays, the window
  // moved below it; null window: the strip goes.
  void ShowRecPreview(CWnd* window, const RECT& area);
  void ShowRecPreviewAndRefresh(CWndDoubleBuffer* window, const RECT& area);
  // The strip alone; out is what is left of the area.
  void CreateRecPreview(RECT& out, const RECT& area);
  void CloseRecPreview();
  void RefreshRecPreview();
  bool IsRecPreviewShown() const;
  LayerWndRecPreview* GetRecPreview() const { return recPreview_.get(); }

  // ---- Export ----
  void ExportItem(m7100::DataBuffer* item, const CString& namePrefix);
  void ExportBuffers(const std::wstring& folder, const CString& title, m7100::DataBuffer* item,
                     const CString& namePrefix);

  // ---- Key layouts and helpers (ScreenModulKeys.cpp) ----
  void SetGraphSoftKeys(CGraph* graph, LayerWndRecPreview* preview, int keyMode, bool spectralOnly,
                        bool noSpectralWindow);
  void SetPreviewSoftKeys(LayerWndRecPreview* preview);
  // The arrows on the shown record preview: Left and Right step, Down the next item, Up ends
  // the replay (the page's running measurement). False when no preview is shown.
  bool OnPreviewArrowKey(int vk);
  // The graph key that shows or hides the record preview; the page lays itself out again
  // for it (ResizeGraph2). Always handled.
  bool ToggleRecPreview();
  // The stop key of a measuring page: ends the measurement (handled), else leaves the page
  // (false: the shell goes on with the key).
  bool StopOrLeave();
  // The measuring pages with one result window (KOVAN, Gliss, MCSA) share these layouts.
  // Soft keys 0 (the record preview) and 7 to 9 (module switch, the page's settings, MENU).
  void SetResultPageSoftKeys(const CString* settingsText);
  // The classic styles' buttons: 5 to 9 (title, sensors, the page's settings, global, main
  // screen), an open menu's or list's buttons, else Start, Stop and the record preview's.
  // False when the page's own function buttons 0, 1 and 3 are still to be set: a window is
  // shown and no menu or list is open.
  bool SetResultPageButtons(const CString& title, const CString* settingsText, bool hasWindow);
  // The page's header: an open list's, else the module's title and the second pane's text.
  void ShowResultPageHeader(const CString& title, const CString& secondPane);
  // "AC n" of a zero-based channel, the second pane of the one-channel pages.
  static CString AcChannelText(int channel);
  static CString GetVolumeKeyText();
  // The classic styles' volume buttons: 11 raises the step, 10 lowers it, and the gap between
  // them shows the volume (GetVolumeLabel); the gap between 14 and 13 is empty.
  void SetVolumeButtons();
  // The shown volume follows the level, except while a shown record preview owns the labels.
  void RefreshVolumeLabel() const;
  static bool CanVolumeUp();
  static bool CanVolumeDown();
  void VolumeUp();
  void VolumeDown();
  void ToggleMute();
  void ChooseRecordPlayStart(bool continueAlways);
  int WarnTachoSpeed();
  RECT GetWorkRect();
  void ApplyChannelSelection(const AcSensor* sensors, int count);
  void ApplySensorList(AcSensor* out, int count);
  bool CheckChannelSensors(MeasPlaceSetup& setup, const bool* acUsed, const bool* dcUsed, bool& changed);
  bool HasSavedSensors() const { return !savedSensors_.empty(); }

  FtionBool<ScreenModul> ftContinue{this, &ScreenModul::CloseMeasProgress, false};
  FtionVoid<ScreenModul> ftVolumeUp{this, &ScreenModul::VolumeUp, true};
  FtionVoid<ScreenModul> ftVolumeDown{this, &ScreenModul::VolumeDown, true};
  FtionVoid<ScreenModul> ftMute{this, &ScreenModul::ToggleMute, false};

 protected:
  // One step of a detection start on the engine; pages and tests may take a step over.
  virtual bool RunEngineStep(EngineStep step, MeasEngine& engine, m7100::DataBuffer* buffer,
                             std::vector<CString>& messages);
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnDestroy() override;
  // The detection's poll: when its engine has ended, the page's OnMeasStopped.
  void OnTimer(UINT_PTR id) override;

  std::unique_ptr<ProgresBar> progressBar_;
  DWORD progressStart_ = 0;

 private:
  bool StartDetectionEngine(SpeedDetectionSetup& setup, std::unique_ptr<MeasEngine>& engine,
                            std::vector<CString>& messages);
  void PlaceRecPreview(const RECT& area, RECT& rest);
  bool GetProgressBarRect(RECT& out);

  std::unique_ptr<MeasEngine> engine_;
  std::unique_ptr<SpeedDetectionSetup> detection_;
  DetectedValue detectedSpeed_;
  DetectedValue detectedLineFrequency_;
  bool detectionStoppedToEnd_ = false;
  std::unique_ptr<LayerWndRecPreview> recPreview_;
  bool numberKeys_ = false;
  BtnKeyboardSwitcher keyboardSwitcher_;
};

// The same key layout for a window of several graphs.
void SetGraphWndSoftKeys(ScreenModul* page, CGraphWnd* window, int keyMode);
// The key layout of the waveform animation.
void SetAnimationSoftKeys(ScreenModul* page, zep::AnimationWnd* animation, int keyMode);
// Sends the changed channel sets to the hardware boards.
void SendChannelSetToBoards();
