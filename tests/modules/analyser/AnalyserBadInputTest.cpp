// The analyser page against bad input: an empty module folder, a damaged project script, a
// start the engine refuses whole or cannot open for, values that are no numbers in a stored
// record, and keys pressed while a question is up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "RefusingPage.h"
#include "StoredRecords.h"
#include "buffers/DataBuffer.h"
#include "buffers/values/DataBufferStatic.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "controls/lists/MyListBox.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "modules/analyser/AnalyserMenus.h"
#include "modules/analyser/AnalyserMode.h"
#include "projects/RouteProjectFiles.h"
#include "settings/texts/TextsMessages.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;
using pm::test::RefusingPage;
using Texts = std::vector<std::string>;

// Every file under a folder with its bytes, to show that nothing was written or removed.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

bool LooksLikeNoNumber(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find("nan") != std::string::npos || text.find("inf") != std::string::npos;
}

class AnalyserBadInput : public pm::test::AnalyserPageScene {
 protected:
  struct Box {
    std::string caption;
    std::string text;
  };

  // The box open when the script gets there (caption and text), answered with the key.
  void Answer(UINT key) {
    ui.ScriptCall([this] { Look(); });
    ui.ScriptKey(key);
  }
  void Look() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        boxes.push_back({Narrow(box->CaptionLabel().GetStoredText()), Narrow(box->TextLabel().GetStoredText())});
      }
    }
  }
  Texts Captions() const {
    Texts captions;
    for (const Box& box : boxes) captions.push_back(box.caption);
    return captions;
  }
  void EnterRefusing(int module, const CString& project) {
    SetCurrentModule(module);
    refusing_ = new RefusingPage(project);
    analyser_.reset(refusing_);
    ASSERT_TRUE(analyser_->CreatePage(&main));
    analyser_->UpdateSoftKeys();
    ui.RunUntilIdle();
  }
  Texts Keys() {
    Texts keys;
    for (int key = 0; key < 10; ++key) keys.push_back(KeyText(key));
    return keys;
  }
  // Every text the set's graphs show about their values.
  Texts GraphTexts() {
    Texts texts;
    for (const auto& graph : Page().GetGraphWindow()->GetGraphList()) {
      for (const CString* text : {&graph->GetValueText(), &graph->GetCursorText(), &graph->GetStateText(),
                                  &graph->GetStatusText(), &graph->GetHeaderErrorText()}) {
        texts.push_back(Narrow(*text));
      }
      texts.push_back(Narrow(graph->GetHeaderRightText()));
    }
    return texts;
  }
  static std::size_t Records(const std::wstring& folder, const std::wstring& name, std::uint32_t id) {
    return pm::test::StoredRecords(folder, name, id);
  }

  std::vector<Box> boxes;
  RefusingPage* refusing_ = nullptr;
};

// ---- An empty module folder

TEST_F(AnalyserBadInput, AnEmptyModuleFolderShowsAnEmptyListWhoseKeysAndMenusDoNothingHarmful) {
  // Commands a list without rows can still offer: making a new project.
  const std::vector<int> makers = {kCmdNew, kCmdNewSet, kCmdNewLevel1, kCmdNewLevel2};
  for (int module : {1, 2, 3, 9}) {
    for (bool present : {false, true}) {
      SCOPED_TRACE("module " + std::to_string(module) + (present ? ", empty folder" : ", no folder"));
      const fs::path folder = AnalyserMode::ForModule(module, false, 0).projectFolder;
      fs::remove_all(folder);
      if (present) fs::create_directories(folder);
      Enter(module);
      ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
      EXPECT_EQ(Page().GetListWindow()->GetCellCount(), 0u);
      EXPECT_FALSE(Page().HasProject());
      if (module == 1 && present) Shot("empty-project-list");
      for (UINT vk : {VK_RETURN, VK_DOWN, VK_UP, VK_RIGHT, VK_LEFT, VK_SPACE, VK_RETURN}) {
        Page().OnKey(vk, 0);
        ui.RunUntilIdle();
        ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList) << vk;
      }
      EXPECT_FALSE(Page().HasProject());
      EXPECT_FALSE(Page().IsMeasuring());

      // Only the making commands are offered; the others, run anyway, ask nothing and
      // change nothing.
      MyListBox menu;
      Page().FillModuleMenu(&menu);
      ASSERT_GT(menu.GetCellCount(), 0u);
      std::vector<int> refused;
      for (UINT i = 0; i < menu.GetCellCount(); ++i) {
        const int id = static_cast<int>(menu.GetCell(i)->id);
        const bool offered = menu.GetCell(i)->canTakeFocus != 0;
        const bool maker = std::find(makers.begin(), makers.end(), id) != makers.end();
        EXPECT_EQ(offered, maker) << "command " << id;
        if (!offered) refused.push_back(id);
      }
      for (std::size_t i = 0; i < refused.size(); ++i) {
        CString text;
        Page().OnModuleMenu(static_cast<int>(i), refused[i], text);
        ui.RunUntilIdle();
        EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList) << "command " << refused[i];
      }
      MyListBox tools;
      Page().FillToolsMenu(&tools);
      for (UINT i = 0; i < tools.GetCellCount(); ++i) {
        if (tools.GetCell(i)->canTakeFocus != 0) continue;
        CString text;
        Page().OnToolsMenu(static_cast<int>(i), static_cast<int>(tools.GetCell(i)->id), text);
        ui.RunUntilIdle();
      }
      EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
      EXPECT_EQ(Page().GetListWindow()->GetCellCount(), 0u);
      EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));  // nothing was made
      EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
      analyser_.reset();
    }
  }
}

// ---- A damaged project script

TEST_F(AnalyserBadInput, ADamagedScriptIsRefusedWithItsReasonOrOpenedAsFarAsReadableAndNothingIsLost) {
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  const fs::path project = fs::path(folder) / "Set01";
  const std::string scriptName = Narrow(CString(kScriptFileName));
  const std::string setAside = scriptName + ".damaged";
  std::string whole = Snapshot(project)[scriptName];
  ASSERT_GT(whole.size(), 64u);
  std::string garbage(whole.size(), '\0');
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<char>((i * 7919u + 13u) % 251u);
  std::string scrambled = whole;  // the header intact, every byte after it scrambled
  for (std::size_t i = 16; i < scrambled.size(); ++i) scrambled[i] = static_cast<char>(0xFF);
  struct Case {
    const char* name;
    std::string bytes;
    bool opens;          // the items before the cut are read: the project opens with them
    const char* reason;  // of a refusal, when it is known in advance
  };
  const Case cases[] = {
      {"empty", std::string(), false, "the file is empty"},
      {"cut inside its header", whole.substr(0, 10), false, nullptr},
      {"cut in half", whole.substr(0, whole.size() / 2), true, nullptr},
      {"cut by one byte", whole.substr(0, whole.size() - 1), true, nullptr},
      // Damaged, not of another version.
      {"garbage", garbage, false, "Corrupted Data"},
      {"scrambled after the header", scrambled, false, nullptr},
  };
  const std::string scriptPath = (project / kScriptFileName).string();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    fs::remove_all(project);
    WriteProject(folder, L"Set01", pm::test::Set01());
    std::ofstream(project / kScriptFileName, std::ios::binary | std::ios::trunc) << c.bytes;
    const auto before = Snapshot(project);
    Enter(1);
    ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
    if (std::string(c.name) == "empty") ui.ScriptCall([this] { Shot("script-empty-set-aside"); });
    if (!c.opens) Answer(VK_RETURN);
    Page().GetListWindow()->SelectByText(L"Set01");
    Page().OnKey(VK_RETURN, 0);
    ui.RunUntilIdle();
    EXPECT_EQ(Page().HasProject(), c.opens);
    if (c.opens) {
      EXPECT_TRUE(boxes.empty());
      EXPECT_NE(Page().GetGraphWindow(), nullptr);
    } else {
      ASSERT_EQ(Captions(), Texts{"Cannot open (Set01)"});
      // The reason is given; where it is known, with where the damaged file was kept (the box
      // breaks its long line where it must).
      std::string text = boxes[0].text;
      EXPECT_FALSE(text.empty());
      std::replace(text.begin(), text.end(), '\n', ' ');
      if (c.reason != nullptr) {
        EXPECT_EQ(text, scriptPath + " is damaged (" + c.reason + "). It was kept as " + scriptPath +
                            ".damaged; no backup could be loaded.");
      }
      EXPECT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
      EXPECT_EQ(Current(), "Set01");  // the list stays, the row with it
    }
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    analyser_.reset();
    // Nothing is lost: the other files as they were, the damaged script kept aside.
    const auto after = Snapshot(project);
    const auto holds = [&after, &c](const std::string& file) {
      const auto it = after.find(file);
      return it != after.end() && it->second == c.bytes;
    };
    EXPECT_TRUE(holds(scriptName) || holds(setAside));
    for (const auto& [file, bytes] : before) {
      if (file == scriptName) continue;
      const auto it = after.find(file);
      EXPECT_TRUE(it != after.end() && it->second == bytes) << file;
    }
  }
}

// A damaged "script" whose backup loads: the project opens from the backup, and the user is
// told that it did.
TEST_F(AnalyserBadInput, ADamagedScriptLoadedFromItsBackupIsTold) {
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  const fs::path project = fs::path(folder) / "Set01";
  const std::string scriptName = Narrow(CString(kScriptFileName));
  const std::string whole = Snapshot(project)[scriptName];
  std::ofstream(project / (scriptName + ".backup"), std::ios::binary | std::ios::trunc) << whole;
  std::ofstream(project / kScriptFileName, std::ios::binary | std::ios::trunc) << "";
  boxes.clear();
  Enter(1);
  ASSERT_EQ(ListId(), ScreenModulAnalyser::kProjectList);
  ui.ScriptCall([this] { Shot("script-from-backup"); });
  Answer(VK_RETURN);
  Page().GetListWindow()->SelectByText(L"Set01");
  Page().OnKey(VK_RETURN, 0);
  ui.RunUntilIdle();
  EXPECT_TRUE(Page().HasProject());
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, "Loading backup");
  EXPECT_EQ(boxes[0].text, (project / kScriptFileName).string() + " was damaged; its backup was loaded");
  EXPECT_EQ(Snapshot(project)[scriptName], whole);
  EXPECT_EQ(Snapshot(project)[scriptName + ".damaged"], "");
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// ---- Starts that come to nothing

TEST_F(AnalyserBadInput, AStartTheEngineRefusesOrCannotOpenForEndsIdleWithNothingStored) {
  GetInstrumentGlobals().routeSave = true;
  GetInstrumentGlobals().routeGraphVisibility = false;
  const std::string nothing = Narrow(g_TextsMessages.NoMeasurableGraph);
  const std::string error = Narrow(g_TextsMessages.Error);
  struct Case {
    const char* name;
    bool route;            // P01 of the route from its item list, else the set view of Set01
    bool refuse;           // every acquired buffer refused (invalid sensor)
    bool openFails;        // the engine does not open
    UINT answer;           // to each refusal box: Run Meas (Enter) or Stop Meas (Escape)
    Texts captions;        // the boxes in order
    const char* lastLine;  // a line of the last box
  };
  const Case cases[] = {
      {"set, all refused, run on", false, true, false, VK_RETURN,
       {"Error (Graph 1)", "Error (Graph 2)", nothing}, ""},
      {"set, all refused, stopped", false, true, false, VK_ESCAPE, {"Error (Graph 1)"}, "told by the engine"},
      {"set, engine not opened", false, false, true, VK_RETURN, {error}, "Engine not opened"},
      {"route, all refused, run on", true, true, false, VK_RETURN,
       {"Error (Spectrum)", "Error (Rms)", nothing}, ""},
      {"route, all refused, stopped", true, true, false, VK_ESCAPE, {"Error (Spectrum)"}, "told by the engine"},
      {"route, engine not opened", true, false, true, VK_RETURN, {error}, "Engine not opened"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    const std::wstring folder = c.route ? AppPaths::Get().RouteDir : AppPaths::Get().AnalyserDir;
    const std::wstring name = c.route ? L"Route01" : L"Set01";
    const std::vector<std::uint32_t> acquired = c.route ? std::vector<std::uint32_t>{4, 5} : std::vector<std::uint32_t>{2, 3};
    if (c.route) {
      EnterRefusing(2, CString());
      Choose(L"Route01");
      Choose(L"Pump");
      ASSERT_EQ(ListId(), ScreenModulAnalyser::kItemList);
      Page().GetListWindow()->SelectByText(L"P01");
    } else {
      EnterRefusing(1, L"Set01");
      ASSERT_NE(Page().GetGraphWindow(), nullptr);
    }
    const Texts keys = Keys();
    if (c.refuse) {
      for (std::uint32_t id : acquired) refusing_->answers[id] = {false, 4};
    }
    refusing_->openFails = c.openFails;
    if (!c.route) ui.ScriptKey(VK_ESCAPE);  // the temperature is not entered
    for (std::size_t i = 0; i < c.captions.size(); ++i) Answer(i < acquired.size() && c.refuse ? c.answer : VK_RETURN);
    if (c.route) {
      Page().OnKey(VK_RETURN, 0);  // a point of the route starts at once
    } else {
      EXPECT_TRUE(Page().OnStartKey());
    }
    ui.RunUntilIdle();
    EXPECT_EQ(Captions(), c.captions);
    if (!boxes.empty() && *c.lastLine != '\0') {
      EXPECT_NE(boxes.back().text.find(c.lastLine), std::string::npos) << boxes.back().text;
    }
    EXPECT_EQ(refusing_->opened, 1);  // one start, one engine
    EXPECT_EQ(refusing_->asked, c.openFails ? 0 : c.answer == VK_ESCAPE ? 1 : 2);
    EXPECT_FALSE(Page().IsMeasuring());
    EXPECT_EQ(Page().GetEngine(), nullptr);
    EXPECT_EQ(Keys(), keys);  // the idle keys again
    if (c.route) {
      EXPECT_EQ(ListId(), ScreenModulAnalyser::kItemList);
      EXPECT_EQ(Current(), "P01");  // nothing measured: the point stays current
    } else {
      EXPECT_NE(Page().GetGraphWindow(), nullptr);
      EXPECT_FALSE(Page().GetCore().ActualSetModified());
    }
    analyser_.reset();
    for (std::uint32_t id : acquired) EXPECT_EQ(Records(folder, name, id), 0u) << id;
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
  }
}

// ---- Values that are no numbers

TEST_F(AnalyserBadInput, NoNumbersInAStoredRecordAreDrawnAsNoValue) {
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  {
    AnalyzerCore core;
    int code = 0;
    AnalyzerCore::MessageList messages;
    ASSERT_TRUE(core.OpenProjectByPath(folder.c_str(), L"Set01", code, messages));
    ASSERT_TRUE(core.LoadSetById(1));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (auto& buffer : *core.GetActualSetItems()) {
      const std::uint32_t id = buffer->GetItem().id;
      if (id == 2) {
        // The spectrum: every other line no number, one line infinite.
        const int count = buffer->GetMeasDef().GetValueCount();
        ASSERT_TRUE(buffer->Allocate(count));
        double* values = buffer->GetValues();
        ASSERT_NE(values, nullptr);
        for (int i = 0; i < count; ++i) values[i] = i % 2 == 0 ? nan : 0.001 * i;
        values[1] = std::numeric_limits<double>::infinity();
      } else if (auto* value = dynamic_cast<m7100::DataBufferStatic*>(buffer.get())) {
        value->SetValue(nan);
      }
      pm::test::GiveValues(*buffer, pm::test::Time(5));
    }
    ASSERT_TRUE(core.SaveActualSet());
    core.CloseProject();
  }
  ASSERT_EQ(Records(folder, L"Set01", 3), 1u);
  Enter(1, L"Set01");
  ASSERT_NE(Page().GetGraphWindow(), nullptr);
  struct View {
    const char* name;
    int trendMode;
  };
  for (const View& view : {View{"actual values", 0}, View{"stored values", 1}}) {
    SCOPED_TRACE(view.name);
    if (view.trendMode == 1) {
      Page().ViewTrend();
      Page().UpdateSoftKeys();
    }
    ui.RunUntilIdle();
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    EXPECT_EQ(ScreenModulAnalyser::GetTrendDisplayMode(), view.trendMode);
    Page().GetGraphWindow()->RebuildAll(true);
    Shot(std::string("no-numbers-") + (view.trendMode == 1 ? "trend" : "actual"));
    for (const std::string& text : GraphTexts()) EXPECT_FALSE(LooksLikeNoNumber(text)) << text;
    // The stored RMS value that is no number shows the no-value mark; the actual set, not
    // measured since the project opened, shows "No Data" as its other graphs do.
    for (const auto& graph : Page().GetGraphWindow()->GetGraphList()) {
      if (graph->GetBuffer() != nullptr && graph->GetBuffer()->GetItem().id == 3) {
        EXPECT_EQ(Narrow(graph->GetValueText()), view.trendMode == 1 ? "- mm/s" : "");
        if (view.trendMode == 0) {
          EXPECT_EQ(Narrow(graph->GetStateText()), "No Data");
        }
      }
    }
  }
  EXPECT_EQ(Records(folder, L"Set01", 3), 1u);  // looking stores nothing
  EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
}

// ---- Keys while a question is up

TEST_F(AnalyserBadInput, KeysPressedWhileSaveDataIsAskedStayWithTheQuestion) {
  GetInstrumentGlobals().askSaveData = true;
  const std::string question = Narrow(g_TextsMessages.SaveData);
  struct Case {
    const char* name;
    UINT answer;       // after the stray keys
    bool measures;     // the start goes on
    std::size_t stored;
  };
  const Case cases[] = {
      {"cancelled", VK_ESCAPE, false, 0},
      {"saved", VK_RETURN, true, 1},  // a second Start press is the box's Yes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.clear();
    EnterRefusing(1, L"Set01");
    ASSERT_NE(Page().GetGraphWindow(), nullptr);
    for (auto& buffer : *Page().GetCore().GetActualSetItems()) {
      if (buffer->GetItem().id == 3) pm::test::GiveValues(*buffer, pm::test::Time(9));
    }
    ASSERT_TRUE(Page().GetCore().ActualSetModified());
    // Start opens the question; the page's own keys pressed now go to the box, which keeps
    // them: no menu, no graph key, no second start.
    ui.ScriptCall([this] { Look(); });
    for (UINT vk : {UINT{VK_F8}, UINT{VK_TAB}, UINT{VK_SPACE}, UINT{VK_DOWN}, UINT{'H'}}) ui.ScriptKey(vk);
    Answer(c.answer);
    if (c.measures) ui.ScriptKey(VK_ESCAPE);  // the temperature is not entered
    Page().SetFocus();
    ui.PostKey(VK_RETURN, 0);
    ui.RunUntilIdle();
    ASSERT_EQ(Captions(), (Texts{question, question}));  // the same box still up after the keys
    EXPECT_EQ(Page().GetMenuList(), nullptr);
    EXPECT_EQ(refusing_->opened, c.measures ? 1 : 0);
    EXPECT_EQ(Page().IsMeasuring(), c.measures);
    EXPECT_EQ(ui.ScriptLeft(), 0u);
    EXPECT_EQ(ui.ScriptExhaustedCount(), 0);
    if (Page().IsMeasuring()) RunToEnd();
    EXPECT_EQ(Records(AppPaths::Get().AnalyserDir, L"Set01", 3), c.stored);
    GetInstrumentGlobals().askSaveData = false;
    analyser_.reset();
    GetInstrumentGlobals().askSaveData = true;
    fs::remove_all(fs::path(AppPaths::Get().AnalyserDir) / "Set01");
    WriteProject(AppPaths::Get().AnalyserDir, L"Set01", pm::test::Set01());
  }
}

}  // namespace
