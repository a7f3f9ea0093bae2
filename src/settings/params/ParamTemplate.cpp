/*
 * Implements the typed parameter once for unsigned, float, string and Unit values. Operations on a
 * JSON value turn it into a T through Convert, then compare it, display it or test it against the
 * error and warning sets; results go back through ToJson. What differs between the types sits in
 * the overloads at the top, chosen by T, so a further type needs its own set of them. Error sets
 * reject what they do not accept, while warning sets report what they do accept.
 */
#include "settings/params/ParamTemplate.h"

#include <json/json.h>

#include <cmath>
#include <locale>
#include <sstream>

#include "core/io/JsonLayer.h"
#include "core/text/FileTexts.h"
#include "settings/params/ParamJson.h"
#include "settings/params/ParamTextMap.h"

namespace m7100::Ex {

namespace {

// ---- What differs between the kinds: conversion from and to JSON, typed text, equality.

bool FromJson(const Json::Value& value, unsigned& out) {
  std::uint32_t number = 0;
  if (!JsonGetUInt(value, number)) return false;
  out = number;
  return true;
}

// Only a JSON number: the layer's texts of non-finite values and its null (NaN) are
// no value a user typed.
bool FromJson(const Json::Value& value, float& out) { return value.isNumeric() && JsonGetFloat(value, out); }

bool FromJson(const Json::Value& value, std::string& out) { return JsonGetString(value, out); }

// Reports success for whatever it is given, so for units Validate can fail only through an error
// set.
bool FromJson(const Json::Value& value, m7100::Unit& out) {
  out.ReadJson(value);
  return true;
}

Json::Value ToJson(unsigned x) {
  Json::Value value;
  JsonSetUInt(value, x);
  return value;
}

Json::Value ToJson(float x) {
  Json::Value value;
  JsonSetFloat(value, x);
  return value;
}

Json::Value ToJson(const std::string& x) {
  Json::Value value;
  JsonSetString(value, x);
  return value;
}

Json::Value ToJson(const m7100::Unit& x) {
  Json::Value value(Json::objectValue);
  x.WriteJson(value);
  return value;
}

// A stream reads the leading number; no number gives 0.
template <class N>
N ReadNumber(const std::wstring& text) {
  std::wistringstream stream(text);
  stream.imbue(std::locale::classic());
  N number{};
  stream >> number;
  // Failure includes overflow: 99999999999 typed for a 32-bit unsigned gives 0, not the largest
  // value the stream would leave. Trailing text is ignored, so "12 mm" gives 12.
  return stream.fail() ? N{} : number;
}

// The unnamed pointer is never read; its type alone selects the overload, because the text is the
// same for every T.
Json::Value TypedText(const std::wstring& text, unsigned*) { return ToJson(ReadNumber<unsigned>(text)); }

Json::Value TypedText(const std::wstring& text, float*) { return ToJson(ReadNumber<float>(text)); }

Json::Value TypedText(const std::wstring& text, std::string*) {
  std::string utf8 = WideToUtf8(text.c_str());
  return ToJson(utf8.empty() ? std::string("???") : utf8);
}

Json::Value TypedText(const std::wstring& text, m7100::Unit*) {
  m7100::Unit unit;
  unit.SetUserName(text.c_str());
  return ToJson(unit);
}

bool Same(unsigned a, unsigned b) { return a == b; }
bool Same(float a, float b) { return a == b; }  // a NaN equals nothing
bool Same(const std::string& a, const std::string& b) { return a == b; }
bool Same(const m7100::Unit& a, const m7100::Unit& b) { return a == b; }

CString DefaultText(const unsigned& x) { return ParamTextOfUInt(x); }
CString DefaultText(const float& x) { return ParamTextOfFloat(x); }
CString DefaultText(const std::string& x) { return ParamTextOfString(x); }
CString DefaultText(const m7100::Unit& x) { return ParamTextOfUnit(x); }

// Uses the same locale as ReadNumber, so displayed numbers can be typed back in. The stream's
// default precision of six digits applies: the float 1234567 shows as 1.23457e+06.
template <class N>
CString StreamText(N x) {
  std::wostringstream stream;
  stream.imbue(std::locale::classic());
  stream << x;
  return CString(stream.str());
}

// A null element gives a set that accepts nothing: as an error set it rejects every value, as a
// warning set it stays silent.
template <class T>
std::unique_ptr<ValidationSet<T>> MakeSet(std::shared_ptr<const ValidElement<T>> element, const CString& message) {
  auto set = std::make_unique<ValidationSet<T>>();
  set->message = message;
  if (element) set->elements.push_back(std::move(element));
  return set;
}

template <class T>
std::unique_ptr<ValidationSet<T>> CopySet(const std::unique_ptr<ValidationSet<T>>& set) {
  return set ? std::make_unique<ValidationSet<T>>(*set) : nullptr;
}

}  // namespace

CString ParamTextOfUInt(const unsigned& value) { return StreamText(value); }
CString ParamTextOfFloat(const float& value) { return StreamText(value); }
CString ParamTextOfUnit(const m7100::Unit& value) { return value.ToWString(); }
CString ParamTextOfString(const std::string& value) { return ParamTextMap::GetText(value); }

template <class T>
bool ValidationSet<T>::Accepts(const T& value) const {
  // The elements are alternatives: one that accepts is enough.
  for (const auto& element : elements) {
    if (element && element->Accepts(value)) return true;
  }
  return false;
}

template <class T>
ParamTemplate<T>::ParamTemplate(std::string key, T defaultValue, std::vector<T> allowed)
    : key_(std::move(key)),
      default_(std::move(defaultValue)),
      allowed_(std::move(allowed)),
      textProvider_([](const T& x) { return DefaultText(x); }) {}

// Written out because the sets are held by unique_ptr, which cannot be copied; each copy gets sets
// of its own.
template <class T>
ParamTemplate<T>::ParamTemplate(const ParamTemplate& other)
    : Param(other),
      key_(other.key_),
      default_(other.default_),
      allowed_(other.allowed_),
      textProvider_(other.textProvider_),
      errorSet_(CopySet(other.errorSet_)),
      warningSet_(CopySet(other.warningSet_)) {}

template <class T>
ParamTemplate<T>& ParamTemplate<T>::operator=(const ParamTemplate& other) {
  if (this == &other) return *this;
  Param::operator=(other);
  key_ = other.key_;
  default_ = other.default_;
  allowed_ = other.allowed_;
  textProvider_ = other.textProvider_;
  errorSet_ = CopySet(other.errorSet_);
  warningSet_ = CopySet(other.warningSet_);
  return *this;
}

template <class T>
ParamTemplate<T>::~ParamTemplate() = default;

// Works on a temporary and assigns only on success, so callers keep what they had in out after a
// failure.
template <class T>
bool ParamTemplate<T>::Convert(const Json::Value& value, T& out) const {
  T converted = default_;
  if (!FromJson(value, converted)) return false;
  out = std::move(converted);
  return true;
}

template <class T>
Json::Value ParamTemplate<T>::GetDefault() const {
  return ToJson(default_);
}

template <class T>
std::vector<Json::Value> ParamTemplate<T>::GetAllowedValues() const {
  std::vector<Json::Value> values;
  values.reserve(allowed_.size());
  for (const T& x : allowed_) values.push_back(ToJson(x));
  return values;
}

// Relies on Convert leaving x alone: a missing or unusable value shows the default's text, "1" for
// a missing machine group.
template <class T>
CString ParamTemplate<T>::ToText(const Json::Value& value) const {
  T x = default_;
  Convert(value, x);
  return textProvider_(x);
}

template <class T>
Json::Value ParamTemplate<T>::FromText(const std::wstring& text) const {
  return TypedText(text, static_cast<T*>(nullptr));
}

template <class T>
bool ParamTemplate<T>::IsValid(const Json::Value& value) const {
  T x = default_;
  if (!Convert(value, x)) return false;
  return !errorSet_ || errorSet_->Accepts(x);
}

template <class T>
void ParamTemplate<T>::Validate(const Json::Value& value) const {
  // The allowed list is not consulted here; beyond the conversion, only an error set rejects a
  // value.
  T x = default_;
  if (!Convert(value, x)) {
    throw Error(ParamTextMap::GetText(value.isNull() ? "null_value" : "invalid_value"));
  }
  if (errorSet_ && !errorSet_->Accepts(x)) throw Error(errorSet_->message);
}

template <class T>
void ParamTemplate<T>::CheckWarning(const Json::Value& value) const {
  T x = default_;
  // A value that does not convert is passed over silently, as reporting it is the task of
  // Validate.
  if (!warningSet_ || !Convert(value, x)) return;
  if (warningSet_->Accepts(x)) throw Warning(warningSet_->message);
}

template <class T>
bool ParamTemplate<T>::IsEqual(const Json::Value& a, const Json::Value& b) const {
  // Equal JSON counts as equal even when it does not convert, such as two nulls. Otherwise the
  // converted values decide: for a float parameter the integer 1 equals the real 1.0, which plain
  // JSON comparison keeps apart.
  if (a == b) return true;
  T x = default_;
  T y = default_;
  return Convert(a, x) && Convert(b, y) && Same(x, y);
}

template <class T>
void ParamTemplate<T>::SetErrorSet(std::shared_ptr<const ValidElement<T>> element, const CString& message) {
  errorSet_ = MakeSet<T>(std::move(element), message);
}

template <class T>
void ParamTemplate<T>::SetWarningSet(std::shared_ptr<const ValidElement<T>> element, const CString& message) {
  warningSet_ = MakeSet<T>(std::move(element), message);
}

// Exists for string parameters only and must stand before the instantiations below. The default
// goes in first and serves as the result when no string is stored.
template <>
std::string ParamTemplate<std::string>::ReadText(const Json::Value& settings) const {
  std::string text = default_;
  JsonGetString(GetJsonMember(settings, key_), text);
  return text;
}

// The template bodies are in this source file, so a type without an instantiation here compiles at
// its place of use but fails to link.
template struct ValidationSet<unsigned>;
template struct ValidationSet<float>;
template struct ValidationSet<std::string>;
template struct ValidationSet<m7100::Unit>;
template class ParamTemplate<unsigned>;
template class ParamTemplate<float>;
template class ParamTemplate<std::string>;
template class ParamTemplate<m7100::Unit>;

}  // namespace m7100::Ex
