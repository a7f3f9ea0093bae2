#pragma once
// Typed parameters that live in a JSON object. A parameter keeps no value: it knows its
// key, default, allowed values, texts and checks, and every operation works on the
// settings object passed in. The parameter dialog shows one row per parameter and drives
// it only through these operations; rejections and warnings reach it as exceptions.

#include <json/value.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/CString.h"

namespace m7100::Ex {

// The message is the text to show.
class Exception : public std::exception {
 public:
  explicit Exception(const CString& text);
  const char* what() const noexcept override { return utf8_.c_str(); }

  CString message;

 private:
  std::string utf8_;
};

// A rejected value: the settings stay as they were.
class Error : public Exception {
 public:
  using Exception::Exception;
};

// A value that deserves a warning: thrown after the value was stored.
class Warning : public Exception {
 public:
  using Exception::Exception;
};

// An extra choice of a row, offered after the allowed values.
struct ParamAction {
  CString text;
  std::function<void(Json::Value& settings)> action;
};

// Made as a shared object of its concrete class and destroyed through that ownership,
// hence no virtual destructor.
class Param {
 public:
  virtual std::string GetKey() const = 0;
  virtual Json::Value GetDefault() const = 0;
  virtual std::vector<Json::Value> GetAllowedValues() const = 0;
  virtual CString ToText(const Json::Value& value) const = 0;
  virtual Json::Value FromText(const std::wstring& text) const = 0;
  // The value converts to the parameter's type and is not rejected.
  virtual bool IsValid(const Json::Value& value) const = 0;
  // Throws Error for a rejected value.
  virtual void Validate(const Json::Value& value) const = 0;
  // Throws Warning for a value that deserves one.
  virtual void CheckWarning(const Json::Value& value) const = 0;
  // The display text of the key.
  virtual CString GetLabel() const;
  // The parameter's member of settings; a null value when absent.
  virtual const Json::Value& GetValue(const Json::Value& settings) const;
  // Validate (an error leaves settings unchanged), store, then CheckWarning.
  virtual void SetValue(Json::Value& settings, const Json::Value& value) const;
  virtual void SetValueFromText(Json::Value& settings, const std::wstring& text) const;
  virtual bool IsEqual(const Json::Value& a, const Json::Value& b) const;

  std::vector<ParamAction> actions;
  bool textEntry = false;
  CString textEntryCaption;

 protected:
  Param() = default;
  Param(const Param&) = default;
  Param& operator=(const Param&) = default;
  ~Param() = default;
};

// The member key of object for writing. Throws Error ("invalid value") when the object
// is neither an object nor null, so that no JSON type fault escapes a parameter.
Json::Value& WritableJsonMember(Json::Value& object, const std::string& key);

// Element index of the array the inner parameter's key names.
class ParamInArray : public Param {
 public:
  ParamInArray(std::shared_ptr<const Param> inner, unsigned index);

  // Inner key, a blank and index + 1.
  std::string GetKey() const override;
  Json::Value GetDefault() const override;
  std::vector<Json::Value> GetAllowedValues() const override;
  CString ToText(const Json::Value& value) const override;
  Json::Value FromText(const std::wstring& text) const override;
  bool IsValid(const Json::Value& value) const override;
  void Validate(const Json::Value& value) const override;
  void CheckWarning(const Json::Value& value) const override;
  CString GetLabel() const override;
  const Json::Value& GetValue(const Json::Value& settings) const override;
  // The array is created or extended with nulls as needed; a member of another kind is
  // an Error ("invalid value") and stays.
  void SetValue(Json::Value& settings, const Json::Value& value) const override;
  void SetValueFromText(Json::Value& settings, const std::wstring& text) const override;
  bool IsEqual(const Json::Value& a, const Json::Value& b) const override;

  unsigned GetIndex() const { return index_; }

 private:
  std::shared_ptr<const Param> inner_;
  unsigned index_;
};

// A row that only acts on typed text.
class ActionOnUserEntry : public Param {
 public:
  using Action = std::function<void(Json::Value& settings, const std::wstring& text)>;

  ActionOnUserEntry(std::string key, Action action);

  std::string GetKey() const override { return key_; }
  Json::Value GetDefault() const override { return Json::Value(); }
  std::vector<Json::Value> GetAllowedValues() const override { return {}; }
  CString ToText(const Json::Value&) const override { return CString(); }
  Json::Value FromText(const std::wstring&) const override { return Json::Value(); }
  bool IsValid(const Json::Value&) const override { return true; }
  void Validate(const Json::Value&) const override {}
  void CheckWarning(const Json::Value&) const override {}
  // Runs the action (std::bad_function_call without one).
  void SetValueFromText(Json::Value& settings, const std::wstring& text) const override;

 private:
  std::string key_;
  Action action_;
};

}  // namespace m7100::Ex
