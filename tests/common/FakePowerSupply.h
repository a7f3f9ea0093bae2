#pragma once
// A fake power-supply class folder for the battery tests: one sub-folder per supply with
// its attribute files. The platform reads it while it is installed.

#include <filesystem>
#include <map>
#include <string>

#include "common/TempDir.h"
#include "platform/system/PowerStatus.h"

namespace pm::test {

class FakePowerSupply {
 public:
  using Attributes = std::map<std::string, std::string>;

  FakePowerSupply() { pm::SetPowerSupplyRoot(dir_.wpath()); }
  ~FakePowerSupply() { pm::SetPowerSupplyRoot(L""); }
  FakePowerSupply(const FakePowerSupply&) = delete;
  FakePowerSupply& operator=(const FakePowerSupply&) = delete;

  // Writes the attributes of the supply (each file's text followed by a new line).
  void Set(const std::string& supply, const Attributes& attributes) {
    const std::filesystem::path folder = std::filesystem::path(dir_.path()) / supply;
    std::filesystem::create_directories(folder);
    for (const auto& [name, value] : attributes) WriteFileBytes((folder / name).string(), value + "\n");
  }
  void Remove(const std::string& supply) { std::filesystem::remove_all(std::filesystem::path(dir_.path()) / supply); }
  // A battery of that capacity, discharging or charging, beside a mains supply.
  void Battery(int percent, bool charger) {
    Set("AC", {{"type", "Mains"}, {"online", charger ? "1" : "0"}});
    Set("BAT0", {{"type", "Battery"}, {"capacity", std::to_string(percent)},
                 {"status", charger ? "Charging" : "Discharging"}});
  }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
};

}  // namespace pm::test
