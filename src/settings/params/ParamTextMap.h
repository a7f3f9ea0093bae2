#pragma once
// The display texts of parameter keys and values: a map from the narrow key to a text of
// the catalogue, so labels and choices follow the loaded language. The catalogue binds
// its texts once at start-up; afterwards the map is only read (user-interface thread).

#include <string>

#include "platform/base/CString.h"

class ParamTextMap {
 public:
  // Adds the entry or replaces the text of an existing one.
  static void Bind(const std::string& key, const CString* text);
  // The bound text as it reads now; the key itself (UTF-8) when nothing is bound.
  static CString GetText(const std::string& key);
};
