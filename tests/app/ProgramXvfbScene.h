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
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/RunProgram.h"
#include "common/Slowdown.h"
#include "common/TempDir.h"
#include "common/UntoldFailures.h"
#include "core/MainLogCapture.h"
#include "platform/base/TextCodec.h"
#include "platform/ui/ImageFile.h"
#include "platform/ui/SdlDisplay.h"

extern char** environ;

namespace pm::test {

inline std::chrono::steady_clock::time_point DeadlineIn(int ms) {
  return std::chrono::steady_clock::now() + std::chrono::milliseconds(ms) * kSlowdown;
}

// Polls the condition until it holds or the time (stretched for a sanitizer) runs out. The
// deadline stretches, the poll does not: a slow build must not see the state later.
template <typename Condition>
bool WaitUntil(Condition holds, int ms, int pollMs = 100) {
  const auto end = DeadlineIn(ms);
  while (std::chrono::steady_clock::now() < end) {
    if (holds()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
  }
  return holds();
}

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
    int status = 0;
    if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, ms, 50)) return -1;
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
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
    // Each line logged while a key was handled that showed no box comes back as "untold:";
    // a failure among them fails the flow (see TearDown).
    env.push_back("PM_CHECK_UNTOLD=1");
    return env;
  }

  // Besides, no text the program showed held a character that no installed font draws (a box
  // with a code in it), and no key was pressed while it still showed the keys of a window that
  // had closed.
  void TearDown() override {
    if (std::getenv("PM_DUMP_FLOW_LOG") != nullptr) {
      std::ofstream dump(std::string(std::getenv("PM_DUMP_FLOW_LOG")) + "/" +
                             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".log",
                         std::ios::app);
      for (const std::string& line : LogLines()) dump << line << "\n";
    }
    for (const std::string& line : LogLines()) {
      EXPECT_NE(line.rfind("repaint check", 0), 0u) << line;
      EXPECT_NE(line.rfind("No installed font draws", 0), 0u) << line;
      EXPECT_EQ(line.find("pressed after its owner closed"), std::string::npos) << line;
      if (line.rfind("untold: ", 0) == 0) {
        const std::wstring logged = pm::Utf8ToWide(line.substr(8));
        EXPECT_TRUE(UntoldFailures({logged}).empty()) << "logged while a key was handled, and no box told: " << line;
      }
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
  // How many lines beginning so the program started last has logged.
  int CountNewLinesStarting(const std::string& start) const {
    const std::vector<std::string> lines = LogLines();
    int count = 0;
    for (std::size_t i = std::min(earlierLines_, lines.size()); i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) ++count;
    }
    return count;
  }
  // Waits for a line of the program started last.
  bool WaitForLine(const std::string& text, int ms) const {
    return WaitFor([&] { return CountNewLines(text) > 0; }, ms);
  }
  // Waits until the program started last has logged the line that many times.
  bool WaitForLines(const std::string& text, int count, int ms) const {
    return WaitFor([&] { return CountNewLines(text) >= count; }, ms);
  }
  template <typename Condition>
  static bool WaitFor(Condition holds, int ms) {
    return WaitUntil(holds, ms);
  }
  // Message boxes the program started last shows now (its log tells each opening and closing).
  int OpenBoxes() const {
    const std::vector<std::string> lines = LogLines();
    int open = 0;
    for (std::size_t i = std::min(earlierLines_, lines.size()); i < lines.size(); ++i) {
      if (lines[i].rfind("Box", 0) != 0) continue;
      if (EndsWith(lines[i], " opened")) ++open;
      if (EndsWith(lines[i], " closed")) --open;
    }
    return open;
  }
  static bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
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
    std::string found;
    WaitUntil(
        [&] {
          for (const std::string& id : WindowsTitled(title)) {
            if (std::find(known.begin(), known.end(), id) == known.end()) found = id;
          }
          return !found.empty();
        },
        ms);
    return found;
  }

  // A program window other than those given that stays (the desktop layer may show a first
  // window of the program only for a moment), with its geometry; empty when none appears in
  // time.
  static std::string FindNewWindow(const std::vector<std::string>& known, int ms, std::string* geometry = nullptr) {
    std::string found;
    WaitUntil(
        [&] {
          for (const std::string& id : ProgramWindows()) {
            if (std::find(known.begin(), known.end(), id) != known.end()) continue;
            const std::string shape = Output({"xdotool", "getwindowgeometry", id});
            if (shape.find("Geometry:") == std::string::npos) continue;
            if (geometry != nullptr) *geometry = shape;
            found = id;
            return true;
          }
          return false;
        },
        ms);
    return found;
  }

  // Waits until the program has handled everything sent to its window so far and shows what
  // that changed: it answers a sync request when it is idle after it. Keys typed ahead go to
  // the window that has the focus when the program reaches them, so a key that opens a menu
  // needs no wait before the next one; this is for what the test reads next (the screen, a
  // file, a window of its own).
  static bool Settled(const std::string& window) { return SyncAnswer(window) != kNoAnswer; }
  // The program's answer to a new sync request on the window: the request's serial, kGone when
  // the window went away meanwhile (a key that ends the program leaves nothing to wait for),
  // kNoAnswer when none came in time.
  static constexpr std::int64_t kNoAnswer = -1;
  static constexpr std::int64_t kGone = -2;
  static std::int64_t SyncAnswer(const std::string& window) {
    static std::uint32_t serial = 0;
    const std::uint32_t first = serial + 1;
    const std::uint64_t id = std::stoull(window);
    std::int64_t answer = kNoAnswer;
    // The request is asked again now and then: the answer to any of them will do (the program
    // answers them in order), so one that went astray costs a moment, not the deadline.
    const auto end = DeadlineIn(60000);
    while (std::chrono::steady_clock::now() < end) {
      if (!pm::SdlDisplay::RequestSync(id, ++serial)) {
        return pm::SdlDisplay::SyncAnswer(id) == kGone ? kGone : kNoAnswer;
      }
      if (WaitUntil(
              [&] {
                answer = pm::SdlDisplay::SyncAnswer(id);
                return answer >= first || answer == kGone;
              },
              5000, 20))
        return answer;
    }
    return kNoAnswer;
  }
  static void Settle(const std::string& window) {
    EXPECT_TRUE(Settled(window)) << "the program did not answer on its window";
  }

  // Presses the key and waits until the program has handled it.
  static void Press(const std::string& window, const std::string& key) {
    PressAtOnce(window, key);
    Settle(window);
  }
  // Sends the key and goes on at once, for a step the test must catch while it lasts.
  static void PressAtOnce(const std::string& window, const std::string& key) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    pm::test::RunProgram({"xdotool", "key", "--window", window, key}, 10000, true);
  }
  // On a machine without a sound device an audio page says so in a notice over its keys as soon as it
  // measures; Continue (Return) takes the notice away, so a flow goes on with the page's own keys either way.
  void ContinuePastNoSoundNotice(const std::string& window) const {
    if (!WaitFor([this] { return CountNewLinesStarting("Notice shown: No sound device") > 0; }, 8000)) return;
    Press(window, "Return");
  }
  // Types the keys 25 ms apart, as a quick hand does, without waiting between them; then waits
  // until the program has handled them all.
  static void TypeQuickly(const std::string& window, const std::vector<std::string>& keys) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    std::vector<std::string> args{"xdotool", "key", "--window", window, "--delay", "25"};
    args.insert(args.end(), keys.begin(), keys.end());
    pm::test::RunProgram(args, 10000, true);
    Settle(window);
  }
  // Presses the keys one after another.
  static void Keys(const std::string& window, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) Press(window, key);
  }
  // A tap (the first button clicked) at the point of the window, waited for.
  static void Click(const std::string& window, int x, int y) {
    pm::test::RunProgram({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)}, 10000,
                         true);
    pm::test::RunProgram({"xdotool", "click", "1"}, 10000, true);
    Settle(window);
  }
  static void Click(const std::string& window, const std::pair<int, int>& at) { Click(window, at.first, at.second); }
  static void Type(const std::string& window, const std::string& text) {
    pm::test::RunProgram({"xdotool", "windowfocus", "--sync", window}, 10000, true);
    pm::test::RunProgram({"xdotool", "type", "--window", window, text}, 10000, true);
    Settle(window);
  }
  // Types each entry and takes it with Return.
  static void Enter(const std::string& window, const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      Type(window, entry);
      Press(window, "Return");
    }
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
    Settle(window);
    pm::Surface picture = pm::SdlDisplay::ReadWindowFromServer(std::stoull(window));
    // A window the server cannot read back yet (at the start, before it is viewable) is read
    // again once it is (real time as a guard only).
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20) * pm::test::kSlowdown;
    while (picture.IsEmpty() && std::chrono::steady_clock::now() < guard) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      picture = pm::SdlDisplay::ReadWindowFromServer(std::stoull(window));
    }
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

  // The program's desktop window once it answers a sync: the desktop layer may show a first
  // window only for a moment, and the start-up answers once it waits for the user (a box, the
  // launcher). Empty (a failure) when none does.
  static std::string FindAnsweringWindow(std::string* geometry = nullptr) {
    std::vector<std::string> gone;
    const auto end = DeadlineIn(60000);
    while (std::chrono::steady_clock::now() < end) {
      const std::string window = FindNewWindow(gone, 20000, geometry);
      if (window.empty()) break;
      const std::int64_t answer = SyncAnswer(window);
      if (answer >= 0) return window;
      gone.push_back(window);
    }
    ADD_FAILURE() << "no window of the program answers";
    return {};
  }

  // Answers each message box the program waits in with Return until the condition holds (the
  // start-up's boxes before the step the flow waits for).
  template <typename Condition>
  void AnswerBoxesUntil(const std::string& window, Condition holds) {
    const auto end = DeadlineIn(60000);
    while (std::chrono::steady_clock::now() < end) {
      Settle(window);
      if (holds()) return;
      if (OpenBoxes() > 0) PressAtOnce(window, "Return");
    }
  }

  // The start-up is done and the boxes it may show (the introduction of a first start, a
  // full disc) are answered and the launcher is shown.
  std::string Started(Program& program) {
    EXPECT_GT(program.Pid(), 0);
    EXPECT_TRUE(WaitForLine("CKT9Dlg::OnInitDialog", 20000));
    const std::string window = FindAnsweringWindow(&geometry);
    if (window.empty()) return window;
    // The calibration check's verdict is the last step of the start-up; before it the start-up
    // may ask (the introduction of a first start, a full disc), and after it the check may
    // tell. Each box is answered once the program waits in it.
    AnswerBoxesUntil(window, [this] { return CalibrationChecked(); });
    EXPECT_TRUE(CalibrationChecked()) << "the start-up did not end";
    return window;
  }

  // The calibration check has logged its verdict (since the program's start).
  bool CalibrationChecked() const {
    const std::vector<std::string> lines = LogLines();
    for (std::size_t i = std::min(earlierLines_, lines.size()); i < lines.size(); ++i) {
      const std::string& line = lines[i];
      if (line.rfind("Calibchecker: ", 0) == 0 && line.rfind("Calibchecker: path", 0) != 0) return true;
    }
    return false;
  }

  pm::test::TempDir work_;
  std::string geometry;
  mutable std::size_t earlierLines_ = 0;
};

}  // namespace pm::test
