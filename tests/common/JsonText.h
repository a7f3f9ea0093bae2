#pragma once
// JSON texts in tests: parsed by the JSON layer (a text that does not parse fails the
// test) and written back compact, for comparing whole values as text.

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "core/io/JsonLayer.h"

inline Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::string errors;
  EXPECT_TRUE(JsonParseRange(text.data(), text.data() + text.size(), value, errors)) << text << ": " << errors;
  return value;
}

inline std::string CompactJson(const Json::Value& value) {
  std::string text;
  JsonToCompactString(value, text);
  return text;
}
