#include "online/OnlineQueueCfg.h"

#include <arpa/inet.h>

#include <algorithm>
#include <sstream>

#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "platform/base/IniFile.h"

namespace {

constexpr wchar_t kQueue[] = L"Queue";

// The key as a whole number; false for a missing key or a text that is no number.
bool ReadNumber(const pm::IniFile& ini, const wchar_t* key, long long& value) {
  const std::wstring text = ini.Read(kQueue, key, L"");
  if (text.empty()) return false;
  std::wistringstream stream(text);
  long long parsed = 0;
  if (!(stream >> parsed)) return false;
  value = parsed;
  return true;
}

void ReadBounded(const pm::IniFile& ini, const wchar_t* key, long long low, long long high, int fallback,
                 int& field) {
  long long value = 0;
  if (!ReadNumber(ini, key, value)) return;
  if (value < low || value > high) {
    MainLog.WriteLog(0, L"OnlineQueueCfg: \"%s\" = %lld outside %lld..%lld, %d used", key, value, low, high,
                     fallback);
    field = fallback;
    return;
  }
  field = static_cast<int>(value);
}

}  // namespace

void OnlineQueueCfg::setDefaults() { *this = OnlineQueueCfg(); }

void OnlineQueueCfg::load(const std::wstring& path) {
  setDefaults();
  pm::IniFile ini;
  if (!ini.Load(path)) return;
  long long mode = 0;
  if (ReadNumber(ini, L"use queue", mode)) useQueue = mode > 1 ? 2 : static_cast<int>(std::max(mode, 0LL));
  ReadBounded(ini, L"optimal packet", 1024, 1000000000, kDefaultPacketLimit, packetLimit);
  ReadBounded(ini, L"memory packets", 0, 100, kDefaultMemoryPackets, memoryPackets);
  ReadBounded(ini, L"file packets", 1, 100000, kDefaultFilePackets, filePackets);
  const std::wstring address = ini.Read(kQueue, L"listen address", L"");
  if (address.empty()) return;
  const std::string narrow = TextToUtf8(CString(address.c_str())).str();
  in_addr parsed{};
  if (inet_pton(AF_INET, narrow.c_str(), &parsed) != 1) {
    MainLog.WriteLog(0, L"OnlineQueueCfg: \"listen address\" = %s is no IPv4 address, %hs used", address,
                     kDefaultListenAddress);
    return;
  }
  listenAddress = narrow;
}

OnlineQueueCfg& GetOnlineQueueCfg() {
  static OnlineQueueCfg cfg;
  return cfg;
}
