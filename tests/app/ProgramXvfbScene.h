#pragma once
// The real program on a real X server (a virtual one of its own started around the test
// program), on a fresh temporary work folder: the program started with its own runtime folder,
// its log lines read back, its windows found and keys pressed on them with xdotool.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/RunProgram.h"
#include "common/Slowdown.h"
#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"

extern char** environ;

namespace pm::test {

inline std::chrono::steady_clock::time_point DeadlineIn(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms) * kSlowdown;
}

inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms) * kSlowdown); }

// The environment with one variable set (a copy; the test's own stays as it is).
inline std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::string(*e).rfind(name + "=", 0) != 0) env.emplace_back(*e);
  }
  env.push_back(name + "=" + value);
  return env;
}

// The environment without one variable (a copy).
inline std::vector<std::string> EnvironmentWithout(std::vector<std::string> env, const std::string& name) {
  env.erase(std::remove_if(env.begin(), env.end(),
                           [&name](const std::string& e) { return e.rfind(name + "=", 0) == 0; }),
            env.end());
  return env;
}

// A started program, killed when the test leaves it running.
class Program {
 public:
  // Standard output is dropped; standard error goes to errorFile where one is given.
  Program(const std::vector<std::string>& args, const std::vector<std::string>& env,
          const std::string& errorFile = {}) {
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (!errorFile.empty()) {
      posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  pid_t Pid() const { return pid_; }
  // The exit code once it ended within the time; -1 for a timeout, -2 for a signal.
  int Wait(int ms) {
    const auto end = DeadlineIn(ms);
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
      }
      Pause(50);
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
};

// What a program prints on its standard output (no shell).
inline std::string Output(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  pid_t pid = -1;
  const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  std::string out;
  char buffer[256];
  for (ssize_t n; started && (n = read(fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  if (started) waitpid(pid, nullptr, 0);
  return out;
}

class ProgramXvfbScene : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X server (run through xvfb-run)";
  }

  // Notes how many log lines the earlier starts left: each start logs into a file of its own,
  // named by its start time, so this start's lines come after them.
  std::vector<std::string> Start() const {
    earlierLines_ = LogLines().size();
    return {PM_PROGRAM_PATH, "-workdir:" + work_.path()};
  }
  // The instance lock lives in a runtime folder of the test's own, so a program the user runs
  // meanwhile is no second instance.
  std::vector<std::string> Env() const {
    const std::filesystem::path run = std::filesystem::path(work_.path()) / "run";
    std::filesystem::create_directories(run);
    std::vector<std::string> env = EnvironmentWith("XDG_RUNTIME_DIR", run.string());
    // Every frame the program shows is checked against a full repaint of its windows; the
    // flows fail on a logged difference (see TearDown).
    env.push_back("PM_CHECK_REPAINT=1");
    return env;
  }

  // Besides, no text the program showed held a character that no installed font draws (a box
  // with a code in it).
  void TearDown() override {
    for (const std::string& line : LogLines()) {
      EXPECT_NE(line.rfind("repaint check", 0), 0u) << line;
      EXPECT_NE(line.rfind("No installed font draws", 0), 0u) << line;
    }
  }

  // Every line of the program's logs (each start writes its own file), without time stamps.
  std::vector<std::string> LogLines() const {
    return LogFolderLines((std::filesystem::path(work_.path()) / "data" / "KT9log").string());
  }

  int CountLines(const std::string& text) const {
    const std::vector<std::string> lines = LogLines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  bool HasLine(const std::string& text) const {
    const std::vector<std::string> lines = LogLines();
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }

  // How often the line was logged since the last Start() (an earlier start's lines would let a
  // wait for the program being started pass at once).
  int CountNewLines(const std::string& text) const {
    const std::vector<std::string> lines = LogLines();
    const auto from = lines.begin() + static_cast<std::ptrdiff_t>(std::min(earlierLines_, lines.size()));
    return static_cast<int>(std::count(from, lines.end(), text));
  }
  // Waits for a line of the program started last.
  bool WaitForLine(const std::string& text, int ms) const {
    return WaitFor([&] { return CountNewLines(text) > 0; }, ms);
  }
  // Waits until the program started last has logged the line that many times.
  bool WaitForLines(const std::string& text, int count, int ms) const {
    return WaitFor([&] { return CountNewLines(text) >= count; }, ms);
  }
  // Polls the condition until it holds or the time (stretched for a sanitizer) runs out.
  // The deadline stretches, the poll does not: a slow build must not see the line later.
  template <typename Condition>
  static bool WaitFor(Condition holds, int ms) {
    const auto end = DeadlineIn(ms);
    while (std::chrono::steady_clock::now() < end) {
      if (holds()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return holds();
  }

  // The program's shown X windows (its desktop window's class is the program's name; the title
  // is UTF-8, which the window search by name does not read).
  static std::vector<std::string> ProgramWindows() {
    std::vector<std::string> ids;
    const std::string out = Output({"xdotool", "search", "--onlyvisible", "--class", "panelmirror"});
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      if (end > start) ids.push_back(out.substr(start, end - start));
    }
    return ids;
  }

  // The shown top-level windows titled exactly so, whatever program made them: the desktop's
  // own message box of a program is a window of no class of the program's (SDL shows it from a
  // child process), so a person, and this search, know it by its title. The titles are read one
  // by one: the search by name does not read titles stored as UTF-8.
  static std::vector<std::string> WindowsTitled(const std::string& title) {
    std::vector<std::string> ids;
    const std::string out = Output({"xdotool", "search", "--maxdepth", "1", "--onlyvisible", "--class", ""});
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      if (end == start) continue;
      const std::string id = out.substr(start, end - start);
      if (Output({"xdotool", "getwindowname", id}) == title + "\n") ids.push_back(id);
    }
    return ids;
  }

  // A window titled so that was not shown before (those given), once it appears in time; empty
  // when none does.
  static std::string FindNewWindowTitled(const std::string& title, const std::vector<std::string>& known, int ms) {
    const auto end = DeadlineIn(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& id : WindowsTitled(title)) {
        if (std::find(known.begin(), known.end(), id) == known.end()) return id;
      }
      Pause(100);
    }
    return {};
  }

  // A program window other than those given that stays (the desktop layer may show a first
  // window of the program only for a moment), with its geometry; empty when none appears in
  // time.
  static std::string FindNewWindow(const std::vector<std::string>& known, int ms, std::string* geometry = nullptr) {
    const auto end = DeadlineIn(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& id : ProgramWindows()) {
        if (std::find(known.begin(), known.end(), id) != known.end()) continue;
        const std::string shape = Output({"xdotool", "getwindowgeometry", id});
        if (shape.find("Geometry:") == std::string::npos) continue;
        if (geometry != nullptr) *geometry = shape;
        return id;
      }
      Pause(100);
    }
    return {};
  }

  static void Press(const std::string& window, const std::string& key) {
    PressAtOnce(window, key);
    Pause(300);
  }
  // Sends the key and goes on at once, for a step the test must catch while it lasts.
  static void PressAtOnce(const std::string& window, const std::string& key) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    pm::test::RunProgram({"xdotool", "key", "--window", window, key}, 10000, true);
  }
  // Presses the keys one after another.
  static void Keys(const std::string& window, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Press(window, key);
  }
  // Presses keys that each open or close a menu, a box or a dialog: a key sent while the
  // program is still busy with the window is dropped or reaches the page under it, so each key
  // waits for its window before the next is sent.
  static void KeysEachAfterAWindow(const std::string& window, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      Press(window, key);
      Pause(1200);
    }
  }
  static void Type(const std::string& window, const std::string& text) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    pm::test::RunProgram({"xdotool", "type", "--window", window, text}, 10000, true);
    Pause(300);
  }
  static bool WaitForPath(const std::filesystem::path& path, int ms) {
    return WaitFor([&] { return std::filesystem::exists(path); }, ms);
  }

  // The program's window as the X server shows it now.
  static pm::Surface Picture(const std::string& window) {
    return pm::SdlDisplay::ReadWindowFromServer(std::stoull(window));
  }
  // Whether two pictures differ within the part given in fractions of the window's width and
  // height (left, top, right, bottom): a step the program logs nothing for is waited for by
  // the part of the window it changes.
  static bool Differs(const pm::Surface& a, const pm::Surface& b, double left, double top, double right,
                      double bottom) {
    if (a.Width() != b.Width() || a.Height() != b.Height()) return true;
    for (int y = static_cast<int>(top * a.Height()); y < static_cast<int>(bottom * a.Height()); ++y) {
      for (int x = static_cast<int>(left * a.Width()); x < static_cast<int>(right * a.Width()); ++x) {
        if (a.PixelAt(x, y) != b.PixelAt(x, y)) return true;
      }
    }
    return false;
  }

  // The program's window as the X server shows it, into the build folder's screens/<folder>/;
  // the path of the picture.
  static std::filesystem::path Screenshot(const std::string& window, const std::string& folder,
                                          const std::string& name) {
    Pause(700);
    const pm::Surface picture = pm::SdlDisplay::ReadWindowFromServer(std::stoull(window));
    EXPECT_FALSE(picture.IsEmpty()) << name;
    const std::filesystem::path dir = std::filesystem::path(PM_SCREENS_DIR) / folder;
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / (name + ".png");
    EXPECT_EQ(pm::SaveImageFile(picture, file.wstring()), pm::ImageError::None) << name;
    return file;
  }

  // The settings file before the first start, as the program writes it (UTF-16 with its byte
  // order mark): the sections given, then the demonstration signal on both boards.
  void WriteSettingsWithDemoSource(const std::u16string& sections = {}) const {
    const std::filesystem::path data = std::filesystem::path(work_.path()) / "data";
    std::filesystem::create_directories(data / "demo");
    std::filesystem::copy_file(std::filesystem::path(PM_SOURCE_DIR) / "data" / "work" / "demo" / "KT9demo.txt",
                               data / "demo" / "KT9demo.txt", std::filesystem::copy_options::overwrite_existing);
    std::u16string text = u"\uFEFF" + sections;
    for (int board = 0; board < 2; ++board) {
      text += u"[SIGNAL SOURCE " + std::u16string(1, static_cast<char16_t>(u'0' + board)) +
              u"]\r\ntype=2\r\nname=KT9demo.txt\r\n";
    }
    std::ofstream out(data / "KT9.cfg", std::ios::binary);
    for (char16_t c : text) {
      out.put(static_cast<char>(c & 0xFF));
      out.put(static_cast<char>(c >> 8));
    }
  }

  // The settings file as the program left it, read as ASCII (its UTF-16 high bytes dropped).
  std::string SettingsText() const {
    std::ifstream in(std::filesystem::path(work_.path()) / "data" / "KT9.cfg", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
      if (bytes[i + 1] == 0) text += bytes[i];
    }
    return text;
  }

  // The start-up is done and the boxes it may show (the introduction of a first start, a
  // full disc) are answered and the launcher is shown.
  std::string Started(Program& program) {
    EXPECT_GT(program.Pid(), 0);
    EXPECT_TRUE(WaitForLine("CKT9Dlg::OnInitDialog", 20000));
    WaitForCalibrationVerdict();
    const std::string window = FindNewWindow({}, 20000, &geometry);
    EXPECT_FALSE(window.empty()) << "no window";
    AnswerLastStartUpBoxes(window);
    return window;
  }

  // The calibration check's verdict is the last step before the start-up's box or the
  // launcher: on a loaded machine it comes seconds later, and keys pressed before it are lost.
  void WaitForCalibrationVerdict() const {
    const auto end = DeadlineIn(30000);
    auto checked = [this] {
      const std::vector<std::string> lines = LogLines();
      for (std::size_t i = std::min(earlierLines_, lines.size()); i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.rfind("Calibchecker: ", 0) == 0 && line.rfind("Calibchecker: path", 0) != 0) return true;
      }
      return false;
    };
    while (!checked() && std::chrono::steady_clock::now() < end) Pause(100);
    Pause(1000);
  }

  // Answers the boxes the end of the start-up may show (the introduction of a first start, a
  // full disc) and leaves the launcher shown.
  void AnswerLastStartUpBoxes(const std::string& window) const {
    for (int i = 0; i < 2; ++i) Press(window, "Return");
    // Where no box came up, a Return reached the launcher and opened the analyser page:
    // Escape gives the launcher back, so every flow goes on from there.
    Pause(1000);
    if (CountNewLines("opening analyzer") > 0) {
      Press(window, "Escape");
      Pause(500);
    }
  }

  pm::test::TempDir work_;
  std::string geometry;
  mutable std::size_t earlierLines_ = 0;
};

}  // namespace pm::test
