#pragma once
// The base of every project kind kept on disk (route, balancer, recorder): where the
// project lies and under which name, and the few functions the kinds share.

#include <cstdint>
#include <string>
#include <vector>

#include "core/log/Ret.h"

namespace Json {
class Value;
}

namespace m7100 {

class Project {
 public:
  Project() = default;
  virtual ~Project() = default;

  // folder / name.
  std::wstring GetPath() const;

  std::uint32_t state = 0;  // flags of the derived kinds
  std::wstring folder;      // no trailing separator
  std::wstring name;
};

}  // namespace m7100

// Moves folder/oldName to folder/newName: 9 when something exists under the new name,
// 24 when the move fails, 12 (invalid name) when either name is not a plain name (a
// separator, "..", a control character) so that no text can reach outside the folder.
m7100::Ret RenameProjectFolder(const std::wstring& folder, const std::wstring& newName, const std::wstring& oldName);
// The same move for names the caller has checked itself: 9 or 24 as above.
m7100::Ret MoveProjectFolder(const std::wstring& folder, const std::wstring& newName, const std::wstring& oldName);

// The unsigned number held by the value, else the default.
std::uint32_t JsonUIntOr(const Json::Value& value, std::uint32_t defaultValue);
// The array's elements ordered by the unsigned member key (default where missing); not
// stable. A value that is no array gives an empty list.
std::vector<Json::Value> SortJsonArrayByUInt(const Json::Value& array, const char* key, std::uint32_t defaultValue);
// The unsigned numbers under key, in array order; other elements skipped.
std::vector<std::uint32_t> CollectJsonUInts(const Json::Value& array, const char* key);

