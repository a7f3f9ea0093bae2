// The real program on a real X server (a virtual one that xvfb-run starts around this test
// program), on a fresh temporary work folder: its window shows the launcher at the desktop
// size, a second start meanwhile ends with its message, xdotool keys leave through shortcut 0,
// and a termination request asks the power-off question whose Yes ends the program. Each
// ends with exit code 0, the settings saved.

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ProgramXvfbScene.h"
#include "settings/SettingsStore.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using pm::test::Program;

class ProgramXvfb : public pm::test::ProgramXvfbScene {};

TEST_F(ProgramXvfb, ShowsTheLauncherRefusesASecondStartAndLeavesThroughShortcutZero) {
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  EXPECT_NE(geometry.find("Geometry: 1225x864"), std::string::npos) << geometry;

  // A second start while the first runs: the desktop's error box, found by its title as a
  // person finds it, answered, and exit code 0.
  const std::vector<std::string> before = WindowsTitled("Error");
  Program second(Start(), Env());
  const std::string box = FindNewWindowTitled("Error", before, 15000);
  EXPECT_FALSE(box.empty()) << "the second start shows no error box";
  // The box is no window of the program's: nothing there answers a sync.
  if (!box.empty()) PressAtOnce(box, "Return");
  EXPECT_EQ(second.Wait(20000), 0);
  EXPECT_EQ(CountLines("Another instance of the application is already running"), 1);

  // A second start that has no desktop to show a box on says it on standard error.
  const std::string errors = (fs::path(work_.path()) / "second.err").string();
  Program headless(Start(), pm::test::EnvironmentWithout(Env(), "DISPLAY"), errors);
  EXPECT_EQ(headless.Wait(20000), 0);
  std::ifstream errorText(errors);
  const std::string said((std::istreambuf_iterator<char>(errorText)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("Another instance of the application is already running"), std::string::npos) << said;
  EXPECT_EQ(CountLines("Another instance of the application is already running"), 2);

  Press(window, "Right");
  Press(window, "F2");
  EXPECT_EQ(program.Wait(30000), 0);

  const std::vector<std::string> lines = LogLines();
  const char* order[] = {"Panel Mirror started...", "CKT9Dlg::Ctor", "CKT9Dlg::OnInitDialog", "Cleanup",
                         "Saving cfg",              "Cleanup done",  "App Endpoint"};
  auto at = lines.begin();
  for (const char* text : order) {
    at = std::find(at, lines.end(), std::string(text));
    EXPECT_NE(at, lines.end()) << text << " missing or out of order";
    if (at == lines.end()) break;
  }
  const fs::path data = fs::path(work_.path()) / "data";
  SettingsStore saved;
  saved.Init(CString((data / "KT9.cfg").wstring().c_str()), CString());
  EXPECT_FALSE(saved.GetString(L"globals", L"screen x", L"").IsEmpty());
  EXPECT_FALSE(saved.GetString(L"globals", L"screen y", L"").IsEmpty());
  EXPECT_TRUE(fs::exists(data / "first"));
  EXPECT_TRUE(fs::exists(data / "demo" / "KT9demo.txt"));
}

TEST_F(ProgramXvfb, ATerminationRequestAsksAndYesEndsTheProgramWithTheSettingsSaved) {
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  ASSERT_EQ(kill(program.Pid(), SIGTERM), 0);
  ASSERT_TRUE(WaitForLine("Power Off Question", 20000));
  ASSERT_TRUE(WaitFor([this] { return OpenBoxes() > 0; }, 10000));
  Press(window, "Return");
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_TRUE(HasLine("Power Off Question: answered yes"));
  EXPECT_TRUE(HasLine("Saving cfg"));
  EXPECT_TRUE(HasLine("App Endpoint"));
}

// The launcher's first icon opens the analyser page with its project list; Escape gives the
// launcher back and the exit shortcut ends the program.
TEST_F(ProgramXvfb, TheFirstIconOpensTheAnalyserPage) {
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  const int opened = CountLines("opening analyzer");
  Press(window, "Return");
  WaitFor([&] { return CountLines("opening analyzer") > opened; }, 10000);
  EXPECT_EQ(CountLines("opening analyzer"), opened + 1);
  EXPECT_FALSE(HasLine("no page for module 1"));
  EXPECT_FALSE(HasLine("module 1: the page could not be made"));
  EXPECT_TRUE(WaitForLine("created", 10000)) << "the project list";
  // Escape leaves the page for the launcher, where the shortcut ends the program.
  Press(window, "Escape");
  Press(window, "F2");
  EXPECT_EQ(program.Wait(30000), 0);
  EXPECT_TRUE(HasLine("App Endpoint"));
}

// A record named on the command line becomes the boards' signal source at start-up: the
// program reads that record's header from the records folder (a damaged one here, which
// the log names).
TEST_F(ProgramXvfb, TheRecordOnTheCommandLineIsTheSignalSource) {
  const fs::path record = fs::path(work_.path()) / "data" / "KT9recorder" / "Given";
  fs::create_directories(record);
  std::ofstream(record / "header", std::ios::binary) << "not a recording header";
  std::vector<std::string> args = Start();
  args.push_back("-record:Given");
  Program program(args, Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  const std::string read = "Recording header " + (record / "header").string() + " cannot be read";
  const std::vector<std::string> lines = LogLines();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                          [&read](const std::string& line) { return line.rfind(read, 0) == 0; }))
      << read;
  Press(window, "Right");
  Press(window, "F2");
  EXPECT_EQ(program.Wait(30000), 0);
}

// The desktop shows the program's own icon for its window (64 x 64, the logo's blue) and the
// title the settings give it.
TEST_F(ProgramXvfb, TheWindowCarriesTheProgramsIconAndTheSetTitle) {
  const fs::path data = fs::path(work_.path()) / "data";
  fs::create_directories(data);
  std::ofstream(data / "KT9.cfg") << "[globals]\r\nvirtual title=Pump Hall 3\r\n";
  Program program(Start(), Env());
  const std::string window = Started(program);
  ASSERT_FALSE(window.empty());
  const std::string name = pm::test::Output({"xprop", "-id", window, "_NET_WM_NAME"});
  EXPECT_NE(name.find("\"Pump Hall 3\""), std::string::npos) << name;
  const std::string icon = pm::test::Output({"xprop", "-id", window, "-f", "_NET_WM_ICON", "32c", "_NET_WM_ICON"});
  std::vector<unsigned long> numbers;
  const std::size_t equals = icon.find('=');
  ASSERT_NE(equals, std::string::npos) << icon;
  std::istringstream in(icon.substr(equals + 1));
  for (std::string word; std::getline(in, word, ',');) numbers.push_back(std::stoul(word));
  ASSERT_GE(numbers.size(), 2u);
  EXPECT_EQ(numbers[0], 64u);
  EXPECT_EQ(numbers[1], 64u);
  EXPECT_EQ(numbers.size(), 2u + 64u * 64u);
  EXPECT_NE(std::find(numbers.begin() + 2, numbers.end(), 0xFF193776ul), numbers.end()) << "the logo's blue";
  Press(window, "Right");
  Press(window, "F2");
  EXPECT_EQ(program.Wait(30000), 0);
}

}  // namespace
