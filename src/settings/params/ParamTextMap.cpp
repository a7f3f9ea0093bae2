/*
 * Holds one map of text pointers, built on first use, so a lookup reads the bound text's current
 * content; missing or null entries fall back to the key.
 */
#include "settings/params/ParamTextMap.h"

#include <map>

#include "settings/params/ParamJson.h"

namespace {

std::map<std::string, const CString*>& Texts() {
  static std::map<std::string, const CString*> texts;
  return texts;
}

}  // namespace

void ParamTextMap::Bind(const std::string& key, const CString* text) { Texts()[key] = text; }

CString ParamTextMap::GetText(const std::string& key) {
  const auto& texts = Texts();
  const auto found = texts.find(key);
  if (found == texts.end() || found->second == nullptr) return Utf8ToCString(key);
  return *found->second;
}
