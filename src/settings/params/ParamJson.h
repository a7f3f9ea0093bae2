#pragma once
// JSON member access by key and by item id, and the UTF-8 conversions the parameters and
// the route extension share. Reads never add anything to the JSON they look into.

#include <string>

#include "platform/base/CString.h"

namespace Json {
class Value;
}

std::string IntToStdString(int n);

// The member, read-only; a null value when it is missing or the value is no object.
const Json::Value& GetJsonMember(const Json::Value& object, const std::string& key);
// The same with the decimal text of n as key.
const Json::Value& GetJsonMemberByInt(const Json::Value& object, int n);
// object[decimal text of n] = value; a null object becomes an object. False, with
// nothing changed, when the object is some other kind of value.
bool SetJsonMemberByInt(Json::Value& object, int n, const Json::Value& value);

// UTF-8; when that yields no characters, the bytes as the ANSI code page.
CString Utf8ToCString(const std::string& text);
// UTF-8; when that fails, every byte widened on its own.
std::wstring Utf8ToWide(const std::string& text);
std::wstring DecodeUtf8(const std::string& text);
