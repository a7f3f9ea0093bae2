#pragma once
// A named measurement template of the template list: a template of the user's own
// (subtype 0) or one of the predefined kinds (subtypes 1 to 15), whose displayed name
// is the translated name of its kind.

#include <cstdint>
#include <string>

struct MeasTemplate {
  static constexpr std::uint32_t kGeneral = 0;

  std::uint32_t number = 0;
  std::string name;  // UTF-8
  std::uint32_t subtype = kGeneral;

  bool IsGeneral() const { return subtype == kGeneral; }
};
