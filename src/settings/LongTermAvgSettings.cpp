/*
 * Describes one read-only section as a table and hands the settings store a handler that fills a
 * single shared record from it.
 */
#include "settings/LongTermAvgSettings.h"

#include "settings/SettingsKeyTable.h"
#include "settings/SettingsStore.h"

namespace {

const wchar_t kSection[] = L"LONG TERM AVG";

const SettingsKey<LongTermAvgSettings> kKeys[] = {
    {L"report", &LongTermAvgSettings::report},
    {L"interval1 [sec]", &LongTermAvgSettings::interval1},
    {L"interval2 [sec]", &LongTermAvgSettings::interval2},
    {L"interval3 [sec]", &LongTermAvgSettings::interval3},
    {L"interval4 [sec]", &LongTermAvgSettings::interval4},
};

}  // namespace

LongTermAvgSettings& GetLongTermAvgSettings() {
  static LongTermAvgSettings settings;
  return settings;
}

void LoadLongTermAvg(SettingsStore& store) { ReadSettingsKeys(store, kSection, kKeys, GetLongTermAvgSettings()); }

void RegisterLongTermAvgSettings(SettingsStore& store) {
  // The handler has neither defaults nor save, and its load ignores the reset flag, so a load only
  // overwrites fields whose key can be read.
  store.RegisterSection(
      {SettingsOrder::LongTermAvg, kSection, {}, [](SettingsStore& s, bool) { LoadLongTermAvg(s); }, {}});
}
