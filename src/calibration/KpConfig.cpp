/*
 * Moves the calibration settings between their records and flat key/value text, and copies whole
 * configurations between holders. Each nested record has a reader and a writer that extend the
 * caller's prefix with the same names, so a key is the path of names down to its field. Functions
 * for composite records only pass a longer prefix on; those for the leaf records touch the map or
 * the list. The stamp is neither read nor written, so code that fills a configuration from a map
 * has to give it a new stamp before CopyIfNewer can tell it from the old one.
 */
#include "calibration/KpConfig.h"

// Tests for inequality, not for order: a source with stamp 5 replaces a destination with stamp 9
// too, so a wrapped tick count does no harm. Contents changed under an unchanged stamp are not
// noticed. A source still at the default stamp 0 is not copied into a fresh destination, which
// also has 0.
bool KpConfig::CopyIfNewer(const KpConfig& source, KpConfig& destination) {
  if (source.stamp == destination.stamp) return false;
  destination = source;
  return true;
}

// Adds a name of its own to the prefix for each part, whereas WriteDevice, WriteOutput and
// WriteMeas use their prefix as given; their caller must compose the full prefix first for Read to
// find the items again.
void KpConfig::Read(const KeyValueMap& map, const CString& prefix, KpConfig& config) {
  ReadDevice(map, ComposeKey(prefix, L"meas"), config.device);
  ReadOutput(map, ComposeKey(prefix, L"kt9"), config.output);
  ReadMeas(map, ComposeKey(prefix, L"output"), config.meas);
}

// The input record is stored under "board", not under its member name. WriteDevice uses the same
// four names; renaming one on one side only would leave that part at its previous values without
// any error.
void KpConfig::ReadDevice(const KeyValueMap& map, const CString& prefix, KpDevice& part) {
  ReadSensor(map, ComposeKey(prefix, L"sensor"), part.sensor);
  ReadInput(map, ComposeKey(prefix, L"board"), part.input);
  ReadFilters(map, ComposeKey(prefix, L"filters"), part.filters);
  ReadProc(map, ComposeKey(prefix, L"proc"), part.proc);
}

// With a non-empty file, KpSensitivities takes the sensitivity from that file's table and the
// value read here is not used; with an empty file this value counts.
void KpConfig::ReadSensor(const KeyValueMap& map, const CString& prefix, KpSensor& part) {
  GetKeyValue(map, ComposeKey(prefix, L"file"), part.file);
  GetKeyValue(map, ComposeKey(prefix, L"sensitivity"), part.sensitivity);
  GetKeyValue(map, ComposeKey(prefix, L"unit"), part.unit);
}

// KpEngine::SameBoardPart compares exactly these four fields to decide whether the board must be
// set up anew, so a further field that affects the board has to be added there as well.
void KpConfig::ReadInput(const KeyValueMap& map, const CString& prefix, KpInput& part) {
  GetKeyValue(map, ComposeKey(prefix, L"fsc"), part.fsc);
  GetKeyValue(map, ComposeKey(prefix, L"channel"), part.channel);
  GetKeyValue(map, ComposeKey(prefix, L"icp"), part.icp);
  GetKeyValue(map, ComposeKey(prefix, L"turnOffHipass"), part.turnOffHipass);
}

// KpFilterChain builds no low-pass for an lp of 0, but an hp of 0 still gives a 1 Hz high-pass
// when the units call for integration.
void KpConfig::ReadFilters(const KeyValueMap& map, const CString& prefix, KpFilters& part) {
  GetKeyValue(map, ComposeKey(prefix, L"useDcCanceler"), part.useDcCanceler);
  GetKeyValue(map, ComposeKey(prefix, L"useFir"), part.useFir);
  GetKeyValue(map, ComposeKey(prefix, L"hp"), part.hp);
  GetKeyValue(map, ComposeKey(prefix, L"lp"), part.lp);
  GetKeyValue(map, ComposeKey(prefix, L"useEnvelope"), part.useEnvelope);
}

// Nothing is range-checked while reading; KpEngine::CheckConfig later rejects lengths and counts
// beyond its limits. useSettlingHann is a mode from 0 to 2, not a flag, despite its name.
void KpConfig::ReadProc(const KeyValueMap& map, const CString& prefix, KpProc& part) {
  GetKeyValue(map, ComposeKey(prefix, L"settlingLen"), part.settlingLen);
  GetKeyValue(map, ComposeKey(prefix, L"measLen"), part.measLen);
  GetKeyValue(map, ComposeKey(prefix, L"measCnt"), part.measCnt);
  GetKeyValue(map, ComposeKey(prefix, L"useSettlingHann"), part.useSettlingHann);
  GetKeyValue(map, ComposeKey(prefix, L"viewPeriods"), part.viewPeriods);
}

// This unit is the one results are expressed in. The sensor has its own "unit" key, and only the
// prefix keeps the two apart.
void KpConfig::ReadMeas(const KeyValueMap& map, const CString& prefix, KpMeas& part) {
  GetKeyValue(map, ComposeKey(prefix, L"value"), part.value);
  GetKeyValue(map, ComposeKey(prefix, L"unit"), part.unit);
  GetKeyValue(map, ComposeKey(prefix, L"tolerance"), part.tolerance);
  GetKeyValue(map, ComposeKey(prefix, L"maxDvt"), part.maxDvt);
}

void KpConfig::ReadOutput(const KeyValueMap& map, const CString& prefix, KpOutput& part) {
  GetKeyValue(map, ComposeKey(prefix, L"view"), part.view);
  GetKeyValue(map, ComposeKey(prefix, L"exportCsv"), part.exportCsv);
  GetKeyValue(map, ComposeKey(prefix, L"csvPath"), part.csvPath);
}

// Not reached from Read, since KpPort is no member of KpConfig: the caller reads it separately,
// under a prefix of its own.
void KpConfig::ReadPort(const KeyValueMap& map, const CString& prefix, KpPort& part) {
  GetKeyValue(map, ComposeKey(prefix, L"descriptor"), part.descriptor);
  GetKeyValue(map, ComposeKey(prefix, L"baud"), part.baud);
}

// Items are appended in the order of these calls, which fixes the order of the text; the readers
// look fields up by key and do not depend on it.
void KpConfig::WriteDevice(TextList& list, const CString& prefix, const wchar_t* separator, const KpDevice& part) {
  WriteSensor(list, ComposeKey(prefix, L"sensor"), separator, part.sensor);
  WriteInput(list, ComposeKey(prefix, L"board"), separator, part.input);
  WriteFilters(list, ComposeKey(prefix, L"filters"), separator, part.filters);
  WriteProc(list, ComposeKey(prefix, L"proc"), separator, part.proc);
}

void KpConfig::WriteSensor(TextList& list, const CString& prefix, const wchar_t* separator, const KpSensor& part) {
  PutKeyValue(list, ComposeKey(prefix, L"file"), separator, part.file);
  PutKeyValue(list, ComposeKey(prefix, L"sensitivity"), separator, part.sensitivity);
  PutKeyValue(list, ComposeKey(prefix, L"unit"), separator, part.unit);
}

void KpConfig::WriteInput(TextList& list, const CString& prefix, const wchar_t* separator, const KpInput& part) {
  PutKeyValue(list, ComposeKey(prefix, L"fsc"), separator, part.fsc);
  PutKeyValue(list, ComposeKey(prefix, L"channel"), separator, part.channel);
  PutKeyValue(list, ComposeKey(prefix, L"icp"), separator, part.icp);
  PutKeyValue(list, ComposeKey(prefix, L"turnOffHipass"), separator, part.turnOffHipass);
}

void KpConfig::WriteFilters(TextList& list, const CString& prefix, const wchar_t* separator, const KpFilters& part) {
  PutKeyValue(list, ComposeKey(prefix, L"useDcCanceler"), separator, part.useDcCanceler);
  PutKeyValue(list, ComposeKey(prefix, L"useFir"), separator, part.useFir);
  PutKeyValue(list, ComposeKey(prefix, L"hp"), separator, part.hp);
  PutKeyValue(list, ComposeKey(prefix, L"lp"), separator, part.lp);
  PutKeyValue(list, ComposeKey(prefix, L"useEnvelope"), separator, part.useEnvelope);
}

void KpConfig::WriteProc(TextList& list, const CString& prefix, const wchar_t* separator, const KpProc& part) {
  PutKeyValue(list, ComposeKey(prefix, L"settlingLen"), separator, part.settlingLen);
  PutKeyValue(list, ComposeKey(prefix, L"measLen"), separator, part.measLen);
  PutKeyValue(list, ComposeKey(prefix, L"measCnt"), separator, part.measCnt);
  PutKeyValue(list, ComposeKey(prefix, L"useSettlingHann"), separator, part.useSettlingHann);
  PutKeyValue(list, ComposeKey(prefix, L"viewPeriods"), separator, part.viewPeriods);
}

void KpConfig::WriteMeas(TextList& list, const CString& prefix, const wchar_t* separator, const KpMeas& part) {
  PutKeyValue(list, ComposeKey(prefix, L"value"), separator, part.value);
  PutKeyValue(list, ComposeKey(prefix, L"unit"), separator, part.unit);
  PutKeyValue(list, ComposeKey(prefix, L"tolerance"), separator, part.tolerance);
  PutKeyValue(list, ComposeKey(prefix, L"maxDvt"), separator, part.maxDvt);
}

void KpConfig::WriteOutput(TextList& list, const CString& prefix, const wchar_t* separator, const KpOutput& part) {
  PutKeyValue(list, ComposeKey(prefix, L"view"), separator, part.view);
  PutKeyValue(list, ComposeKey(prefix, L"exportCsv"), separator, part.exportCsv);
  PutKeyValue(list, ComposeKey(prefix, L"csvPath"), separator, part.csvPath);
}

void KpConfig::WritePort(TextList& list, const CString& prefix, const wchar_t* separator, const KpPort& part) {
  PutKeyValue(list, ComposeKey(prefix, L"descriptor"), separator, part.descriptor);
  PutKeyValue(list, ComposeKey(prefix, L"baud"), separator, part.baud);
}
