// The registry stand-in's file ("registry.ini") read as the program reads it, and one value
// written and read back. The input is four parts: a key path below HKEY_LOCAL_MACHINE, a
// value name (both UTF-8), the value's bytes and the file. A write that reports success
// must read back as written
// and leave every other value of the key as it was.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/base/CString.h"
#include "platform/base/Registry.h"
#include "platform/base/TextCodec.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  pm::SetRegistryFile(fuzz::ScratchFolder() + L"/registry/registry.ini");
  return 0;
}

namespace {

std::vector<std::string> Parts(std::string_view input, std::size_t count) {
  std::vector<std::string> parts;
  while (parts.size() + 1 < count) {
    const std::size_t end = input.find(fuzz::kFileSeparator);
    if (end == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, end));
    input.remove_prefix(end + fuzz::kFileSeparator.size());
  }
  parts.emplace_back(input);
  return parts;
}

bool Query(HKEY key, const std::wstring& name, DWORD& type, std::vector<BYTE>& data) {
  DWORD size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return false;
  data.assign(size, 0);
  return RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS &&
         size == data.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> parts = Parts(fuzz::AsText(data, size), 4);
  if (parts.size() < 4) return 0;
  fuzz::WriteScratchFolder(L"registry", parts[3], {L"registry.ini"});
  // The calls take C strings: a name ends at its first NUL, as they see it.
  const std::wstring keyPath = pm::Utf8ToWide(parts[0]).c_str();
  const std::wstring valueName = pm::Utf8ToWide(parts[1]).c_str();

  std::map<std::wstring, pm::RegValue> values;
  pm::ReadRegistryValues(HKEY_LOCAL_MACHINE, keyPath.c_str(), values);
  std::wstring text;
  pm::ReadRegistryText(HKEY_LOCAL_MACHINE, keyPath.c_str(), valueName.c_str(), text);

  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return 0;
  DWORD type = REG_NONE;
  std::vector<BYTE> before;
  (void)Query(key, valueName, type, before);
  const std::string& bytes = parts[2];
  const DWORD newType = bytes.size() % 2 == 0 ? REG_BINARY : REG_DWORD;
  const std::vector<BYTE> written(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(
                                                                       newType == REG_DWORD && bytes.size() >= 4 ? 4 : bytes.size()));
  if (newType == REG_DWORD && written.size() != 4) {
    RegCloseKey(key);
    return 0;
  }
  if (RegSetValueExW(key, valueName.c_str(), 0, newType, written.data(), static_cast<DWORD>(written.size())) ==
      ERROR_SUCCESS) {
    std::vector<BYTE> back;
    if (!Query(key, valueName, type, back) || type != newType || back != written) std::abort();
    // Every other value of the key is as it was.
    std::map<std::wstring, pm::RegValue> after;
    if (!pm::ReadRegistryValues(HKEY_LOCAL_MACHINE, keyPath.c_str(), after)) std::abort();
    std::wstring lower = valueName.empty() ? std::wstring(L"@") : valueName;
    for (wchar_t& c : lower) c = pm::detail::ToLowerChar(c);
    for (const auto& [name, value] : values) {
      if (name == lower) continue;
      const auto found = after.find(name);
      if (found == after.end() || found->second.type != value.type || found->second.data != value.data) std::abort();
    }
  }
  RegCloseKey(key);
  return 0;
}
