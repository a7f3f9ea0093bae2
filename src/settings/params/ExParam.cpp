/*
 * Implements the common path by which parameters read and write members of a JSON settings object.
 * Text is converted by FromText and goes to SetValue, which validates, stores and then checks for
 * warnings. ParamInArray wraps another parameter and keeps its rules, but applies them to one
 * element of the array stored under the inner key. ActionOnUserEntry hands the entered text to a
 * callback instead.
 */
#include "settings/params/ExParam.h"

#include <json/json.h>

#include <utility>

#include "core/text/FileTexts.h"
#include "settings/params/ParamJson.h"
#include "settings/params/ParamTextMap.h"

namespace m7100::Ex {

Exception::Exception(const CString& text) : message(text), utf8_(WideToUtf8(text.GetString())) {}

CString Param::GetLabel() const { return ParamTextMap::GetText(GetKey()); }

const Json::Value& Param::GetValue(const Json::Value& settings) const { return GetJsonMember(settings, GetKey()); }

void Param::SetValue(Json::Value& settings, const Json::Value& value) const {
  // Validation comes before the member is touched, so an exception from it leaves settings as they
  // were. CheckWarning runs after the store; if it throws, the new value is already in place.
  Validate(value);
  WritableJsonMember(settings, GetKey()) = value;
  CheckWarning(value);
}

void Param::SetValueFromText(Json::Value& settings, const std::wstring& text) const {
  SetValue(settings, FromText(text));
}

bool Param::IsEqual(const Json::Value& a, const Json::Value& b) const { return a == b; }

Json::Value& WritableJsonMember(Json::Value& object, const std::string& key) {
  // Null is let through because indexing by key turns it into an object; other types cannot hold a
  // member.
  if (!object.isObject() && !object.isNull()) throw Error(ParamTextMap::GetText("invalid_value"));
  return object[key];
}

// ---- ParamInArray

ParamInArray::ParamInArray(std::shared_ptr<const Param> inner, unsigned index)
    : inner_(std::move(inner)), index_(index) {}

// The position is shown counting from 1: index 1 of "alarm_ids" gives "alarm_ids 2". GetValue and
// SetValue use the inner key and index_ instead, so this combined key is not a member name in
// settings.
std::string ParamInArray::GetKey() const { return inner_->GetKey() + " " + std::to_string(index_ + 1); }

Json::Value ParamInArray::GetDefault() const { return inner_->GetDefault(); }

std::vector<Json::Value> ParamInArray::GetAllowedValues() const { return inner_->GetAllowedValues(); }

CString ParamInArray::ToText(const Json::Value& value) const { return inner_->ToText(value); }

Json::Value ParamInArray::FromText(const std::wstring& text) const { return inner_->FromText(text); }

bool ParamInArray::IsValid(const Json::Value& value) const { return inner_->IsValid(value); }

void ParamInArray::Validate(const Json::Value& value) const { inner_->Validate(value); }

void ParamInArray::CheckWarning(const Json::Value& value) const { inner_->CheckWarning(value); }

CString ParamInArray::GetLabel() const {
  CString label = inner_->GetLabel();
  label += L" ";
  label += CString(std::to_wstring(index_ + 1));
  return label;
}

const Json::Value& ParamInArray::GetValue(const Json::Value& settings) const {
  const Json::Value& array = GetJsonMember(settings, inner_->GetKey());
  // A missing array or element reads as null through a shared static value, so the returned
  // reference stays valid.
  if (!array.isArray() || index_ >= array.size()) return Json::Value::nullSingleton();
  return array[index_];
}

void ParamInArray::SetValue(Json::Value& settings, const Json::Value& value) const {
  inner_->Validate(value);
  Json::Value& array = WritableJsonMember(settings, inner_->GetKey());
  if (!array.isArray() && !array.isNull()) throw Error(ParamTextMap::GetText("invalid_value"));
  // A null member becomes an array here and grows as needed: writing index 2 of an empty one gives
  // size 3, with elements 0 and 1 reading as null.
  array[index_] = value;
  inner_->CheckWarning(value);
}

void ParamInArray::SetValueFromText(Json::Value& settings, const std::wstring& text) const {
  SetValue(settings, FromText(text));
}

bool ParamInArray::IsEqual(const Json::Value& a, const Json::Value& b) const { return inner_->IsEqual(a, b); }

// ---- ActionOnUserEntry

ActionOnUserEntry::ActionOnUserEntry(std::string key, Action action) : key_(std::move(key)), action_(std::move(action)) {}

void ActionOnUserEntry::SetValueFromText(Json::Value& settings, const std::wstring& text) const {
  // The text arrives as entered, without FromText or Validate, so checking it is up to the action.
  action_(settings, text);
}

}  // namespace m7100::Ex
