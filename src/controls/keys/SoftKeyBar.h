#pragma once
// The soft-key bar of the new interface style: 19 key windows in three strips around the
// page (keys 0-5 down the left edge, 6-9 along the bottom, the nine navigation keys 10-18
// down the right edge) and a label over each of the five pairs of keys 0-9. Pages, dialogs
// and text entry describe the keys of the current layer and bind a callback object to each
// key code; a key press (or a touch of its window) runs the bound callback.
//
// A dialog saves the whole key set when it starts (PushLayerSet) and gets the page's keys
// back when it ends (PopLayerSet); text entry switches between layers of letters and digits.
// The bar exists only in soft-key mode (SoftKeyMode, set by CreateWindows); outside it only
// the queries answer and every other operation does nothing.

#include <array>
#include <cstdint>
#include <vector>

#include "controls/MemBitmap.h"
#include "controls/MyStaticDisplay.h"
#include "controls/keys/ButtonPanelEntry.h"
#include "controls/keys/CMyButton.h"
#include "controls/keys/Ftion.h"
#include "controls/keys/KeyCaption.h"
#include "controls/keys/KeyboardPanel.h"
#include "platform/base/CString.h"

// True once the soft-key bar has been created (interface style 2 and above); callers use
// the bar then, the function button panel otherwise.
extern bool SoftKeyMode;
// How many times the held key's callback has run on key repeats (0 on the first press of a
// key with auto-repeat); graph pages take it as a step size.
extern int SoftKeyRepeatCount;
// Repeat messages since the callback last ran (0 to 3).
extern int SoftKeyRepeatDivider;

class SoftKeyBar {
 public:
  static constexpr int kKeyCount = 19;
  static constexpr int kPairCount = 5;
  static constexpr int kPairKeyCount = 10;
  static constexpr int kFirstNavigationKey = 10;
  static constexpr int kCaptionCount = 10;
  static constexpr int kStripCount = 3;
  static constexpr int kCodeCount = 256;
  // The virtual-key code of each key.
  static const std::array<UINT, kKeyCount> kKeyCodes;
  static constexpr UINT kRefreshKeysMessage = 0x801E;
  // wParam of kRefreshKeysMessage posted when the last modal window ended: only keys the page
  // changed meanwhile are set again (0: always).
  static constexpr WPARAM kAfterModalRun = 1;
  static constexpr UINT kRestoreKeysMessage = 0x8024;

  // The program's bar starts without layers; a bar made with its default layer works
  // without windows (its refreshes touch nothing), as benchmarks use it.
  explicit SoftKeyBar(bool withDefaultLayer = false);
  ~SoftKeyBar();
  SoftKeyBar(const SoftKeyBar&) = delete;
  SoftKeyBar& operator=(const SoftKeyBar&) = delete;

  // ---- Windows ----
  // Builds the strips, keys, labels and pictures around the page area of the main window,
  // the code-to-key map and the default layer, and sets SoftKeyMode.
  void CreateWindows(CWnd* mainWindow);
  // Program end: the windows and pictures gone, layers and saved sets emptied, SoftKeyMode
  // false.
  void DestroyWindows();

  // ---- Layers ----
  // One layer of 19 new entries in the key font, no pair labels.
  void RebuildDefault();
  // The text-entry layers, in the order upper, lower, digits, blank, each when its flag is
  // set; excluded holds characters the entry must not offer.
  void RebuildLayers(const CString& excluded, bool numeric, bool upper, bool lower, bool blank, bool timeEntry);
  void Rebuild(const CString& excluded, bool numeric, bool upper, bool lower, bool blank);
  void RebuildNumeric();
  void NextLayer();
  void SetLayer(int layer);
  // Saves the whole key set, then RebuildDefault.
  void PushLayerSet();
  // Gives back the most recently saved key set; without one the bar stays as it is.
  void PopLayerSet();

  // ---- Keys (i 0-18, pair 0-4; others are ignored with a log line) ----
  void SetKey(int i, const CString* textRef, bool enabled, MemBitmap* picture, Ftion* callback);
  void SetKeyLabel(int i, const CString& text, bool enabled, MemBitmap* picture, Ftion* callback);
  void ClearKey(int i);
  void SetKeyPair(int pair, const CString& label, bool firstEnabled, MemBitmap* firstGlyph, Ftion* first,
                  bool secondEnabled, MemBitmap* secondGlyph, Ftion* second);
  // With the step glyphs (left, right) or the scroll glyphs (up, down) of the pair's strip.
  void SetStepKeyPair(int pair, const CString& label, bool firstEnabled, Ftion* first, bool secondEnabled,
                      Ftion* second);
  void SetScrollKeyPair(int pair, const CString& label, bool firstEnabled, Ftion* first, bool secondEnabled,
                        Ftion* second);
  // Only the binding of key i; the entry stays.
  void BindKeyCallback(int i, bool enabled, Ftion* callback);
  // Binds any key code (a letter key too) in the current layer.
  void BindKeyCode(UINT code, bool enabled, Ftion* callback);
  void SetLabel(int pair, const CString& text);
  void ClearLabel(int pair);
  void ClearLabels();
  void ClearKeys();
  void ClearKeys0To5();
  void ClearKeys6To9();
  void ClearKeys10To18();
  // Empties the bindings of every layer (the entries stay).
  void ClearKeyMaps();

  // ---- Queries ----
  // -1 for a code that is not on the bar (and for every code outside soft-key mode).
  int GetKeyIndex(UINT code) const;
  // True for a code that is not on the bar.
  bool IsKeyEnabled(UINT code) const;
  bool IsKeyIndexEnabled(int i) const;
  // The referenced text, else the own text; empty without a layer or for a bad key.
  const CString& GetKeyText(int i) const;
  // The bound callback; null when nothing is bound or its owner has closed.
  Ftion* GetCallback(UINT code) const;
  Ftion* GetKeyCallback(int i) const;

  // A key-down message: true when the bar took the key (ran its callback, a disabled key, or
  // a key whose callback ended with its owner: that one does nothing, with a log line).
  bool HandleKey(UINT code, LPARAM keyData);

  // ---- Refresh ----
  // Each key window gets its entry where it differs; the labels their texts.
  void RefreshKeys();
  void RefreshKey(int i);
  void RefreshLabel(int pair);

  // ---- State, as it is ----
  int GetLayerCount() const { return state_.layerCount; }
  int GetCurrentLayer() const { return state_.currentLayer; }
  int GetSavedSetCount() const { return depth_; }
  // Entry and caption of the current layer (a valid key; caption null when there is none).
  const ButtonPanelEntry* GetEntry(int i) const;
  const KeyCaption* GetCaption(int i) const;
  // The ten captions of a layer (null for a layer without captions or out of range).
  const KeyCaption* GetLayerCaptions(int layer) const;
  const CString& GetLabelText(int pair) const;
  CMyButton& KeyWindow(int i) { return keys_[static_cast<std::size_t>(i)]; }
  KeyboardPanel& Strip(int k) { return strips_[static_cast<std::size_t>(k)]; }
  MyStaticDisplay& LabelWindow(int pair) { return labels_[static_cast<std::size_t>(pair)]; }
  // Glyphs: 0-3 the strip-1 scroll up/down and step left/right, 4-7 those of strip 2.
  MemBitmap& Glyph(int k) { return glyphs_[static_cast<std::size_t>(k)]; }

 private:
  struct Layer {
    std::array<ButtonPanelEntry, kKeyCount> entries{};
    std::array<KeyCaption, kCaptionCount> captions{};
    int captionCount = 0;
    // The bound callback of each key code (not owned), empty when nothing is bound.
    std::array<FtionRef, kCodeCount> keyMap{};
  };
  // Everything a saved key set holds. Layers beyond layerCount are kept as storage, so that
  // saving and restoring sets reuses memory instead of allocating.
  struct State {
    int currentLayer = 0;
    int layerCount = 0;
    std::vector<Layer> layers;
    std::array<CString, kPairCount> labels{};
  };

  bool HasLayer() const { return state_.layerCount > 0; }
  Layer& Current() { return state_.layers[static_cast<std::size_t>(state_.currentLayer)]; }
  const Layer& Current() const { return state_.layers[static_cast<std::size_t>(state_.currentLayer)]; }
  // Key and pair checks for the operations: false (logged) without a layer or out of range.
  bool UsableKey(int i) const;
  bool UsablePair(int pair) const;
  // Appends a layer of new entries without bindings or captions.
  Layer& AddLayer();
  void DropLayers();
  void MakeDefaultLayer();
  void SetEntry(int i, const CString* textRef, const CString* ownText, bool enabled, MemBitmap* picture,
                Ftion* callback);
  void HidePairLabel(int pair);
  void ClearRange(int first, int last);
  void FillCodeMap();
  void LoadGlyphs(int strip, const CRect& keyRect);

  State state_;
  std::vector<State> stack_;
  int depth_ = 0;
  std::array<std::int8_t, kCodeCount> codeToKey_{};
  UINT repeatCode_ = 0;  // the key whose first press the repeat count belongs to

  std::array<KeyboardPanel, kStripCount> strips_;
  std::array<CMyButton, kKeyCount> keys_;
  std::array<MyStaticDisplay, kPairCount> labels_;
  std::array<MemBitmap, 8> glyphs_;
  std::array<MemBitmap, 9> navigationPictures_;
};

// The program's bar.
SoftKeyBar& GetSoftKeyBar();
// In soft-key mode: the current page installs its keys again (sent to the main window).
void RefreshMainSoftKeys();
// In soft-key mode: the current page leaves its sub-state when idle (posted to the main window).
void PostRestoreKeys();
// The normal-position rectangle of the bottom strip in its parent; empty without it.
CRect GetSoftKeyBarRect();
