/*
 * Looks up and stores JSON members without faulting on values of the wrong kind, and converts
 * UTF-8 to wide text with differing fallbacks for bytes that do not convert.
 */
#include "settings/params/ParamJson.h"

#include <json/json.h>

#include "core/text/FileTexts.h"
#include "platform/base/CodePage.h"

std::string IntToStdString(int n) { return std::to_string(n); }

const Json::Value& GetJsonMember(const Json::Value& object, const std::string& key) {
  // The null singleton is static, so this reference stays valid; one to a found member lasts only
  // while object keeps that member.
  if (!object.isObject()) return Json::Value::nullSingleton();
  const Json::Value* member = object.find(key.data(), key.data() + key.size());
  return member != nullptr ? *member : Json::Value::nullSingleton();
}

const Json::Value& GetJsonMemberByInt(const Json::Value& object, int n) {
  return GetJsonMember(object, IntToStdString(n));
}

bool SetJsonMemberByInt(Json::Value& object, int n, const Json::Value& value) {
  if (!object.isObject() && !object.isNull()) return false;
  object[IntToStdString(n)] = value;
  return true;
}

CString Utf8ToCString(const std::string& text) {
  std::wstring wide;
  MultiByteToWString(text.c_str(), CP_UTF8, wide);
  if (wide.empty()) MultiByteToWString(text.c_str(), CP_ACP, wide);
  return CString(wide.c_str());
}

std::wstring Utf8ToWide(const std::string& text) {
  std::wstring wide;
  if (MultiByteToWString(text.c_str(), CP_UTF8, wide)) return wide;
  wide.clear();
  // Going through unsigned char avoids sign extension: byte 0xE9 becomes 0x00E9.
  for (const char c : text) wide.push_back(static_cast<wchar_t>(static_cast<unsigned char>(c)));
  return wide;
}

std::wstring DecodeUtf8(const std::string& text) {
  std::wstring wide;
  MultiByteToWString(text.c_str(), CP_UTF8, wide);
  return wide;
}
