/*
 * Builds project paths, moves project folders on disk and picks unsigned numbers out of JSON
 * values. A rename checks both names and then hands over to the plain move, which does no name
 * checks of its own; both report their outcome as a Ret code. The JSON list helpers leave their
 * input untouched and turn a value that is no array into an empty list, so callers need not test
 * for that first.
 */
#include "files/Project.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>

#include "core/fs/FileSystem.h"
#include "core/fs/PathText.h"
#include "core/fs/Paths.h"
#include "core/io/JsonLayer.h"
#include "core/values/ValueFunctions.h"

namespace m7100 {

std::wstring Project::GetPath() const { return JoinPath(folder, name); }

}  // namespace m7100

m7100::Ret RenameProjectFolder(const std::wstring& folder, const std::wstring& newName,
                               const std::wstring& oldName) {
  // Only the new name must be one the program gives; the old one need only be one entry of
  // the folder, so that a folder named outside the program ("Pump.") can be renamed to a
  // name the program takes.
  if (!IsValidFileName(newName) || !IsPlainName(oldName)) return m7100::InvalidName;
  return MoveProjectFolder(folder, newName, oldName);
}

m7100::Ret MoveProjectFolder(const std::wstring& folder, const std::wstring& newName, const std::wstring& oldName) {
  const std::wstring target = JoinPath(folder, newName);
  // Tested before the move so that a taken name is reported as ItemExists and not as the general
  // Write failure.
  if (FileExists(target)) return m7100::ItemExists;
  if (!m7100::move_file(nullptr, JoinPath(folder, oldName), target)) return m7100::Write;
  return m7100::NoError;
}

std::uint32_t JsonUIntOr(const Json::Value& value, std::uint32_t defaultValue) {
  std::uint32_t number = 0;
  return JsonGetUInt(value, number) ? number : defaultValue;
}

std::vector<Json::Value> SortJsonArrayByUInt(const Json::Value& array, const char* key,
                                             std::uint32_t defaultValue) {
  std::vector<Json::Value> list;
  if (!array.isArray()) return list;
  for (const Json::Value& element : array) list.push_back(element);
  // Elements that are no objects get the default before any lookup, since jsoncpp does not allow
  // operator[] with a key on them. With default 0, the keys 5, none, 2 come out as none, 2, 5.
  auto keyOf = [key, defaultValue](const Json::Value& element) {
    return element.isObject() ? JsonUIntOr(element[key], defaultValue) : defaultValue;
  };
  std::sort(list.begin(), list.end(),
            [&keyOf](const Json::Value& a, const Json::Value& b) { return keyOf(a) < keyOf(b); });
  return list;
}

std::vector<std::uint32_t> CollectJsonUInts(const Json::Value& array, const char* key) {
  std::vector<std::uint32_t> numbers;
  if (!array.isArray()) return numbers;
  for (const Json::Value& element : array) {
    std::uint32_t number = 0;
    // A skipped element leaves no gap, so positions in the result need not match those in the
    // array.
    if (element.isObject() && element.isMember(key) && JsonGetUInt(element[key], number)) numbers.push_back(number);
  }
  return numbers;
}

