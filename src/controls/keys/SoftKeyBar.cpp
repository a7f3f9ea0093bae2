/*
 * Keeps a model of the keys (layers of entries, key-code bindings and pair labels) and copies it
 * to the key and label windows. Setters change the current layer and then refresh the windows
 * concerned; a refresh skips windows that do not exist, so the model also works alone. A key press
 * goes the other way: HandleKey looks up its code in the current layer and runs the bound
 * callback. Saved key sets are whole State objects swapped in and out of a stack. Most operations
 * need at least one layer, which CreateWindows or the constructor's flag provides.
 */
#include "controls/keys/SoftKeyBar.h"

#include <algorithm>
#include <utility>

#include "controls/Skin.h"
#include "controls/Theme.h"
#include "controls/ThemeFonts.h"
#include "controls/keys/Ftion.h"
#include "controls/layout/AppearanceSetup.h"
#include "controls/layout/MainLayout.h"
#include "core/log/Logger.h"
#include "settings/texts/TextsCommon.h"

bool SoftKeyMode = false;
int SoftKeyRepeatCount = 0;
int SoftKeyRepeatDivider = 0;

namespace {

constexpr int kEscKey = 10;
constexpr int kUpKey = 11;
constexpr int kLeftKey = 12;
constexpr int kRightKey = 13;
constexpr int kDownKey = 14;
constexpr int kEnterKey = 15;
constexpr int kHomeKey = 18;
// Key windows keep this distance from the strip's outline on their open side.
constexpr int kKeyInset = 5;
// Glyph indexes within a strip's four.
constexpr int kScrollUpGlyph = 0;
constexpr int kScrollDownGlyph = 1;
constexpr int kStepLeftGlyph = 2;
constexpr int kStepRightGlyph = 3;

// The index is strip * 4 + glyph, so L"Arrow_BL" is 1 * 4 + kStepLeftGlyph = 6. Only the left and
// bottom strips have such glyphs.
constexpr const wchar_t* kGlyphNames[8] = {L"Arrow_LU", L"Arrow_LD", L"Arrow_LL", L"Arrow_LR",
                                           L"Arrow_BU", L"Arrow_BD", L"Arrow_BL", L"Arrow_BR"};
// The pictures of the navigation keys 10 to 18.
constexpr const wchar_t* kNavigationNames[9] = {L"butEscape", L"butUp",        L"butLeft", L"butRight", L"butDown",
                                                L"butReturn", L"butBackspace", L"butTab",  L"butHome"};

// A reset entry is disabled but has auto-repeat on. SetEntry changes that flag only when it is
// given a callback.
void ResetEntry(ButtonPanelEntry& e, CFont* font) {
  e.autoRepeat = true;
  e.enabled = 0;
  e.picture = nullptr;
  e.text.Empty();
  e.textRef = nullptr;
  e.hint.Empty();
  e.font = font;
  e.hintFont = nullptr;
}

// Clears a caption in place, keeping its strings' storage.
void ResetCaption(KeyCaption& c) {
  c.number = 0;
  c.charCount = 0;
  c.chars.Empty();
  c.label.Empty();
  c.hint.Empty();
}

// Gives the queries that return a reference something to refer to when there is no text. The
// string is never deleted, so such a reference stays valid until the process ends.
const CString& EmptyText() {
  static const CString* empty = new CString();
  return *empty;
}

// A rectangle that never turns inside out on a window too small for the bar.
CRect Box(int left, int top, int right, int bottom) {
  return CRect(left, top, std::max(left, right), std::max(top, bottom));
}

}  // namespace

// The position in this table is the key number used throughout the bar; FillCodeMap builds the
// reverse lookup from it.
const std::array<UINT, SoftKeyBar::kKeyCount> SoftKeyBar::kKeyCodes = {
    VK_F2,     VK_F3, VK_F4,   VK_F5,    VK_F6,    VK_F7,    VK_F8, VK_F9, VK_F10, VK_F11,
    VK_ESCAPE, VK_UP, VK_LEFT, VK_RIGHT, VK_DOWN, VK_RETURN, VK_BACK, VK_TAB, VK_HOME};

// The bar is created on first use and never deleted, so its destructor does not run at exit.
// Removing the windows is left to DestroyWindows.
SoftKeyBar& GetSoftKeyBar() {
  static auto* bar = new SoftKeyBar();
  return *bar;
}

// Without the default layer the code map holds only -1 and HasLayer is false, which keeps the key
// and layer operations idle until CreateWindows runs.
SoftKeyBar::SoftKeyBar(bool withDefaultLayer) {
  codeToKey_.fill(-1);
  if (!withDefaultLayer) return;
  FillCodeMap();
  MakeDefaultLayer();
}

SoftKeyBar::~SoftKeyBar() = default;

void SoftKeyBar::FillCodeMap() {
  codeToKey_.fill(-1);
  // The reverse of kKeyCodes: VK_F2 maps to 0 and VK_HOME to 18, while codes that are not on the
  // bar keep the -1 filled in above.
  for (int i = 0; i < kKeyCount; ++i) codeToKey_[kKeyCodes[static_cast<std::size_t>(i)]] = static_cast<std::int8_t>(i);
}

// ---- Windows ----------------------------------------------------------------------------------

void SoftKeyBar::LoadGlyphs(int strip, const CRect& keyRect) {
  // One set of four glyphs serves all pairs of a strip, so the caller passes the rectangle of the
  // strip's first key as the size. A missing picture is logged and the loading goes on.
  CBrush* background = &GetTheme().interfaceBrushes[Theme::kSkinBackgroundBrush];
  for (int k = 0; k < 4; ++k) {
    const int g = strip * 4 + k;
    MemBitmap& glyph = glyphs_[static_cast<std::size_t>(g)];
    glyph.Load(&GetSkin().GetKeyPicture(kGlyphNames[g]), keyRect.Width(), keyRect.Height(), background, 0);
    if (glyph.IsEmpty()) MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: picture %s missing", kGlyphNames[g]);
  }
}

// Works strip by strip: the strip window first, since it is the parent of its labels and keys,
// then the pictures. The model is filled only after all windows exist, so that one RefreshKeys at
// the end can bring them up to date.
void SoftKeyBar::CreateWindows(CWnd* mainWindow) {
  if (!mainWindow || !mainWindow->m_hWnd) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: no main window");
    return;
  }
  // Makes a second call start from nothing instead of creating windows twice. It also discards
  // every layer and saved key set.
  DestroyWindows();
  const MainLayout& layout = GetMainLayout();
  Theme& theme = GetTheme();
  const int m = std::max(layout.keyboardPenWidth, 0);
  const CRect page(PageArea);
  CRect client;
  mainWindow->GetClientRect(&client);
  const int h = GetFontHeight(&theme.KeyFont());
  const DWORD stripStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
  const COLORREF labelColour = theme.InterfaceColourOf(Theme::kSkinColour2);
  CBrush* labelBrush = &theme.interfaceBrushes[Theme::kSkinBackgroundBrush];
  // Children are placed in their strip's coordinates, and the strip itself starts at the first
  // boundary. Boundaries 20, 80 and 140 therefore become 0, 60 and 120.
  auto relative = [](const int* p, int count) {
    std::vector<int> out(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) out[static_cast<std::size_t>(k)] = p[k] - p[0];
    return out;
  };
  const int labelWidth = std::max(layout.leftButtonsWidth - 2 * m, 0);

  // Strip 1: keys 0 to 5 down the left edge.
  const std::vector<int> p1 = relative(layout.sideButtonTops.data(), MainLayout::kSideButtonCount);
  const int w1 = layout.leftButtonsWidth;
  // Six keys need seven boundaries. The extra m below the last one leaves room for the closing
  // outline.
  strips_[0].Create(nullptr, L"", stripStyle,
                    Box(0, page.top + layout.sideButtonTops[0], w1, page.top + layout.sideButtonTops[6] + m),
                    mainWindow, 0);
  strips_[0].AddKeys(p1, KeyboardPanel::kLeftStrip);
  for (int k = 0; k < 3; ++k) {
    // Each label is centred on the boundary inside its pair: label 1 sits at p1[3], between keys 2
    // and 3. It overlaps both key windows, which is why RefreshLabel hides it when it has no text.
    labels_[static_cast<std::size_t>(k)].CreateAt(CString(), &strips_[0], &theme.KeyFont(), labelColour, labelBrush,
                                                  0, p1[static_cast<std::size_t>(2 * k + 1)] - h / 2, labelWidth, h,
                                                  SS_CENTER, false);
  }
  for (int i = 0; i < 6; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The m pixels above each key stay free for the separator; on the right the outline and the
    // inset are left out of the key window.
    keys_[k].CreateButton(&strips_[0], CMyButton::kLeftColumn, Box(0, p1[k] + m, w1 - m - kKeyInset, p1[k + 1]),
                          kKeyCodes[k]);
  }
  LoadGlyphs(0, Box(0, p1[0] + m, w1 - m - kKeyInset, p1[1]));

  // Strip 2: keys 6 to 9 along the bottom.
  const std::vector<int> p2 = relative(layout.bottomButtonLefts.data(), MainLayout::kBottomButtonCount);
  const int h2 = client.bottom - page.bottom;
  strips_[1].Create(nullptr, L"", stripStyle,
                    Box(layout.bottomButtonLefts[0], page.bottom, layout.bottomButtonLefts[4] + m, client.bottom),
                    mainWindow, 0);
  strips_[1].AddKeys(p2, KeyboardPanel::kBottomStrip);
  for (int k = 0; k < 2; ++k) {
    // Labels 3 and 4 are centred across the boundaries p2[1] and p2[3] and stand on the lower edge
    // of the strip.
    labels_[static_cast<std::size_t>(3 + k)].CreateAt(CString(), &strips_[1], &theme.KeyFont(), labelColour,
                                                      labelBrush, p2[static_cast<std::size_t>(2 * k + 1)] - labelWidth / 2,
                                                      h2 - h, labelWidth, h, SS_CENTER, false);
  }
  for (int j = 0; j < 4; ++j) {
    const auto k = static_cast<std::size_t>(j);
    // Here the inset is applied on both sides, because the separators run to the left and right of
    // each key.
    keys_[6 + k].CreateButton(&strips_[1], CMyButton::kBottomRow,
                              Box(p2[k] + m + kKeyInset, m, p2[k + 1] - kKeyInset, h2), kKeyCodes[6 + k]);
  }
  LoadGlyphs(1, Box(p2[0] + m + kKeyInset, m, p2[1] - kKeyInset, h2));

  // Strip 3: the navigation keys down the right edge.
  const std::vector<int> p3 = p1;
  const int w3 = client.right - page.right;
  strips_[2].Create(nullptr, L"", stripStyle,
                    Box(page.right, page.top + layout.sideButtonTops[0], client.right,
                        page.top + layout.sideButtonTops[6] + m),
                    mainWindow, 0);
  strips_[2].AddKeys(p3, KeyboardPanel::kRightStrip);
  // Left and Right get equal widths, so an odd remainder is left unused at the edge. With w3 = 80
  // and m = 3, half is 38, mid is 41 and right is 79.
  const int half = (w3 - m) / 2;
  const int mid = m + half;
  const int right = m + 2 * half;
  // The four arrow keys share the second slot in three rows, and the middle row takes the
  // remainder. A slot of 100 with m = 3 gives third = 32: Up and Down are 32 high, Left and Right
  // 33.
  const int third = (p3[2] - p3[1] - m) / 3;
  std::array<CRect, 9> nav;
  nav[kEscKey - 10] = Box(m + kKeyInset, p3[0] + m, w3, p3[1]);
  nav[kUpKey - 10] = Box(m, p3[1] + m, right, p3[1] + m + third);
  nav[kLeftKey - 10] = Box(m, p3[1] + m + third, mid, p3[2] - third);
  nav[kRightKey - 10] = Box(mid, p3[1] + m + third, right, p3[2] - third);
  nav[kDownKey - 10] = Box(m, p3[2] - third, right, p3[2]);
  // Slots 2 to 5 hold keys 15 to 18. For k = 2 the index is 15 - 10 + 2 - 2 = 5, the place of the
  // Enter key in nav.
  for (int k = 2; k <= 5; ++k) {
    nav[static_cast<std::size_t>(kEnterKey - 10 + k - 2)] =
        Box(m + kKeyInset, p3[static_cast<std::size_t>(k)] + m, w3, p3[static_cast<std::size_t>(k + 1)]);
  }
  CBrush* pictureBrush = &theme.interfaceBrushes[Theme::kSkinBackgroundBrush];
  for (std::size_t k = 0; k < nav.size(); ++k) {
    CMyButton& key = keys_[kFirstNavigationKey + k];
    key.CreateButton(&strips_[2], CMyButton::kRightColumn, nav[k], kKeyCodes[kFirstNavigationKey + k]);
    MemBitmap& picture = navigationPictures_[k];
    picture.Load(&GetSkin().GetKeyPicture(kNavigationNames[k]), nav[k].Width(), nav[k].Height(), pictureBrush, 0);
    if (picture.IsEmpty()) MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: picture %s missing", kNavigationNames[k]);
    // The key is given the address of the array element, so the picture has to outlive the key
    // window. DestroyWindows keeps to that order.
    key.SetFaces(picture.IsEmpty() ? nullptr : &picture, nullptr);
  }

  // DestroyWindows has emptied the map and the layers, so both are built again here. The layer has
  // to come before RefreshKeys, which leaves the keys alone while there is none.
  FillCodeMap();
  MakeDefaultLayer();
  RefreshKeys();
  // Set last, so that code testing this flag finds a bar with windows and a layer.
  SoftKeyMode = true;
}

// Children go before their strips, and the pictures are released only after the key windows that
// were given them.
void SoftKeyBar::DestroyWindows() {
  for (CMyButton& key : keys_) key.DestroyWindow();
  for (MyStaticDisplay& label : labels_) {
    label.DestroyWindow();
    label.SetText(L"");
  }
  for (KeyboardPanel& strip : strips_) strip.DestroyWindow();
  for (MemBitmap& glyph : glyphs_) glyph.Release();
  for (MemBitmap& picture : navigationPictures_) picture.Release();
  // Only the counters are reset here; the layer objects stay in the vector as storage. The saved
  // sets below are really removed.
  DropLayers();
  for (CString& label : state_.labels) label.Empty();
  stack_.clear();
  depth_ = 0;
  codeToKey_.fill(-1);
  SoftKeyMode = false;
}

// ---- Layers -----------------------------------------------------------------------------------

SoftKeyBar::Layer& SoftKeyBar::AddLayer() {
  // Takes a leftover layer beyond layerCount if there is one, otherwise grows the vector. Growing
  // can move the layers, so a Layer reference obtained earlier must not be used after this call.
  const auto index = static_cast<std::size_t>(state_.layerCount);
  if (state_.layers.size() <= index) state_.layers.emplace_back();
  ++state_.layerCount;
  Layer& layer = state_.layers[index];
  // A reused layer still holds the texts, captions and bindings of its former use, so every part
  // is cleared before the layer is handed out.
  for (ButtonPanelEntry& e : layer.entries) ResetEntry(e, nullptr);
  for (KeyCaption& c : layer.captions) ResetCaption(c);
  layer.captionCount = 0;
  layer.keyMap.fill(FtionRef());
  return layer;
}

void SoftKeyBar::DropLayers() {
  state_.layerCount = 0;
  state_.currentLayer = 0;
}

// Changes the model only, and callers refresh the windows afterwards. The new layer's keys are
// disabled and unbound until a page or dialog sets them.
void SoftKeyBar::MakeDefaultLayer() {
  DropLayers();
  for (CString& label : state_.labels) label.Empty();
  Layer& layer = AddLayer();
  for (ButtonPanelEntry& e : layer.entries) e.font = &GetTheme().KeyFont();
}

void SoftKeyBar::RebuildDefault() {
  if (!HasLayer()) return;
  MakeDefaultLayer();
  RefreshKeys();
}

// Replaces all layers and shows the first one made, since DropLayers sets the current layer to 0.
// With lower and numeric set, layer 0 holds the small letters and layer 1 the digits. The new
// layers have no bindings, so the caller has to bind its callbacks afterwards. Saved key sets are
// not affected.
void SoftKeyBar::RebuildLayers(const CString& excluded, bool numeric, bool upper, bool lower, bool blank,
                               bool timeEntry) {
  if (!HasLayer()) return;
  if (!numeric && !upper && !lower && !blank) {
    // A text entry without any layer would leave the bar with no keys at all.
    MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: text entry without layers");
    RebuildDefault();
    return;
  }
  DropLayers();
  for (CString& label : state_.labels) label.Empty();
  Theme& theme = GetTheme();
  auto letters = [&](bool upperCase) {
    Layer& layer = AddLayer();
    layer.captionCount = kCaptionCount;
    for (int i = 0; i < kCaptionCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      KeyCaption& c = layer.captions[k];
      if (upperCase) {
        c.SetUpper(g_TextsAlphabet.Keys[k], excluded);
      } else {
        c.SetLower(g_TextsAlphabet.Keys[k], excluded);
      }
      ButtonPanelEntry& e = layer.entries[k];
      e.enabled = 1;
      e.font = &theme.KeyFont();
      e.hintFont = &theme.SmallFont();
      // The entry gets its own copy of the caption's text. SetKey or SetKeyLabel can later replace
      // it while the caption stays as it is.
      e.text = c.label;
      e.hint = c.hint;
    }
  };
  if (upper) letters(true);
  if (lower) letters(false);
  if (numeric) {
    Layer& layer = AddLayer();
    layer.captionCount = kCaptionCount;
    for (int i = 0; i < kCaptionCount; ++i) {
      const auto k = static_cast<std::size_t>(i);
      KeyCaption& c = layer.captions[k];
      // Only the key for 0 carries extra characters: the point and colon for a time, otherwise the
      // point, the minus sign and the e of an exponent.
      c.SetNumber(i, i == 0 ? CString(timeEntry ? L".:" : L".-e") : CString());
      ButtonPanelEntry& e = layer.entries[k];
      e.enabled = 1;
      e.font = &theme.DigitFont();
      e.hintFont = &theme.SmallFont();
      e.text = c.label;
      e.hint = c.hint;
    }
  }
  if (blank) {
    Layer& layer = AddLayer();
    // The ten pair keys stay disabled and without text in this layer; only their font is set.
    for (int i = 0; i < kPairKeyCount; ++i) layer.entries[static_cast<std::size_t>(i)].font = &theme.KeyFont();
  }
  // Every layer gets working navigation keys, so they stay usable when the layer changes. Escape,
  // Enter and Home do not repeat. HandleKey does not read this entry flag but asks the bound
  // callback.
  for (int n = 0; n < state_.layerCount; ++n) {
    Layer& layer = state_.layers[static_cast<std::size_t>(n)];
    for (int i = kFirstNavigationKey; i < kKeyCount; ++i) {
      ButtonPanelEntry& e = layer.entries[static_cast<std::size_t>(i)];
      e.enabled = 1;
      e.autoRepeat = !(i == kEscKey || i == kEnterKey || i == kHomeKey);
    }
  }
  RefreshKeys();
}

void SoftKeyBar::Rebuild(const CString& excluded, bool numeric, bool upper, bool lower, bool blank) {
  RebuildLayers(excluded, numeric, upper, lower, blank, false);
}

void SoftKeyBar::RebuildNumeric() { RebuildLayers(CString(), true, false, false, false, false); }

void SoftKeyBar::NextLayer() {
  if (!HasLayer()) return;
  // Wraps round: with three layers, layer 2 is followed by layer 0. The pair labels belong to the
  // whole set and stay the same.
  state_.currentLayer = (state_.currentLayer + 1) % state_.layerCount;
  RefreshKeys();
}

void SoftKeyBar::SetLayer(int layer) {
  if (!HasLayer()) return;
  if (layer < 0 || layer >= state_.layerCount) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: layer %d of %d ignored", layer, state_.layerCount);
    return;
  }
  state_.currentLayer = layer;
  RefreshKeys();
}

void SoftKeyBar::PushLayerSet() {
  if (!HasLayer()) return;
  // The slot's storage comes back as the new current state, so a pair of calls moves the
  // sets instead of copying them, and allocates nothing once the slot exists.
  if (static_cast<int>(stack_.size()) <= depth_) stack_.emplace_back();
  // After the swap state_ is either new or holds what an earlier use left in the slot.
  // MakeDefaultLayer below clears the counters and labels in both cases.
  std::swap(stack_[static_cast<std::size_t>(depth_)], state_);
  ++depth_;
  MakeDefaultLayer();
  RefreshKeys();
}

// The set being left goes into the freed slot as storage for the next push. depth_, not the size
// of stack_, tells how many sets are saved: push, pop, push uses slot 0 twice.
void SoftKeyBar::PopLayerSet() {
  if (!HasLayer()) return;
  if (depth_ == 0) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: no saved key set to restore");
    return;
  }
  --depth_;
  std::swap(stack_[static_cast<std::size_t>(depth_)], state_);
  RefreshKeys();
}

// ---- Keys -------------------------------------------------------------------------------------

bool SoftKeyBar::UsableKey(int i) const {
  // A missing layer is the normal state outside soft-key mode and gives no log line; only a bad
  // key number does.
  if (!HasLayer()) return false;
  if (i >= 0 && i < kKeyCount) return true;
  MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: key %d ignored", i);
  return false;
}

bool SoftKeyBar::UsablePair(int pair) const {
  if (!HasLayer()) return false;
  if (pair >= 0 && pair < kPairCount) return true;
  MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: pair %d ignored", pair);
  return false;
}

// Writes entry and binding together without checking i or refreshing, so callers do both. At most
// one of textRef and ownText is given. Hint and fonts keep their values.
void SoftKeyBar::SetEntry(int i, const CString* textRef, const CString* ownText, bool enabled, MemBitmap* picture,
                          Ftion* callback) {
  const auto k = static_cast<std::size_t>(i);
  Layer& layer = Current();
  ButtonPanelEntry& e = layer.entries[k];
  e.enabled = enabled ? 1 : 0;
  // Only the pointer is kept, so the string has to live as long as the entry refers to it, also
  // while the entry lies in a saved set.
  e.textRef = textRef;
  if (ownText) {
    e.text = *ownText;
  } else {
    e.text.Empty();
  }
  e.picture = picture;
  if (callback) e.autoRepeat = callback->IsAutoRepeat();
  // A disabled key loses its binding even if a callback was passed, so enabling it later takes a
  // new call with the callback.
  layer.keyMap[kKeyCodes[k]] = enabled ? callback : nullptr;
}

void SoftKeyBar::HidePairLabel(int pair) {
  CString& label = state_.labels[static_cast<std::size_t>(pair)];
  if (label.IsEmpty()) return;
  label.Empty();
  RefreshLabel(pair);
}

void SoftKeyBar::SetKey(int i, const CString* textRef, bool enabled, MemBitmap* picture, Ftion* callback) {
  if (!UsableKey(i)) return;
  SetEntry(i, textRef, nullptr, enabled, picture, callback);
  // Setting a single key ends its role in a pair, so the shared label goes: key 4 or 5 clears
  // label 2. Navigation keys have no label.
  if (i < kPairKeyCount) HidePairLabel(i / 2);
  RefreshKey(i);
}

void SoftKeyBar::SetKeyLabel(int i, const CString& text, bool enabled, MemBitmap* picture, Ftion* callback) {
  if (!UsableKey(i)) return;
  SetEntry(i, nullptr, &text, enabled, picture, callback);
  if (i < kPairKeyCount) HidePairLabel(i / 2);
  RefreshKey(i);
}

void SoftKeyBar::ClearKey(int i) { SetKey(i, nullptr, false, nullptr, nullptr); }

// Uses SetEntry rather than SetKey, which would clear the pair's label each time. SetLabel can
// then leave an unchanged label alone.
void SoftKeyBar::SetKeyPair(int pair, const CString& label, bool firstEnabled, MemBitmap* firstGlyph, Ftion* first,
                            bool secondEnabled, MemBitmap* secondGlyph, Ftion* second) {
  if (!UsablePair(pair)) return;
  SetEntry(2 * pair, nullptr, nullptr, firstEnabled, firstGlyph, first);
  SetEntry(2 * pair + 1, nullptr, nullptr, secondEnabled, secondGlyph, second);
  RefreshKey(2 * pair);
  RefreshKey(2 * pair + 1);
  // One enabled key is enough to keep the label; it disappears only when both are disabled.
  if (firstEnabled || secondEnabled) {
    SetLabel(pair, label);
  } else {
    ClearLabel(pair);
  }
}

void SoftKeyBar::SetStepKeyPair(int pair, const CString& label, bool firstEnabled, Ftion* first, bool secondEnabled,
                                Ftion* second) {
  if (!UsablePair(pair)) return;
  // Pairs 0 to 2 lie on the left strip, 3 and 4 on the bottom one. For pair 3 the step glyphs are
  // therefore 6 and 7.
  const int strip = pair < 3 ? 0 : 1;
  SetKeyPair(pair, label, firstEnabled, &Glyph(strip * 4 + kStepLeftGlyph), first, secondEnabled,
             &Glyph(strip * 4 + kStepRightGlyph), second);
}

void SoftKeyBar::SetScrollKeyPair(int pair, const CString& label, bool firstEnabled, Ftion* first,
                                  bool secondEnabled, Ftion* second) {
  if (!UsablePair(pair)) return;
  const int strip = pair < 3 ? 0 : 1;
  SetKeyPair(pair, label, firstEnabled, &Glyph(strip * 4 + kScrollUpGlyph), first, secondEnabled,
             &Glyph(strip * 4 + kScrollDownGlyph), second);
}

void SoftKeyBar::BindKeyCallback(int i, bool enabled, Ftion* callback) {
  if (!UsableKey(i)) return;
  // Nothing visible changes, so there is no refresh. The entry's enabled flag still decides in
  // HandleKey: a callback bound to a disabled key does not run.
  Current().keyMap[kKeyCodes[static_cast<std::size_t>(i)]] = enabled ? callback : nullptr;
}

void SoftKeyBar::BindKeyCode(UINT code, bool enabled, Ftion* callback) {
  if (!HasLayer()) return;
  if (code >= static_cast<UINT>(kCodeCount)) {
    MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: key code %d ignored", code);
    return;
  }
  // A code that is not on the bar has no entry, so for it the binding alone decides whether the
  // bar takes the key.
  Current().keyMap[code] = enabled ? callback : nullptr;
}

void SoftKeyBar::SetLabel(int pair, const CString& text) {
  if (!UsablePair(pair)) return;
  CString& label = state_.labels[static_cast<std::size_t>(pair)];
  if (label == text) return;
  label = text;
  RefreshLabel(pair);
}

void SoftKeyBar::ClearLabel(int pair) { SetLabel(pair, EmptyText()); }

void SoftKeyBar::ClearLabels() {
  for (int pair = 0; pair < kPairCount; ++pair) ClearLabel(pair);
}

// The range is not checked, so callers must stay within 0 to 18.
void SoftKeyBar::ClearRange(int first, int last) {
  if (!HasLayer()) return;
  for (int i = first; i <= last; ++i) {
    SetEntry(i, nullptr, nullptr, false, nullptr, nullptr);
    if (i < kPairKeyCount) HidePairLabel(i / 2);
    RefreshKey(i);
  }
}

void SoftKeyBar::ClearKeys() {
  ClearRange(0, kKeyCount - 1);
  ClearLabels();
}
void SoftKeyBar::ClearKeys0To5() { ClearRange(0, 5); }
void SoftKeyBar::ClearKeys6To9() { ClearRange(6, 9); }
void SoftKeyBar::ClearKeys10To18() { ClearRange(10, 18); }

void SoftKeyBar::ClearKeyMaps() {
  // Reaches the layers of the current set only; sets saved by PushLayerSet keep their bindings.
  for (int n = 0; n < state_.layerCount; ++n) state_.layers[static_cast<std::size_t>(n)].keyMap.fill(FtionRef());
}

// ---- Queries ----------------------------------------------------------------------------------

int SoftKeyBar::GetKeyIndex(UINT code) const {
  return code < static_cast<UINT>(kCodeCount) ? codeToKey_[code] : -1;
}

bool SoftKeyBar::IsKeyEnabled(UINT code) const {
  const int i = GetKeyIndex(code);
  // Codes unknown to the bar count as enabled, and so do all codes while there is no layer.
  // IsKeyIndexEnabled answers false in that case.
  if (i < 0 || !HasLayer()) return true;
  return Current().entries[static_cast<std::size_t>(i)].enabled == 1;
}

bool SoftKeyBar::IsKeyIndexEnabled(int i) const {
  if (!HasLayer() || i < 0 || i >= kKeyCount) return false;
  return Current().entries[static_cast<std::size_t>(i)].enabled == 1;
}

const CString& SoftKeyBar::GetKeyText(int i) const {
  if (!HasLayer() || i < 0 || i >= kKeyCount) return EmptyText();
  return Current().entries[static_cast<std::size_t>(i)].ShownText();
}

Ftion* SoftKeyBar::GetCallback(UINT code) const {
  if (!HasLayer() || code >= static_cast<UINT>(kCodeCount)) return nullptr;
  return Current().keyMap[code].Get();
}

Ftion* SoftKeyBar::GetKeyCallback(int i) const {
  if (i < 0 || i >= kKeyCount) return nullptr;
  return GetCallback(kKeyCodes[static_cast<std::size_t>(i)]);
}

const ButtonPanelEntry* SoftKeyBar::GetEntry(int i) const {
  if (!HasLayer() || i < 0 || i >= kKeyCount) return nullptr;
  return &Current().entries[static_cast<std::size_t>(i)];
}

const KeyCaption* SoftKeyBar::GetLayerCaptions(int layer) const {
  if (layer < 0 || layer >= state_.layerCount) return nullptr;
  const Layer& l = state_.layers[static_cast<std::size_t>(layer)];
  // Default and blank layers have no captions in use and give null, although the array itself
  // exists.
  return l.captionCount > 0 ? l.captions.data() : nullptr;
}

const KeyCaption* SoftKeyBar::GetCaption(int i) const {
  if (!HasLayer() || i < 0 || i >= Current().captionCount) return nullptr;
  return &Current().captions[static_cast<std::size_t>(i)];
}

const CString& SoftKeyBar::GetLabelText(int pair) const {
  if (pair < 0 || pair >= kPairCount) return EmptyText();
  return state_.labels[static_cast<std::size_t>(pair)];
}

// ---- Key handling -----------------------------------------------------------------------------

bool SoftKeyBar::HandleKey(UINT code, LPARAM keyData) {
  // The order of the tests matters. A disabled key of the bar is taken before its binding is
  // looked at, while an enabled key without a binding returns false and is left to the caller.
  if (!HasLayer() || code >= static_cast<UINT>(kCodeCount)) return false;
  const Layer& layer = Current();
  const int i = codeToKey_[code];
  if (i >= 0 && layer.entries[static_cast<std::size_t>(i)].enabled != 1) return true;
  const FtionRef& binding = layer.keyMap[code];
  Ftion* callback = binding.Get();
  if (!callback) {
    if (!binding.IsGone()) return false;
    // The key still shows what a closed window or page bound to it: it does nothing, and the
    // line names the path that left the key standing.
    MainLog.WriteLog(Logger::kDefaultLevel, L"soft keys: key code %d pressed after its owner closed", code);
    return true;
  }
  // A repeat of a key whose first press the bar never saw (it went down elsewhere) starts
  // as a first press, so that it does not step on with another key's count.
  const bool repeat = (keyData & kKeyRepeatBit) != 0 && code == repeatCode_;
  // A callback with auto-repeat runs on every fourth repeat message. The first three raise the
  // divider to 1, 2 and 3; the fourth resets it and raises the count, so repeats 4, 8 and 12 run
  // with counts 1, 2 and 3.
  if (repeat) {
    // Held keys without auto-repeat are taken but do nothing, so they do not reach the caller
    // either.
    if (!callback->IsAutoRepeat()) return true;
    if (SoftKeyRepeatDivider < 3) {
      ++SoftKeyRepeatDivider;
      return true;
    }
    SoftKeyRepeatDivider = 0;
    ++SoftKeyRepeatCount;
  } else {
    // Remembered for callbacks without auto-repeat too, otherwise their repeats would be treated
    // as new first presses.
    repeatCode_ = code;
    if (callback->IsAutoRepeat()) {
      SoftKeyRepeatDivider = 0;
      SoftKeyRepeatCount = 0;
    }
  }
  // The counters are already up to date, so the callback can read them. It may also change or
  // replace the layers, which is why nothing from layer or binding is used afterwards.
  callback->Invoke();
  return true;
}

// ---- Refresh ----------------------------------------------------------------------------------

void SoftKeyBar::RefreshKeys() {
  for (int i = 0; i < kKeyCount; ++i) RefreshKey(i);
  for (int pair = 0; pair < kPairCount; ++pair) RefreshLabel(pair);
}

void SoftKeyBar::RefreshKey(int i) {
  if (!HasLayer() || i < 0 || i >= kKeyCount) return;
  CMyButton& window = keys_[static_cast<std::size_t>(i)];
  if (!window.m_hWnd) return;
  const ButtonPanelEntry& e = Current().entries[static_cast<std::size_t>(i)];
  // Assigning only when the entry differs leaves unchanged keys alone when a whole set is
  // refreshed.
  if (window.GetEntry() != e) window.Assign(e);
}

void SoftKeyBar::RefreshLabel(int pair) {
  if (pair < 0 || pair >= kPairCount) return;
  MyStaticDisplay& window = labels_[static_cast<std::size_t>(pair)];
  if (!window.m_hWnd) return;
  const CString& text = state_.labels[static_cast<std::size_t>(pair)];
  window.SetText(text);
  const bool show = !text.IsEmpty();
  // Tests the label's own style bit, which stays set even while a parent window is hidden, so
  // ShowWindow is called only on a real change.
  if (((window.GetStyle() & WS_VISIBLE) != 0) != show) window.ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// ---- Main window ------------------------------------------------------------------------------

void RefreshMainSoftKeys() {
  if (!SoftKeyMode) return;
  // Sending waits until the main window has handled the message, so the keys are dealt with before
  // this function returns.
  if (CWnd* main = AfxGetMainWnd()) main->SendMessage(SoftKeyBar::kRefreshKeysMessage);
}

void PostRestoreKeys() {
  if (!SoftKeyMode) return;
  // Posting returns at once, and the message is handled later from the message queue, after the
  // calling code has finished.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(SoftKeyBar::kRestoreKeysMessage);
}

CRect GetSoftKeyBarRect() {
  // Index 1 is the bottom strip. Before CreateWindows it has no window handle, and the result is
  // an empty rectangle.
  KeyboardPanel& strip = GetSoftKeyBar().Strip(1);
  WINDOWPLACEMENT placement;
  if (!strip.m_hWnd || !strip.GetWindowPlacement(&placement)) return CRect();
  return CRect(placement.rcNormalPosition);
}
