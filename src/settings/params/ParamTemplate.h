#pragma once
// The typed parameter kinds: unsigned, float, text and unit parameters, with the checks
// that reject a value (error set) or warn about it (warning set).

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datamodel/units/Unit.h"
#include "settings/params/ExParam.h"

namespace m7100::Ex {

// One check of a value.
template <class T>
class ValidElement {
 public:
  virtual ~ValidElement() = default;
  virtual bool Accepts(const T& value) const = 0;
};

template <class T>
class ValidValues;

// Accepts a text that is in the set.
template <>
class ValidValues<std::string> : public ValidElement<std::string> {
 public:
  explicit ValidValues(std::set<std::string> accepted) : values(std::move(accepted)) {}
  bool Accepts(const std::string& value) const override { return values.count(value) != 0; }

  std::set<std::string> values;
};

template <class T>
class ValidIntervalOpenedOpened;

// Accepts x with lower < x < upper.
template <>
class ValidIntervalOpenedOpened<float> : public ValidElement<float> {
 public:
  ValidIntervalOpenedOpened(float lowerBound, float upperBound) : lower(lowerBound), upper(upperBound) {}
  bool Accepts(const float& value) const override { return lower < value && value < upper; }

  float lower;
  float upper;
};

// Accepts a value that one of its elements accepts; without elements nothing.
template <class T>
struct ValidationSet {
  CString message;
  std::vector<std::shared_ptr<const ValidElement<T>>> elements;

  bool Accepts(const T& value) const;
};

template <class T>
class ParamTemplate : public Param {
 public:
  using TextProvider = std::function<CString(const T&)>;

  ParamTemplate(std::string key, T defaultValue, std::vector<T> allowed);
  ParamTemplate(const ParamTemplate& other);
  ParamTemplate& operator=(const ParamTemplate& other);
  ~ParamTemplate();

  std::string GetKey() const override { return key_; }
  Json::Value GetDefault() const override;
  std::vector<Json::Value> GetAllowedValues() const override;
  CString ToText(const Json::Value& value) const override;
  Json::Value FromText(const std::wstring& text) const override;
  bool IsValid(const Json::Value& value) const override;
  void Validate(const Json::Value& value) const override;
  void CheckWarning(const Json::Value& value) const override;
  bool IsEqual(const Json::Value& a, const Json::Value& b) const override;

  // Replace the set by one holding the message and the element.
  void SetErrorSet(std::shared_ptr<const ValidElement<T>> element, const CString& message);
  void SetWarningSet(std::shared_ptr<const ValidElement<T>> element, const CString& message);
  void SetTextProvider(TextProvider provider) { textProvider_ = std::move(provider); }
  // Text parameters only: the default, replaced by settings[key] when that is a text.
  T ReadText(const Json::Value& settings) const;

  // The value as T when the JSON holds one (units always convert, over the default).
  bool Convert(const Json::Value& value, T& out) const;
  const T& GetDefaultValue() const { return default_; }
  const std::vector<T>& GetAllowed() const { return allowed_; }

 protected:
  std::string key_;
  T default_;
  std::vector<T> allowed_;
  TextProvider textProvider_;
  std::unique_ptr<ValidationSet<T>> errorSet_;
  std::unique_ptr<ValidationSet<T>> warningSet_;
};

template <>
std::string ParamTemplate<std::string>::ReadText(const Json::Value& settings) const;

extern template class ParamTemplate<unsigned>;
extern template class ParamTemplate<float>;
extern template class ParamTemplate<std::string>;
extern template class ParamTemplate<m7100::Unit>;

// A text parameter whose allowed values are a fixed list of keys.
class ParamEnum : public ParamTemplate<std::string> {
 public:
  using ParamTemplate<std::string>::ParamTemplate;
};

// The default text providers: a stream's default formatting ("C" locale, six significant
// digits for floats), the unit's text, the bound text of a value key.
CString ParamTextOfUInt(const unsigned& value);
CString ParamTextOfFloat(const float& value);
CString ParamTextOfUnit(const m7100::Unit& value);
CString ParamTextOfString(const std::string& value);

}  // namespace m7100::Ex
