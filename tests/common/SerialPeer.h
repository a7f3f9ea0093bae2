#pragma once
// Serial devices for the tests of the port users (suites that link the on-line layer): pseudo-terminals named as COM ports in
// the registry of a temporary work folder, each played by a thread that reads commands up
// to ";" and answers them by a script, and the settings file the users read.

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/TempDir.h"
#include "core/MainLogCapture.h"
#include "core/system/SystemHelpers.h"
#include "online/SerialComRegistry.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"
#include "platform/serial/ComPorts.h"
#include "platform/serial/PseudoTerminal.h"
#include "settings/InstrumentGlobals.h"
#include "settings/SettingsStore.h"

namespace pm::test {

// One device: answers each command with what the script gives (nothing for an empty text).
class SerialPeer {
 public:
  using Script = std::function<std::string(const std::string& command)>;

  SerialPeer() : thread_([this] { Run(); }) {}
  ~SerialPeer() {
    stop_ = true;
    thread_.join();
  }

  const std::string& SlavePath() const { return pty_.SlavePath(); }
  void SetScript(Script script) {
    std::lock_guard<std::mutex> g(lock_);
    script_ = std::move(script);
  }
  // Every command the device got, in order.
  std::vector<std::string> Commands() const {
    std::lock_guard<std::mutex> g(lock_);
    return commands_;
  }
  // Waits (real-time guard) until the device has got that many commands.
  bool WaitForCommands(std::size_t count, int guardMs = 10000) const {
    for (int waited = 0; waited < guardMs; waited += 2) {
      if (Commands().size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void Send(const std::string& bytes) { pty_.Send(bytes); }

 private:
  void Run() {
    std::string pending;
    while (!stop_) {
      std::string part;
      const bool complete = pty_.ReceiveUntil(';', part, 20);
      pending += part;
      if (!complete) continue;
      Script script;
      {
        std::lock_guard<std::mutex> g(lock_);
        script = script_;
      }
      const std::string answer = script ? script(pending) : std::string("ACK;");
      // Recorded after the script and before the answer: a test that has its answer, or
      // has seen the command, sees everything the script did (the scripts touch the
      // test's own variables).
      {
        std::lock_guard<std::mutex> g(lock_);
        commands_.push_back(pending);
      }
      pending.clear();
      if (!answer.empty()) pty_.Send(answer);
    }
  }

  PseudoTerminal pty_;
  mutable std::mutex lock_;
  Script script_;
  std::vector<std::string> commands_;
  std::atomic<bool> stop_{false};
  std::thread thread_;  // last: starts when the rest is ready
};

// A work folder whose registry names COM ports after the peers, a fresh port registry, a
// captured main log and a settings file of the given text.
// The kernel's device tree is a fake one of the folder (empty until a test fills it), so that
// no device restart reaches a real device, and a reboot is only counted.
class SerialFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    pm::SetSysfsRoot(dir_.File("sys"));
    previousShutdown_ = pm::SetShutdownAction([this](bool reboot) {
      if (reboot) ++reboots_;
      return true;
    });
    SerialComRegistry::Create();
  }
  void TearDown() override {
    SerialComRegistry::Destroy();
    // The devices' threads run the derived tests' scripts: they end before those tests' members.
    peers_.clear();
    pm::SetShutdownAction(previousShutdown_);
    pm::SetSysfsRoot("/sys");
    pm::SetRegistryFile(L"");
    GetSettingsStore().Open(CString());
    GetInstrumentGlobals() = globals_;
  }

  // Makes the peer COM <number> of the registry.
  SerialPeer& AddPeer(int number) {
    peers_[number] = std::make_unique<SerialPeer>();
    std::string text = "[HKEY_LOCAL_MACHINE\\HARDWARE\\DEVICEMAP\\SERIALCOMM]\n";
    for (const auto& [n, peer] : peers_) text += "COM" + std::to_string(n) + "=sz:" + peer->SlavePath() + "\n";
    WriteFileBytes(dir_.File("registry.ini"), text);
    pm::SetRegistryFile(dir_.WFile(L"registry.ini"));
    return *peers_[number];
  }
  // The settings file of the text (UTF-16, as the program writes it), opened.
  void UseSettings(const std::wstring& text) {
    WriteFileBytes(dir_.File("KT9.cfg"), "\xFF\xFE" + pm::WideToUtf16LEBytes(text));
    ASSERT_TRUE(GetSettingsStore().Open(CString(dir_.WFile(L"KT9.cfg").c_str())));
  }
  // Whether the main log, its lines joined by "\n", contains the text.
  bool Logged(const std::string& text) const {
    std::string all;
    for (const std::string& line : log_.Lines()) all += line + "\n";
    return all.find(text) != std::string::npos;
  }
  int CountLogged(const std::string& text) const {
    int count = 0;
    for (const std::string& line : log_.Lines()) count += line.find(text) != std::string::npos;
    return count;
  }

  TempDir dir_;
  MainLogCapture log_;
  std::atomic<int> reboots_{0};
  pm::ShutdownAction previousShutdown_;
  std::map<int, std::unique_ptr<SerialPeer>> peers_;

 private:
  const InstrumentGlobals globals_ = GetInstrumentGlobals();
};

}  // namespace pm::test
