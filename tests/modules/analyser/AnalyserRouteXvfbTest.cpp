// The route measured by keys that xdotool presses on the desktop window of a real X server (a
// virtual one that xvfb-run starts around this program), on the demonstration source, with
// "route save" on:
// - Return on "Route01", "Pump" and "P01" measures P01 at once; its records are stored and P02
//   becomes the current row;
// - measuring P01 again asks "Meas point already contains data": Stop Meas measures nothing,
//   Continue measures, Always Continue measures and the question is not asked again;
// - with the route graphs shown and the points measured continuously, P02 (its RMS value
//   stored before, its spectrum empty) asks ALL or EMPTY: EMPTY measures the spectrum only,
//   until Escape stops it;
// - with the route graphs shown, P03 (a hand-entered temperature only) asks its value over its
//   graph, the label naming the graph; the typed value is stored without a measurement;
// - in the analyser's set "Set01", New Basic of the tools menu lists the basic measurements;
//   deleting the last one leaves the new last one current.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "AnalyserPageScene.h"
#include "StoredRecords.h"
#include "common/RunProgram.h"
#include "shell/PagePump.h"
#include "controls/MyStaticDisplay.h"
#include "controls/dialogs/CMsgDlg.h"
#include "controls/entry/CTextEditDlg.h"
#include "controls/draw/WindowHelpers.h"
#include "engine/MeasEngine.h"
#include "graphs/base/CGraph.h"
#include "graphs/window/CGraphWnd.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"

namespace {

namespace fs = std::filesystem;
using pm::test::Narrow;

// One step of the flow: once ready holds, its key is pressed (none for the last step).
struct Step {
  const char* name;
  std::function<bool()> ready;
  const char* key;
};

// Presses the key of the next step whose state has come, every 250 ms, with xdotool on the
// desktop window; the steps run in order, also while a box of the page waits modally.
class StepDriver : public pm::test::SolidWnd {
 public:
  StepDriver(pm::SdlDisplay& display, std::vector<Step> steps)
      : SolidWnd(RGB(0, 0, 0)), display_(display), steps_(std::move(steps)) {}

  void Start(CWnd* main) {
    Create(nullptr, L"", WS_CHILD, CRect(0, 0, 1, 1), main, 78);
    SetTimer(1, 250);
  }
  bool Done() const { return next_ >= steps_.size(); }
  // The steps taken with their times, and the one waited for.
  std::string Trace() const { return trace_ + "waiting for: " + (Done() ? "nothing" : steps_[next_].name); }

 protected:
  void OnTimer(UINT_PTR) override {
    // A step that pumps messages itself is not asked again from inside.
    if (busy_ || Done()) return;
    busy_ = true;
    const bool ready = steps_[next_].ready();
    busy_ = false;
    if (!ready) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_);
    trace_ += std::to_string(ms.count()) + " ms: " + steps_[next_].name + "\n";
    const char* key = steps_[next_++].key;
    if (key != nullptr) {
      pm::test::RunProgram({"xdotool", "windowfocus", std::to_string(display_.NativeWindowId()), "key", key});
    }
  }

 private:
  pm::SdlDisplay& display_;
  std::vector<Step> steps_;
  std::size_t next_ = 0;
  bool busy_ = false;
  std::string trace_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The analyser page of the route module in a desktop window of style 2, on the work folder
// of the test process with the demonstration source on every board.
class RouteDesktop {
 public:
  RouteDesktop() {
    const AppPaths& paths = pm::test::WorkLayout();
    fs::create_directories(paths.DataDir);
    GetSettingsStore().Init(CString(dir_.WFile(L"KT9.cfg")), CString(dir_.WFile(L"Profiles")));
    GetInstrument() = Instrument();
    GetInstrument().InitCnt(2, 2);
    SetFilterCoefFolder(pm::test::CommittedCoefFolder());
    fs::create_directories(paths.GetDemoPath());
    fs::copy_file(fs::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                  fs::path(paths.GetDemoPath()) / "KT9demo.txt", fs::copy_options::overwrite_existing);
    for (BoardConfig& board : GetInstrument().boards) board.SetDemoSource(CString(L"KT9demo.txt"));
    AcSensor sensor = *GetInstrument().GetAcSensorConfig(0);
    sensor.unit = pm::test::Set01()[1].node.measurement.definition.GetUnitOrDefault();
    GetInstrument().SetAcSensorConfig(0, &sensor);
    for (int b = 0; b < GetInstrument().GetBoardRecordCount(); ++b) {
      GetInstrument().GetMeasSettings(b)->options.triggerMode = 0;
    }
    RegisterLiveGraphMakers();
    RegisterSpectrumGraphMakers();
    RegisterTrendGraphMakers();
    ScreenModulAnalyser::ResetAlwaysContinue();
    InstrumentGlobals& globals = GetInstrumentGlobals();
    globals.askSaveData = false;
    globals.routeSave = true;
    globals.routeForward = false;
    globals.routeGraphVisibility = false;
  }
  ~RouteDesktop() {
    if (open_) {
      page.reset();
      pm::test::UndoKeys();
      pm::SetMainWindow(nullptr);
      pm::SetThreadDisplay(previous_);
    }
    GetInstrumentGlobals() = saved_;
    GetSettingsStore().Init(CString(), CString());
    fs::remove_all(AppPaths::Get().RouteDir);
    fs::remove_all(AppPaths::Get().AnalyserDir);
  }

  // The page of the module (2 route, 1 analyser).
  bool Open(int module = 2) {
    const MainLayout& layout = GetMainLayout();
    if (!main.MakeTop(CRect(0, 0, layout.width, layout.height))) return false;
    if (!display.Open(main, L"Panel Mirror route test")) return false;
    previous_ = pm::SetThreadDisplay(&display);
    pm::SetMainWindow(&main);
    open_ = true;
    pm::test::MakeKeys(2, main);
    SetCurrentModule(module);
    page = std::make_unique<ScreenModulAnalyser>();
    if (!page->CreatePage(&main)) return false;
    page->UpdateSoftKeys();
    Pump(300);
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", std::to_string(display.NativeWindowId())});
    return true;
  }
  // Handles messages and desktop events; key-downs go to the page as the main window routes them.
  template <class Pred>
  bool PumpUntil(Pred done, int ms) {
    return pm::test::PumpPageUntil(display, done, ms);
  }
  void Pump(int ms) {
    PumpUntil([] { return false; }, ms);
  }

  // The caption of the box shown now, empty without one.
  std::string Box() {
    for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true))
      if (auto* box = dynamic_cast<CMsgDlg*>(w)) {
        if (box->GetSafeHwnd() != nullptr && box->IsWindowVisible()) return Narrow(box->CaptionLabel().GetStoredText());
      }
    return {};
  }
  int ListId() {
    MySelectDlg* list = page->GetListWindow();
    return list != nullptr ? list->GetDlgCtrlID() : 0;
  }
  std::string Current() {
    MySelectDlg* list = page->GetListWindow();
    return list != nullptr ? Narrow(list->GetCurText()) : std::string();
  }
  // Idle on the item list with that row current and no box.
  bool IdleAt(const char* row) { return !page->IsMeasuring() && Box().empty() && ListId() == 3 && Current() == row; }

 private:
  pm::test::TempDir dir_;
  InstrumentGlobals saved_ = GetInstrumentGlobals();
  pm::test::KeyStyleScope style_{2, 1280, 1024, pm::test::ProgramSkinFolder()};
  pm::Display* previous_ = nullptr;
  bool open_ = false;

 public:
  pm::test::SolidWnd main{RGB(30, 30, 30)};
  pm::SdlDisplay display;
  std::unique_ptr<ScreenModulAnalyser> page;
};

// Route01 of the page tests, P02 measured continuously, with its RMS value stored.
void WriteRoute() {
  std::vector<ProjectItem> items = pm::test::Route01();
  ASSERT_EQ(items[5].id, 6u);
  items[5].node.measPlace.routeTriggerMode = 1;
  const std::wstring folder = AppPaths::Get().RouteDir;
  fs::remove_all(folder);
  fs::create_directories(fs::path(folder) / "Route01");
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  for (const ProjectItem& item : items) project.AppendItem(item);
  ASSERT_EQ(project.SaveAs(folder, L"Route01"), m7100::NoError);
  pm::test::StoreOneRecord(folder, L"Route01", 6, 8);
}

TEST(AnalyserRouteXvfb, TheRouteIsMeasuredStoredAndAskedByKeysOnTheDesktop) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  RouteDesktop desk;
  WriteRoute();
  const std::wstring folder = AppPaths::Get().RouteDir;
  ASSERT_EQ(pm::test::StoredRecords(folder, L"Route01", 8), 1u);
  ASSERT_TRUE(desk.Open());
  auto p01 = [&] { return pm::test::StoredRecords(folder, L"Route01", 4); };
  std::vector<std::string> asked;
  auto ask = [&](const char* caption) {
    return [&desk, &asked, caption] {
      const std::string box = desk.Box();
      if (box.empty()) return false;
      asked.push_back(box);
      return box == caption;
    };
  };
  const char* overwrite = "Meas point already contains data";
  bool shot = false;
  const std::vector<Step> steps = {
      {"the project list", [&] { return desk.ListId() == 2 && desk.Current() == "Route01"; }, "Return"},
      {"the route's root", [&] { return desk.ListId() == 3 && desk.Current() == "Pump"; }, "Return"},
      {"P01 of the pump", [&] { return desk.IdleAt("P01"); }, "Return"},
      {"P01 measured", [&] { return desk.IdleAt("P02") && p01() == 1; }, "Up"},
      {"back on P01", [&] { return desk.IdleAt("P01"); }, "Return"},
      {"asked, Stop Meas", ask(overwrite), "Escape"},
      {"nothing measured", [&] { return desk.IdleAt("P01") && p01() == 1; }, "Return"},
      {"asked, Continue", ask(overwrite), "Return"},
      {"P01 measured again", [&] { return desk.IdleAt("P02") && p01() == 2; }, "Up"},
      {"back on P01 again", [&] { return desk.IdleAt("P01"); }, "Return"},
      {"asked, Always Continue", ask(overwrite), "F4"},
      {"P01 measured a third time", [&] { return desk.IdleAt("P02") && p01() == 3; }, "Up"},
      {"P01 without the question", [&] { return desk.IdleAt("P01"); }, "Return"},
      {"P01 measured a fourth time",
       [&] {
         if (!desk.IdleAt("P02") || p01() != 4) return false;
         // The user shows the graphs of route points; the boards measure continuously as P02 does.
         GetInstrumentGlobals().routeGraphVisibility = true;
         for (int b = 0; b < GetInstrument().GetBoardRecordCount(); ++b) {
           GetInstrument().GetMeasSettings(b)->routeTriggerMode = 1;
         }
         return true;
       },
       "Return"},
      {"asked ALL or EMPTY, EMPTY", ask("Meassure ALL or EMPTY measurements only?"), "Return"},
      {"P02 measuring in graphs",
       [&] {
         CGraphWnd* graphs = desk.page->GetGraphWindow();
         if (!desk.page->IsMeasuring() || graphs == nullptr || graphs->GetGraphList().empty()) return false;
         if (!pm::test::HasDataLocked(*desk.page, *graphs->GetGraphList().front()->GetBuffer())) return false;
         desk.Pump(500);
         const fs::path dir = fs::path(PM_SCREENS_DIR) / "analyser";
         fs::create_directories(dir);
         shot = pm::SaveImageFile(desk.display.ReadBackFromServer(), (dir / "route-set-view-measuring-xvfb.png").wstring(),
                                  pm::ImageFormat::Png) == pm::ImageError::None;
         return true;
       },
       "Escape"},
      {"P02 stopped", [&] { return !desk.page->IsMeasuring(); }, nullptr},
  };
  StepDriver driver(desk.display, steps);
  driver.Start(&desk.main);
  const bool finished = desk.PumpUntil([&] { return driver.Done() && !desk.page->IsMeasuring(); }, 100000);
  driver.DestroyWindow();
  ASSERT_TRUE(finished) << driver.Trace() << "\nbox: " << desk.Box() << ", measuring: " << desk.page->IsMeasuring()
                         << ", graphs: " << (desk.page->GetGraphWindow() != nullptr) << ", list: " << desk.ListId()
                         << ", P02 spectrum records: " << pm::test::StoredRecords(folder, L"Route01", 7);
  // The question came on the second, third and fourth start only.
  EXPECT_EQ(asked, (std::vector<std::string>{overwrite, overwrite, overwrite,
                                             "Meassure ALL or EMPTY measurements only?"}));
  EXPECT_EQ(p01(), 4u);
  EXPECT_GE(pm::test::StoredRecords(folder, L"Route01", 7), 1u);  // the empty spectrum of P02
  EXPECT_EQ(pm::test::StoredRecords(folder, L"Route01", 8), 1u);  // its stored RMS value, kept
  EXPECT_TRUE(shot);
}

// The labels of the value entry open now, with its typed text last; empty without one.
std::vector<std::string> ValueEntry(CWnd& main) {
  std::vector<std::string> texts;
  for (CWnd* w : ListChildWindows(&main, nullptr, nullptr, true)) {
    auto* entry = dynamic_cast<CTextEditDlg*>(w);
    if (entry == nullptr || entry->GetSafeHwnd() == nullptr || !entry->IsWindowVisible()) continue;
    for (CWnd* c : ListChildWindows(entry, nullptr, nullptr, true))
      if (auto* label = dynamic_cast<MyStaticDisplay*>(c)) texts.push_back(Narrow(label->GetStoredText()));
    CString typed;
    entry->Edit().GetWindowText(typed);
    texts.push_back(Narrow(typed));
  }
  return texts;
}

TEST(AnalyserRouteXvfb, AHandEnteredValueIsTypedOverTheGraphItNames) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  RouteDesktop desk;
  WriteRoute();
  GetInstrumentGlobals().routeGraphVisibility = true;
  const std::wstring folder = AppPaths::Get().RouteDir;
  ASSERT_TRUE(desk.Open());
  auto temperature = [&] { return pm::test::StoredRecords(folder, L"Route01", 10); };
  std::vector<std::string> entry;
  bool shot = false;
  const std::vector<Step> steps = {
      {"the project list", [&] { return desk.ListId() == 2 && desk.Current() == "Route01"; }, "Return"},
      {"the route's root", [&] { return desk.ListId() == 3 && desk.Current() == "Pump"; }, "Return"},
      {"P01 of the pump", [&] { return desk.IdleAt("P01"); }, "Down"},
      {"P02", [&] { return desk.IdleAt("P02"); }, "Down"},
      {"P03", [&] { return desk.IdleAt("P03"); }, "Return"},
      {"the value asked over its graph",
       [&] {
         CGraphWnd* graphs = desk.page->GetGraphWindow();
         entry = ValueEntry(desk.main);
         if (graphs == nullptr || entry.empty()) return false;
         desk.Pump(300);
         const fs::path dir = fs::path(PM_SCREENS_DIR) / "analyser";
         fs::create_directories(dir);
         shot = pm::SaveImageFile(desk.display.ReadBackFromServer(), (dir / "route-hand-entered-value-xvfb.png").wstring(),
                                  pm::ImageFormat::Png) == pm::ImageError::None;
         pm::test::RunProgram({"xdotool", "windowfocus", std::to_string(desk.display.NativeWindowId()), "type", "21.5"});
         return true;
       },
       nullptr},
      {"21.5 typed", [&] { const auto now = ValueEntry(desk.main); return !now.empty() && now.back() == "21.5"; },
       "Return"},
      {"the value stored", [&] { return !desk.page->IsMeasuring() && desk.Box().empty() && temperature() == 1; },
       nullptr},
  };
  StepDriver driver(desk.display, steps);
  driver.Start(&desk.main);
  const bool finished = desk.PumpUntil([&] { return driver.Done(); }, 60000);
  driver.DestroyWindow();
  ASSERT_TRUE(finished) << driver.Trace() << "\nbox: " << desk.Box() << ", measuring: " << desk.page->IsMeasuring()
                         << ", graphs: " << (desk.page->GetGraphWindow() != nullptr) << ", list: " << desk.ListId();
  EXPECT_NE(std::find(entry.begin(), entry.end(), "Temp (Graph1)"), entry.end()) << ::testing::PrintToString(entry);
  ASSERT_NE(desk.page->GetGraphWindow(), nullptr);
  EXPECT_EQ(desk.page->GetGraphWindow()->GetSelectedId(), 10u);
  EXPECT_EQ(temperature(), 1u);
  EXPECT_TRUE(shot);
}

void WriteSet01() {
  const std::wstring folder = AppPaths::Get().AnalyserDir;
  fs::remove_all(folder);
  fs::create_directories(fs::path(folder) / "Set01");
  m7100::ProjectAnalyser project;
  project.InitEmpty();
  for (const ProjectItem& item : pm::test::Set01()) project.AppendItem(item);
  ASSERT_EQ(project.SaveAs(folder, L"Set01"), m7100::NoError);
}

TEST(AnalyserRouteXvfb, DeletingTheLastBasicMeasurementLeavesTheNewLastOneCurrent) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X server (run through xvfb-run)";
  RouteDesktop desk;
  WriteSet01();
  ASSERT_TRUE(desk.Open(1));
  auto press = [&](const char* key) {
    pm::test::RunProgram({"xdotool", "windowfocus", std::to_string(desk.display.NativeWindowId()), "key", key});
  };
  auto templates = [&]() -> MySelectDlg* {
    MySelectDlg* list = desk.page->GetSecondList();
    return list != nullptr && list->GetDlgCtrlID() == ScreenModulAnalyser::kTemplateList ? list : nullptr;
  };
  std::vector<std::string> before;  // the rows when the last one is current
  std::vector<std::string> after;
  std::string currentAfter;
  bool shot = false;
  auto rows = [&](MySelectDlg& list) {
    std::vector<std::string> texts;
    for (UINT i = 0; i < list.GetCellCount(); ++i) texts.push_back(Narrow(list.GetCell(i)->GetText()));
    return texts;
  };
  const std::vector<Step> steps = {
      {"the project list", [&] { return desk.ListId() == 2 && desk.Current() == "Set01"; }, "Return"},
      {"the set's graphs",
       [&] { return desk.page->GetGraphWindow() != nullptr && !desk.page->IsMeasuring() && desk.Box().empty(); },
       "F10"},  // the "Meas" key: the tools menu
      {"New Basic in the tools menu",
       [&] {
         MyListBox* menu = desk.page->GetMenuList();
         if (menu == nullptr || menu->GetCellCount() == 0) return false;
         if (Narrow(menu->GetCurText()) == "New Basic") return true;
         press("Down");
         return false;
       },
       "Return"},
      {"the last basic measurement",
       [&] {
         MySelectDlg* list = templates();
         if (list == nullptr || list->GetCellCount() < 2) return false;
         if (list->GetCurIndex() + 1 == list->GetCellCount()) {
           before = rows(*list);
           return true;
         }
         press("Down");
         return false;
       },
       "F4"},  // "Delete"
      {"asked to delete it", [&] { return desk.Box().rfind("Do you really want to delete", 0) == 0; }, "Return"},
      {"the list again",
       [&] {
         MySelectDlg* list = templates();
         if (list == nullptr || !desk.Box().empty() || list->GetCellCount() + 1 != before.size()) return false;
         after = rows(*list);
         currentAfter = Narrow(list->GetCurText());
         desk.Pump(300);
         const fs::path dir = fs::path(PM_SCREENS_DIR) / "analyser";
         fs::create_directories(dir);
         shot = pm::SaveImageFile(desk.display.ReadBackFromServer(), (dir / "basic-measurement-deleted-xvfb.png").wstring(),
                                  pm::ImageFormat::Png) == pm::ImageError::None;
         return true;
       },
       nullptr},
  };
  StepDriver driver(desk.display, steps);
  driver.Start(&desk.main);
  const bool finished = desk.PumpUntil([&] { return driver.Done(); }, 60000);
  driver.DestroyWindow();
  ASSERT_TRUE(finished) << driver.Trace() << "\nbox: " << desk.Box() << ", list: " << desk.ListId();
  ASSERT_GE(before.size(), 2u);
  before.pop_back();
  EXPECT_EQ(after, before);
  EXPECT_EQ(currentAfter, before.back());
  EXPECT_TRUE(shot);
}

}  // namespace
