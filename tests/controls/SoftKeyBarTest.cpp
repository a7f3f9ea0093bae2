// The soft-key bar of style 2: key handling with bindings, layers and auto-repeat; text-entry
// layers; labels of key pairs; saved key sets; the windows' places and looks; and what the
// bar does outside soft-key mode and with bad input.

#include "controls/keys/SoftKeyBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TempDir.h"
#include "controls/KeyStyleFixture.h"
#include "controls/SolidWnd.h"
#include "controls/keys/Ftion.h"
#include "core/MainLogCapture.h"
#include "platform/ui/WndDc.h"
#include "settings/texts/TextsCommon.h"
#include "settings/texts/TextsMenus.h"

namespace {

using pm::test::KeyStyleFixture;

// A callback owner that records each run with the repeat count it saw.
struct Recorder {
  std::vector<int> counts;
  void Run() { counts.push_back(SoftKeyRepeatCount); }
  bool Refuse() {
    counts.push_back(-1);
    return false;
  }
};

class SoftKeys : public ::testing::Test {
 protected:
  SoftKeyBar& bar = GetSoftKeyBar();
  KeyStyleFixture world{2, 1280, 1024};
  Recorder rec;
  FtionVoid<Recorder> repeating{&rec, &Recorder::Run, true};
  FtionVoid<Recorder> once{&rec, &Recorder::Run, false};
  pm::test::MainLogCapture log;

  bool Logged(const std::string& line) const {
    for (const std::string& l : log.Lines()) {
      if (l == line) return true;
    }
    return false;
  }
};

TEST_F(SoftKeys, HandleKeyTakesRunsOrPassesEachKeyByItsEntryAndBinding) {
  Recorder other;
  FtionVoid<Recorder> letter{&other, &Recorder::Run, false};
  const struct {
    const char* name;
    UINT key;
    int repeats;
    std::function<void()> setUp;
    std::vector<bool> taken;  // per key-down message
    std::vector<int> counts;  // repeat counts the callback saw, one per run
  } cases[] = {
      {"disabled key", VK_F2, 2, [&] { bar.SetKey(0, &g_TextsButtons.Ok, false, nullptr, &repeating); },
       {true, true, true}, {}},
      {"enabled, nothing bound", VK_F3, 0, [&] { bar.SetKeyLabel(1, L"x", true, nullptr, nullptr); }, {false}, {}},
      {"repeat on", VK_F4, 12, [&] { bar.SetKey(2, &g_TextsButtons.Ok, true, nullptr, &repeating); },
       std::vector<bool>(13, true), {0, 1, 2, 3}},
      // A first press of a key without auto-repeat leaves the count of the key held before.
      {"repeat off", VK_F5, 12, [&] { bar.SetKey(3, &g_TextsButtons.Ok, true, nullptr, &once); },
       std::vector<bool>(13, true), {3}},
      {"letter not on the bar", 'A', 0, [&] { bar.BindKeyCode('A', true, &repeating); }, {true}, {0}},
      {"code not on the bar, nothing bound", 'B', 0, [] {}, {false}, {}},
      {"navigation key unbound", VK_HOME, 0, [] {}, {true}, {}},  // a new entry is disabled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar.RebuildDefault();
    rec.counts.clear();
    world.page.taken.clear();
    c.setUp();
    world.ui.PostKey(c.key, c.repeats);
    world.ui.RunUntilIdle();
    EXPECT_EQ(world.page.taken, c.taken);
    EXPECT_EQ(rec.counts, c.counts);
  }
  EXPECT_TRUE(bar.IsKeyEnabled('A'));
  EXPECT_TRUE(other.counts.empty());
}

TEST_F(SoftKeys, ARepeatOfAKeyTheBarNeverSawGoDownStartsAsAFirstPress) {
  bar.SetKey(2, nullptr, true, nullptr, &repeating);
  bar.SetKey(3, nullptr, true, nullptr, &repeating);
  world.ui.PostKey(VK_F4, 5);  // F4 leaves count 1 and divider 1 behind
  world.ui.RunUntilIdle();
  rec.counts.clear();
  EXPECT_TRUE(bar.HandleKey(VK_F5, kKeyRepeatBit | 1));
  EXPECT_EQ(rec.counts, (std::vector<int>{0}));
}

TEST_F(SoftKeys, FtionBoolAnswersItsOperationAndFtionVoidAlwaysHandles) {
  FtionBool<Recorder> refusing{&rec, &Recorder::Refuse, false};
  EXPECT_FALSE(refusing.InvokeHandled());
  EXPECT_TRUE(once.InvokeHandled());
  FtionVoid<Recorder> unbound{nullptr, &Recorder::Run, true};
  EXPECT_TRUE(unbound.InvokeHandled());
  EXPECT_EQ(rec.counts, (std::vector<int>{-1, 0}));
  // The bar takes the key whatever the operation answered.
  bar.SetKey(4, nullptr, true, nullptr, &refusing);
  EXPECT_TRUE(bar.HandleKey(VK_F6, 1));
}

TEST_F(SoftKeys, TextEntryLayersAndTheirKeys) {
  bar.RebuildLayers(CString(), true, true, true, false, false);
  ASSERT_EQ(bar.GetLayerCount(), 3);
  EXPECT_EQ(bar.GetCurrentLayer(), 0);
  EXPECT_EQ(bar.GetKeyText(2), L"2\nABC");
  EXPECT_EQ(bar.GetCaption(2)->chars, L"ABC2");
  EXPECT_EQ(bar.GetEntry(2)->font, &GetTheme().KeyFont());
  EXPECT_EQ(bar.GetEntry(2)->hintFont, &GetTheme().SmallFont());
  EXPECT_EQ(bar.KeyWindow(2).GetEntry(), *bar.GetEntry(2));  // shown at once
  bar.NextLayer();
  EXPECT_EQ(bar.GetKeyText(2), L"2\nabc");
  bar.NextLayer();
  EXPECT_EQ(bar.GetKeyText(0), L"0");
  EXPECT_EQ(bar.GetEntry(0)->hint, L".-e");
  EXPECT_EQ(bar.GetEntry(7)->font, &GetTheme().DigitFont());
  EXPECT_EQ(bar.GetCaption(7)->chars, L"7");
  bar.NextLayer();
  EXPECT_EQ(bar.GetCurrentLayer(), 0);

  for (int layer = 0; layer < 3; ++layer) {
    bar.SetLayer(layer);
    for (int i = 10; i < 19; ++i) {
      EXPECT_EQ(bar.GetEntry(i)->enabled, 1) << layer << " " << i;
      const bool noRepeat = i == 10 || i == 15 || i == 18;
      EXPECT_EQ(bar.GetEntry(i)->autoRepeat, !noRepeat) << layer << " " << i;
    }
  }

  bar.RebuildLayers(CString(), true, false, false, false, true);
  ASSERT_EQ(bar.GetLayerCount(), 1);
  EXPECT_EQ(bar.GetEntry(0)->hint, L".:");
  EXPECT_EQ(bar.GetCaption(0)->chars, L"0.:");

  // The ten characters a file name cannot hold.
  bar.RebuildLayers(L"./\\|?*<>:\"", false, false, true, true, false);
  ASSERT_EQ(bar.GetLayerCount(), 2);
  EXPECT_EQ(bar.GetCaption(0)->chars, L"0,;-+_!%");
  EXPECT_EQ(bar.GetKeyText(0), L"0\n,;");
  bar.NextLayer();  // the blank layer: letter keys disabled, no captions
  EXPECT_EQ(bar.GetEntry(0)->enabled, 0);
  EXPECT_EQ(bar.GetCaption(0), nullptr);
  EXPECT_EQ(bar.GetEntry(15)->enabled, 1);

  // A catalogue definition without three parts leaves that key's caption empty.
  const CString saved = g_TextsAlphabet.Keys[3];
  g_TextsAlphabet.Keys[3] = L"3@def";
  bar.RebuildLayers(CString(), false, true, false, false, false);
  g_TextsAlphabet.Keys[3] = saved;
  EXPECT_EQ(bar.GetCaption(3)->chars, L"");
  EXPECT_EQ(bar.GetKeyText(3), L"");
  EXPECT_EQ(bar.GetKeyText(4), L"4\nGHI");
  // No layer asked for: the default layer, not a bar without keys.
  bar.RebuildLayers(CString(), false, false, false, false, false);
  EXPECT_EQ(bar.GetLayerCount(), 1);
  EXPECT_TRUE(Logged("soft keys: text entry without layers"));
}

TEST_F(SoftKeys, PairLabelsFollowTheirKeys) {
  bar.SetLabel(1, L"Range");
  EXPECT_TRUE(bar.LabelWindow(1).IsWindowVisible());
  EXPECT_EQ(bar.LabelWindow(1).GetStoredText(), L"Range");
  bar.SetKey(3, nullptr, true, nullptr, &once);
  EXPECT_EQ(bar.GetLabelText(1), L"");
  EXPECT_FALSE(bar.LabelWindow(1).IsWindowVisible());

  bar.SetStepKeyPair(4, L"Zoom", true, &repeating, false, nullptr);
  EXPECT_TRUE(bar.LabelWindow(4).IsWindowVisible());
  EXPECT_EQ(bar.GetEntry(8)->picture, &bar.Glyph(6));  // the bottom strip's step-left glyph
  EXPECT_EQ(bar.GetEntry(9)->picture, &bar.Glyph(7));
  EXPECT_EQ(bar.GetCallback(VK_F10), &repeating);
  EXPECT_EQ(bar.GetCallback(VK_F11), nullptr);
  bar.SetScrollKeyPair(0, L"Page", false, &once, false, &once);
  EXPECT_FALSE(bar.LabelWindow(0).IsWindowVisible());
  EXPECT_EQ(bar.GetEntry(0)->picture, &bar.Glyph(0));
  EXPECT_EQ(bar.GetCallback(VK_F2), nullptr);
  bar.SetKeyPair(4, L"Zoom", false, nullptr, nullptr, false, nullptr, nullptr);
  EXPECT_FALSE(bar.LabelWindow(4).IsWindowVisible());
  EXPECT_EQ(bar.GetLabelText(4), L"");

  bar.SetLabel(2, L"A");
  bar.ClearKeys0To5();
  EXPECT_FALSE(bar.LabelWindow(2).IsWindowVisible());
  bar.SetLabel(3, L"B");
  bar.ClearKeys10To18();
  EXPECT_TRUE(bar.LabelWindow(3).IsWindowVisible());  // keys out of its range
  bar.ClearKeys6To9();
  EXPECT_FALSE(bar.LabelWindow(3).IsWindowVisible());
}

TEST_F(SoftKeys, SavedKeySetsComeBackExactlyThreeDeep) {
  struct Snapshot {
    int current, count;
    std::vector<ButtonPanelEntry> entries;
    std::vector<Ftion*> bindings;
    std::vector<CString> captions, labels;
    bool operator==(const Snapshot&) const = default;
  };
  auto take = [&] {
    Snapshot s{bar.GetCurrentLayer(), bar.GetLayerCount(), {}, {}, {}, {}};
    for (int n = 0; n < s.count; ++n) {
      for (int i = 0; i < 19; ++i) {
        s.entries.push_back(*bar.GetEntry(i));
        s.bindings.push_back(bar.GetKeyCallback(i));
        const KeyCaption* c = bar.GetCaption(i);
        s.captions.push_back(c ? c->chars + L"|" + c->label : CString(L"-"));
        EXPECT_EQ(bar.KeyWindow(i).GetEntry(), *bar.GetEntry(i));
      }
      s.bindings.push_back(bar.GetCallback('Q'));
      bar.NextLayer();
    }
    for (int p = 0; p < 5; ++p) s.labels.push_back(bar.GetLabelText(p));
    return s;
  };
  std::vector<Snapshot> saved;
  bar.SetKeyLabel(0, L"Page", true, nullptr, &once);
  bar.SetLabel(2, L"Scale");
  saved.push_back(take());
  bar.PushLayerSet();
  bar.RebuildLayers(CString(), true, true, true, false, false);
  bar.BindKeyCode('Q', true, &repeating);
  bar.SetLayer(1);
  bar.BindKeyCode('Q', true, &once);
  saved.push_back(take());
  bar.PushLayerSet();
  EXPECT_EQ(bar.GetLayerCount(), 1);
  EXPECT_EQ(bar.GetKeyText(0), L"");
  EXPECT_EQ(bar.GetCallback('Q'), nullptr);
  bar.SetStepKeyPair(3, L"Step", true, &repeating, true, &repeating);
  saved.push_back(take());
  bar.PushLayerSet();
  EXPECT_EQ(bar.GetSavedSetCount(), 3);
  for (int k = 2; k >= 0; --k) {
    bar.PopLayerSet();
    EXPECT_EQ(take(), saved[static_cast<std::size_t>(k)]) << "depth " << k;
    EXPECT_EQ(bar.LabelWindow(2).IsWindowVisible() != FALSE, !saved[static_cast<std::size_t>(k)].labels[2].IsEmpty());
  }
  // A pop without a saved set is the caller's error: logged, the bar unchanged.
  bar.PopLayerSet();
  EXPECT_TRUE(Logged("soft keys: no saved key set to restore"));
  EXPECT_EQ(take(), saved[0]);
}

TEST_F(SoftKeys, BadKeyNumbersPairsAndCodesAreIgnoredWithALogLine) {
  bar.SetKeyLabel(5, L"Keep", true, nullptr, &once);
  bar.SetKey(-1, nullptr, true, nullptr, &once);
  bar.SetKey(19, nullptr, true, nullptr, &once);
  bar.ClearKey(19);
  bar.SetKeyPair(5, L"x", true, nullptr, &once, true, nullptr, &once);
  bar.SetLabel(-1, L"x");
  bar.BindKeyCode(0x1234, true, &once);
  bar.SetLayer(3);
  EXPECT_TRUE(Logged("soft keys: key -1 ignored"));
  EXPECT_TRUE(Logged("soft keys: key 19 ignored"));
  EXPECT_TRUE(Logged("soft keys: pair 5 ignored"));
  EXPECT_TRUE(Logged("soft keys: pair -1 ignored"));
  EXPECT_TRUE(Logged("soft keys: layer 3 of 1 ignored"));
  EXPECT_EQ(bar.GetKeyText(19), L"");
  EXPECT_EQ(bar.GetKeyText(-1), L"");
  EXPECT_EQ(bar.GetKeyText(5), L"Keep");
  EXPECT_FALSE(bar.IsKeyIndexEnabled(19));
  EXPECT_EQ(bar.GetCallback(0x1234), nullptr);
  // Enabled without a callback: shown enabled, nothing bound, the key passed on.
  bar.SetKey(6, &g_TextsButtons.Ok, true, nullptr, nullptr);
  EXPECT_TRUE(bar.IsKeyEnabled(VK_F8));
  EXPECT_EQ(bar.GetCallback(VK_F8), nullptr);
  EXPECT_FALSE(bar.HandleKey(VK_F8, 1));
  EXPECT_EQ(bar.GetKeyIndex(VK_F8), 6);
  EXPECT_EQ(bar.GetKeyIndex(VK_F12), -1);
}

TEST_F(SoftKeys, PagesAreAskedForTheirKeysAndToRestoreThemThroughTheMainWindow) {
  int refresh = 0;
  int restore = 0;
  world.main.SetMessageHandler(SoftKeyBar::kRefreshKeysMessage, [&](WPARAM, LPARAM) {
    ++refresh;
    return LRESULT(0);
  });
  world.main.SetMessageHandler(SoftKeyBar::kRestoreKeysMessage, [&](WPARAM, LPARAM) {
    ++restore;
    return LRESULT(0);
  });
  RefreshMainSoftKeys();
  EXPECT_EQ(refresh, 1);  // sent: handled at once
  PostRestoreKeys();
  EXPECT_EQ(restore, 0);  // posted: handled by the loop
  world.ui.RunUntilIdle();
  EXPECT_EQ(restore, 1);
  SoftKeyMode = false;
  RefreshMainSoftKeys();
  PostRestoreKeys();
  world.ui.RunUntilIdle();
  SoftKeyMode = true;
  EXPECT_EQ(refresh, 1);
  EXPECT_EQ(restore, 1);
}

// An owner of keys that closes while they stand: a plain object, or a window. Its operations
// count their runs in a counter that outlives it.
template <class Base>
struct KeyOwner : Base {
  template <class... BaseArgs>
  explicit KeyOwner(int* counter, BaseArgs... args) : Base(args...), runs(counter) {}
  void Step() { ++*runs; }
  bool Choose() {
    ++*runs;
    return true;
  }
  int* runs;
  FtionVoid<KeyOwner> step{this, &KeyOwner::Step, true};
  FtionBool<KeyOwner> choose{this, &KeyOwner::Choose, false};
};
struct PlainBase {};
using PlainOwner = KeyOwner<PlainBase>;
using WindowOwner = KeyOwner<pm::test::SolidWnd>;

// Every key of the bar and a letter are bound to an owner that then closes (deleted; a window
// destroyed first), with its keys standing or in a key set saved under a dialog: pressed
// afterwards, each key does nothing and is taken, and the bar answers that nothing is bound.
TEST_F(SoftKeys, KeysOfAnOwnerThatClosedDoNothingWhenPressed) {
  const UINT letter = 'Q';
  for (const bool window : {false, true}) {
    for (const bool underDialog : {false, true}) {
      SCOPED_TRACE(std::string(window ? "window" : "plain owner") + (underDialog ? ", saved under a dialog" : ""));
      bar.RebuildDefault();
      int runs = 0;
      PlainOwner* plain = window ? nullptr : new PlainOwner(&runs);
      WindowOwner* wnd = window ? new WindowOwner(&runs, RGB(90, 90, 160)) : nullptr;
      if (wnd != nullptr) ASSERT_TRUE(wnd->MakeChild(&world.page, CRect(10, 10, 110, 60)));
      Ftion* step = plain != nullptr ? static_cast<Ftion*>(&plain->step) : &wnd->step;
      Ftion* choose = plain != nullptr ? static_cast<Ftion*>(&plain->choose) : &wnd->choose;
      for (int i = 0; i < SoftKeyBar::kKeyCount; ++i) bar.SetKey(i, nullptr, true, nullptr, i % 2 ? step : choose);
      bar.BindKeyCode(letter, true, step);
      // The bindings work while the owner stands.
      ASSERT_TRUE(bar.HandleKey(VK_F2, 0));
      ASSERT_TRUE(bar.HandleKey(letter, 0));
      ASSERT_EQ(runs, 2);
      runs = 0;
      if (underDialog) bar.PushLayerSet();
      if (wnd != nullptr) wnd->DestroyWindow();
      delete plain;
      delete wnd;
      if (underDialog) bar.PopLayerSet();

      std::vector<UINT> codes(SoftKeyBar::kKeyCodes.begin(), SoftKeyBar::kKeyCodes.end());
      codes.push_back(letter);
      world.page.taken.clear();
      for (UINT code : codes) world.ui.PostKey(code, 0);
      world.ui.PostKey(VK_DOWN, 3);  // held: repeats of an auto-repeat key
      world.ui.RunUntilIdle();
      EXPECT_EQ(runs, 0);
      EXPECT_EQ(world.page.taken, std::vector<bool>(codes.size() + 4, true));
      for (int i = 0; i < SoftKeyBar::kKeyCount; ++i) EXPECT_EQ(bar.GetKeyCallback(i), nullptr) << i;
      EXPECT_EQ(bar.GetCallback(letter), nullptr);
      EXPECT_TRUE(Logged("soft keys: key code 40 pressed after its owner closed"));
    }
  }
  // Keys bound anew after the owner closed work as ever.
  rec.counts.clear();
  bar.SetKey(14, nullptr, true, nullptr, &once);
  EXPECT_TRUE(bar.HandleKey(VK_DOWN, 0));
  EXPECT_EQ(rec.counts.size(), 1u);
}

// Outside soft-key mode the bar has no layer: the queries answer, the rest does nothing.
TEST(SoftKeysOutsideSoftKeyMode, OnlyTheQueriesAnswer) {
  KeyStyleFixture classic{0, 1024, 768};
  SoftKeyBar& bar = GetSoftKeyBar();
  Recorder rec;
  FtionVoid<Recorder> cb{&rec, &Recorder::Run, true};
  EXPECT_FALSE(SoftKeyMode);
  bar.SetKeyLabel(0, L"x", true, nullptr, &cb);
  bar.BindKeyCode('A', true, &cb);
  bar.RebuildLayers(CString(), true, true, false, false, false);
  bar.PushLayerSet();
  bar.PopLayerSet();
  bar.NextLayer();
  EXPECT_EQ(bar.GetLayerCount(), 0);
  EXPECT_EQ(bar.GetKeyIndex(VK_F2), -1);
  EXPECT_TRUE(bar.IsKeyEnabled(VK_F2));
  EXPECT_EQ(bar.GetKeyText(0), L"");
  EXPECT_FALSE(bar.HandleKey('A', 1));
  EXPECT_TRUE(rec.counts.empty());
  EXPECT_EQ(GetSoftKeyBarRect(), CRect());
}

}  // namespace
