/*
 * Condenses the kernel's power-supply folders into one Windows-style power status.
 * GetSystemPowerStatus walks the root folder, AddSupply adds what it reads from an entry's
 * attribute files to a Totals, and PercentOf turns the sums into one charge. Nothing is cached, so
 * each call reads the files again. The root path is shared state behind a mutex and is copied out
 * before the walk, so changing it affects later calls only.
 */
#include "platform/system/PowerStatus.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "platform/base/TextCodec.h"

namespace {

constexpr const wchar_t* kDefaultRoot = L"/sys/class/power_supply";

std::mutex& RootLock() {
  static std::mutex lock;
  return lock;
}

std::wstring& RootPath() {
  static std::wstring root = kDefaultRoot;
  return root;
}

// The first line of a small attribute file, without trailing blanks; nothing when the file
// cannot be read.
std::optional<std::string> ReadAttribute(const std::string& folder, const char* name) {
  const std::string path = folder + "/" + name;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char buffer[128];
  ssize_t got = 0;
  // A signal can interrupt the read before any byte arrives; that is no failure, so the read is
  // tried again.
  do {
    got = ::read(fd, buffer, sizeof buffer);
  } while (got < 0 && errno == EINTR);
  ::close(fd);
  if (got < 0) return std::nullopt;
  std::string text(buffer, static_cast<std::size_t>(got));
  const std::size_t end = text.find_first_of("\r\n");
  if (end != std::string::npos) text.resize(end);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// A non-negative whole number, the whole text; nothing for anything else.
std::optional<long long> ReadNumber(const std::string& folder, const char* name) {
  const std::optional<std::string> text = ReadAttribute(folder, name);
  // Any 18 digits fit a long long, whose maximum has 19, so strtoll below cannot overflow.
  if (!text || text->empty() || text->size() > 18) return std::nullopt;
  if (!std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  return std::strtoll(text->c_str(), nullptr, 10);
}

struct Totals {
  bool anyLine = false;
  bool lineOnline = false;
  bool anyBattery = false;
  bool charging = false;
  long long energyNow = 0;
  long long energyFull = 0;
  long long capacitySum = 0;
  int capacityCount = 0;
};

void AddSupply(const std::string& folder, Totals& totals) {
  const std::optional<std::string> type = ReadAttribute(folder, "type");
  if (!type) return;
  if (*type == "Mains" || *type == "USB") {
    totals.anyLine = true;
    if (ReadNumber(folder, "online") == 1) totals.lineOnline = true;
    return;
  }
  if (*type != "Battery") return;
  totals.anyBattery = true;
  // An unreadable status compares unequal to the text and so counts as not charging.
  if (ReadAttribute(folder, "status") == std::optional<std::string>("Charging")) totals.charging = true;
  const std::optional<long long> now = ReadNumber(folder, "energy_now");
  const std::optional<long long> full = ReadNumber(folder, "energy_full");
  // Added only as a pair, so that both sums cover the same batteries.
  if (now && full && *full > 0) {
    totals.energyNow += *now;
    totals.energyFull += *full;
  }
  if (const std::optional<long long> capacity = ReadNumber(folder, "capacity")) {
    totals.capacitySum += *capacity;
    ++totals.capacityCount;
  }
}

// Summed energies weigh a large battery more than a small one: 30 of 40 and 10 of 60 make 40 of
// 100, so 40, where the mean of 75 and 17 would be 46. Without energies, capacities of 80 and 41
// average 60.5, which rounds to 61.
BYTE PercentOf(const Totals& totals) {
  double percent = -1.0;
  if (totals.energyFull > 0) {
    percent = 100.0 * static_cast<double>(totals.energyNow) / static_cast<double>(totals.energyFull);
  } else if (totals.capacityCount > 0) {
    percent = static_cast<double>(totals.capacitySum) / totals.capacityCount;
  }
  if (percent < 0.0) return BATTERY_PERCENTAGE_UNKNOWN;
  // Capped at 254 because 255 is the value for unknown.
  return static_cast<BYTE>(std::min(std::lround(percent), 254L));
}

}  // namespace

BOOL GetSystemPowerStatus(LPSYSTEM_POWER_STATUS status) {
  if (status == nullptr) return FALSE;
  const std::string root = pm::WideToUtf8(pm::GetPowerSupplyRoot());
  Totals totals;
  std::error_code error;
  // A root that cannot be opened leaves the iterator at its end: the totals stay empty and the
  // status reports unknown mains and no battery.
  for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    AddSupply(it->path().string(), totals);
  }
  *status = SYSTEM_POWER_STATUS();
  status->ACLineStatus = totals.lineOnline ? AC_LINE_ONLINE : totals.anyLine ? AC_LINE_OFFLINE : AC_LINE_UNKNOWN;
  if (totals.anyBattery) {
    status->BatteryFlag = totals.charging ? BATTERY_FLAG_CHARGING : 0;
    status->BatteryLifePercent = PercentOf(totals);
  }
  return TRUE;
}

namespace pm {

void SetPowerSupplyRoot(const std::wstring& root) {
  std::lock_guard<std::mutex> guard(RootLock());
  RootPath() = root.empty() ? std::wstring(kDefaultRoot) : root;
}

std::wstring GetPowerSupplyRoot() {
  std::lock_guard<std::mutex> guard(RootLock());
  return RootPath();
}

}  // namespace pm
