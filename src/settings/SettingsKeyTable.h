#pragma once
// A section of the settings file described as a table of keys and the record fields
// they fill, so that one table serves the reader and the writer of the section.
//
// Each key is read with the field's value as the default (a missing or unreadable key
// leaves the field) by the rule of the field's type; an index key reads 0 for a value
// outside [0, count); a colour is "r;g;b". Flags are written "on"/"off", or "1"/"0"
// where the section's own writers always wrote them so.

#include <cstdint>
#include <type_traits>
#include <variant>

#include "platform/base/CString.h"
#include "settings/SettingsStore.h"

template <class R>
struct SettingsKey {
  using Field = std::variant<bool R::*, std::uint8_t R::*, std::uint16_t R::*, std::int32_t R::*, std::uint32_t R::*,
                             float R::*, double R::*, CString R::*>;

  const wchar_t* key;
  Field field;
  std::int32_t indexCount = 0;  // above 0: read by the index rule
  bool colour = false;
  const wchar_t* section = nullptr;  // null: the table's section
  bool numericFlag = false;          // a flag written "1"/"0"
};

template <class R>
void ReadSettingsKey(const SettingsStore& store, const CString& section, const SettingsKey<R>& k, R& record) {
  const CString s = k.section ? CString(k.section) : section;
  std::visit(
      [&](auto member) {
        auto& value = record.*member;
        using T = std::remove_reference_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
          value = store.GetBool(s, k.key, value);
        } else if constexpr (std::is_same_v<T, float>) {
          value = store.GetFloat(s, k.key, value);
        } else if constexpr (std::is_same_v<T, double>) {
          value = store.GetDouble(s, k.key, value);
        } else if constexpr (std::is_same_v<T, CString>) {
          value = store.GetString(s, k.key, value);
        } else if (k.colour) {
          value = static_cast<T>(store.GetColor(s, k.key, static_cast<COLORREF>(value)));
        } else if (k.indexCount > 0) {
          value = static_cast<T>(store.GetIndex(s, k.key, static_cast<std::int32_t>(value), k.indexCount));
        } else if constexpr (std::is_same_v<T, std::uint32_t>) {
          value = store.GetUInt(s, k.key, value);
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          value = store.GetInt(s, k.key, value);
        } else {
          // Narrow numbers by the configuration's own rule (an 8-bit value keeps its low byte).
          value = store.GetConfig() ? store.GetConfig()->GetValue(s, k.key, value) : value;
        }
      },
      k.field);
}

template <class R>
void WriteSettingsKey(SettingsStore& store, const CString& section, const SettingsKey<R>& k, const R& record) {
  const CString s = k.section ? CString(k.section) : section;
  std::visit(
      [&](auto member) {
        const auto& value = record.*member;
        using T = std::remove_cvref_t<decltype(value)>;
        if constexpr (std::is_same_v<T, bool>) {
          if (k.numericFlag)
            store.WriteString(s, k.key, value ? L"1" : L"0");
          else
            store.WriteBool(s, k.key, value);
        } else if constexpr (std::is_same_v<T, float>) {
          store.WriteFloat(s, k.key, value);
        } else if constexpr (std::is_same_v<T, double>) {
          store.WriteDouble(s, k.key, value);
        } else if constexpr (std::is_same_v<T, CString>) {
          store.WriteString(s, k.key, value);
        } else if (k.colour) {
          store.WriteColor(s, k.key, static_cast<COLORREF>(value));
        } else if constexpr (std::is_same_v<T, std::int32_t>) {
          store.WriteInt(s, k.key, value);
        } else {
          store.WriteUInt(s, k.key, value);
        }
      },
      k.field);
}

template <class R, std::size_t N>
void ReadSettingsKeys(const SettingsStore& store, const CString& section, const SettingsKey<R> (&keys)[N], R& record) {
  for (const auto& k : keys) ReadSettingsKey(store, section, k, record);
}

template <class R, std::size_t N>
void WriteSettingsKeys(SettingsStore& store, const CString& section, const SettingsKey<R> (&keys)[N], const R& record) {
  for (const auto& k : keys) WriteSettingsKey(store, section, k, record);
}
