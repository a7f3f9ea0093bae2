/*
 * Reads and writes the queue limits and the regulator settings as text keys of ini files. load
 * resets all but the id sections and then applies what the file holds, so a key left out ends at
 * its default. loadIds starts a section from a copy of the global regulator settings, so these
 * must be loaded first, and a later reload of them does not reach the copies already made. One
 * table of member pointers drives both reading and writing of the regulator keys, and find picks
 * the record that holds for an id.
 */
#include "online/OnlineQueueCfg.h"

#include <arpa/inet.h>

#include <algorithm>
#include <sstream>
#include <variant>

#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "core/text/TextConversion.h"
#include "online/IniSection.h"
#include "platform/base/IniFile.h"

namespace {

// The queue limits are read from and written to this section; the regulator keys live in sections
// of their own.
constexpr wchar_t kQueue[] = L"Queue";
// A line of the regulators file is cut to this many characters before its section name is sought,
// so a closing bracket beyond that is not seen and the line is passed over.
constexpr std::size_t kMaxLine = 1024;

// Joins lambdas into one callable, from which std::visit picks the overload by the type of the
// stored member pointer. An alternative that no lambda accepts stops the build, so none can be
// forgotten.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without aggregate argument deduction (the fuzz build's clang).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Each regulator key, its field, and whether writeSettings writes it back.
struct RegulatorKey {
  const wchar_t* name;
  // The pointer carries both the place and the type of the field. A field of a new type needs an
  // alternative here and a lambda in both readSettings and writeSettings.
  std::variant<bool OnlineRegulatorCfg::*, int OnlineRegulatorCfg::*, std::int64_t OnlineRegulatorCfg::*,
               double OnlineRegulatorCfg::*, CString OnlineRegulatorCfg::*>
      field;
  bool written;
};

using R = OnlineRegulatorCfg;
// The key texts are what existing files hold: with a changed text, even a changed spelling, the
// value in such a file is no longer found and the default stays.
const RegulatorKey kRegulatorKeys[] = {
    {L"all readings", &R::allReadings, true},
    {L"check heads", &R::checkHeads, false},
    {L"short dynamic max samples", &R::shortDynamicMaxSamples, true},
    {L"statics interval save", &R::staticsIntervalSave, true},
    {L"short dynamics interval save", &R::shortDynamicsIntervalSave, true},
    {L"long dynamics interval save", &R::longDynamicsIntervalSave, true},
    {L"adaptive", &R::adaptive, true},
    {L"interval check changes", &R::intervalCheckChanges, true},
    {L"interval check runups", &R::intervalCheckRunups, true},
    {L"min", &R::min, true},
    {L"rel", &R::rel, true},
    {L"abs", &R::abs, true},
    {L"n max abs", &R::nMaxAbs, true},
    {L"n max rel", &R::nMaxRel, false},
    {L"n min rel", &R::nMinRel, false},
    {L"signs rel", &R::signsRel, false},
    {L"runups max", &R::runupsMax, true},
    {L"runups min", &R::runupsMin, true},
    {L"log", &R::log, true},
    {L"log lines", &R::logLines, true},
    {L"param", &R::param, true},
    {L"summary interval [sec]", &R::summaryInterval, true},
    {L"delay after min [sec]", &R::delayAfterMin, false},
    {L"always save first after condtion", &R::alwaysSaveFirstAfterCondition, true},
    {L"min interval [sec]", &R::minInterval, true},
};

std::wstring Trim(const std::wstring& text) {
  const std::size_t first = text.find_first_not_of(L" \t\r\n");
  // Text of blanks alone has to leave here, since substr throws when its start is npos.
  if (first == std::wstring::npos) return std::wstring();
  return text.substr(first, text.find_last_not_of(L" \t\r\n") - first + 1);
}

// The key as a whole number; false for a missing key or a text that is no number.
bool ReadNumber(const pm::IniFile& ini, const wchar_t* key, long long& value) {
  const std::wstring text = ini.Read(kQueue, key, L"");
  if (text.empty()) return false;
  std::wistringstream stream(text);
  long long parsed = 0;
  // Reading stops at the first character that does not belong to the number, so "12 MB" gives 12.
  // The value is set only after a successful read, so on false the caller still has its own.
  if (!(stream >> parsed)) return false;
  value = parsed;
  return true;
}

// A missing or unreadable key leaves the field as it is, while a number out of range puts the
// fallback in: "optimal packet" = 512 lies below 1024, so 50000000 is used. The bounds must fit an
// int, as the accepted value is cast to one.
void ReadBounded(const pm::IniFile& ini, const wchar_t* key, long long low, long long high, int fallback,
                 int& field) {
  long long value = 0;
  if (!ReadNumber(ini, key, value)) return;
  if (value < low || value > high) {
    MainLog.WriteLog(0, L"OnlineQueueCfg: \"%s\" = %lld outside %lld..%lld, %d used", key, value, low, high,
                     fallback);
    field = fallback;
    return;
  }
  field = static_cast<int>(value);
}

}  // namespace

void OnlineQueueCfg::setDefaults() {
  // Assigning a fresh record would empty the sections too, so they are moved out before and back
  // after.
  std::vector<Section> kept = std::move(sections);
  *this = OnlineQueueCfg();
  sections = std::move(kept);
}

void OnlineQueueCfg::load(const std::wstring& path) {
  // The reset must come first: the readers leave a field alone when its key is missing, and a
  // value of the previous load would stay.
  setDefaults();
  readQueueLimits(path);
  reloadSettings(path);
}

void OnlineQueueCfg::readQueueLimits(const std::wstring& path) {
  pm::IniFile ini;
  if (!ini.Load(path)) return;
  long long mode = 0;
  // Clamped to 0..2: -3 becomes 0, 1 stays 1 and 7 becomes 2, which isOnlineMode takes as on.
  if (ReadNumber(ini, L"use queue", mode)) useQueue = mode > 1 ? 2 : static_cast<int>(std::max(mode, 0LL));
  ReadBounded(ini, L"optimal packet", 1024, 1000000000, kDefaultPacketLimit, packetLimit);
  ReadBounded(ini, L"memory packets", 0, 100, kDefaultMemoryPackets, memoryPackets);
  ReadBounded(ini, L"file packets", 1, 100000, kDefaultFilePackets, filePackets);
  const std::wstring address = ini.Read(kQueue, L"listen address", L"");
  if (address.empty()) return;
  const std::string narrow = TextToUtf8(CString(address.c_str())).str();
  in_addr parsed{};
  // inet_pton answers 1 only for a dotted IPv4 address, so a host name is refused here and the
  // address held before stays.
  if (inet_pton(AF_INET, narrow.c_str(), &parsed) != 1) {
    MainLog.WriteLog(0, L"OnlineQueueCfg: \"listen address\" = %s is no IPv4 address, %hs used", address,
                     kDefaultListenAddress);
    return;
  }
  listenAddress = narrow;
}

bool OnlineQueueCfg::writeQueueLimits(const std::wstring& path) const {
  const IniSection ini(path, kQueue);
  // The chain ends at the first failed write; the keys before it are already in the file. The
  // listen address is not written.
  return ini.writeInt(L"use queue", useQueue) && ini.writeInt(L"optimal packet", packetLimit) &&
         ini.writeInt(L"memory packets", memoryPackets) && ini.writeInt(L"file packets", filePackets);
}

void OnlineQueueCfg::readSettings(const std::wstring& path, const std::wstring& section,
                                  OnlineRegulatorCfg& settings) {
  const IniSection ini(path, section);
  for (const RegulatorKey& key : kRegulatorKeys) {
    // The record is passed in, so the same table fills the global settings and the copies made by
    // loadIds.
    std::visit(Overloaded{[&](bool OnlineRegulatorCfg::*f) { ini.readBool(key.name, settings.*f); },
                          [&](int OnlineRegulatorCfg::*f) { ini.readInt(key.name, settings.*f); },
                          [&](std::int64_t OnlineRegulatorCfg::*f) { ini.readInt64(key.name, settings.*f); },
                          [&](double OnlineRegulatorCfg::*f) { ini.readDouble(key.name, settings.*f); },
                          [&](CString OnlineRegulatorCfg::*f) { ini.readText(key.name, settings.*f); }},
               key.field);
  }
}

bool OnlineQueueCfg::writeSettings(const std::wstring& path) const {
  const IniSection ini(path, L"Regulator");
  bool ok = true;
  for (const RegulatorKey& key : kRegulatorKeys) {
    if (!key.written) continue;
    // The visit stands before "&& ok" so that the remaining keys are still written after one has
    // failed; the other way round, the first failure would skip them.
    ok = std::visit(Overloaded{[&](bool OnlineRegulatorCfg::*f) { return ini.writeByte(key.name, regulator.*f); },
                               [&](int OnlineRegulatorCfg::*f) { return ini.writeInt(key.name, regulator.*f); },
                               [&](std::int64_t OnlineRegulatorCfg::*f) {
                                 return ini.writeInt64(key.name, regulator.*f);
                               },
                               [&](double OnlineRegulatorCfg::*f) { return ini.writeDouble(key.name, regulator.*f); },
                               [&](CString OnlineRegulatorCfg::*f) { return ini.writeText(key.name, regulator.*f); }},
                    key.field) &&
         ok;
  }
  return ok;
}

void OnlineQueueCfg::loadIds(const std::wstring& path) {
  // Cleared before the file is opened, so after a failed load no override is left and find answers
  // with the global settings.
  sections.clear();
  pm::IniFile file;
  if (!file.Load(path)) {
    MainLog.WriteLog(0, L"OnlineQueueCfg::loadIds: file %s not opened (%s)", path, GetLastErrorText());
    return;
  }
  MainLog.WriteLog(0, L"OnlineQueueCfg::loadIds: file %s opened", path);
  for (const std::wstring& raw : file.GetLines()) {
    const std::wstring line = Trim(raw.substr(0, kMaxLine));
    const std::size_t open = line.find(L'[');
    const std::size_t close = open == std::wstring::npos ? std::wstring::npos : line.find(L']', open + 1);
    // Passes over lines without a bracketed name and the empty "[]".
    if (close == std::wstring::npos || close == open + 1) continue;
    const std::wstring name = line.substr(open + 1, close - open - 1);
    Section section;
    std::wistringstream list(name);
    for (std::wstring token; std::getline(list, token, L',');) {
      // Empty list items are skipped: "[101,,105]" gives the ids 101 and 105.
      if (token.empty()) continue;
      std::wistringstream number(token);
      int id = 0;
      // An item that is no number is listed as id 0. The explicit 0 also covers overflow, where
      // the stream leaves the largest or smallest int.
      if (!(number >> id)) id = 0;
      MainLog.WriteLog(0, L"OnlineQueueCfg::loadIds: id %d found in section %s", id, name);
      section.ids.push_back(id);
    }
    // The copy comes before the read, so keys the section leaves out take the global values.
    section.settings = regulator;
    readSettings(path, name, section.settings);
    sections.push_back(std::move(section));
  }
}

// The result refers into this record: loadIds destroys the sections it may point to, so use it or
// copy from it before the ids are loaded anew.
const OnlineRegulatorCfg& OnlineQueueCfg::find(int id) const {
  for (const Section& section : sections) {
    if (std::find(section.ids.begin(), section.ids.end(), id) != section.ids.end()) return section.settings;
  }
  return regulator;
}

OnlineQueueCfg& GetOnlineQueueCfg() {
  // Built on the first call, once even when threads race for it; access to its fields is not
  // locked here.
  static OnlineQueueCfg cfg;
  return cfg;
}
