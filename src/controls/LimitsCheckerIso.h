#pragma once
// ISO 10816 zones A to D: user-style limits kept in the entry with its machine group and
// foundation, or else the boundaries of the machine class for the measurement.

#include "controls/LimitsCheckerUser.h"

class LimitsCheckerIso : public LimitsCheckerUser {
 public:
  // Throws when neither way gives zones (no class, a measurement without ISO boundaries,
  // no alarm level).
  LimitsCheckerIso(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                   const IsoMachineClass* machineClass, AlarmPens& pens);

 private:
  void LoadFromTable(const Json::Value& entry, const Json::Value& alarms, const MeasDef& measurement,
                     const IsoMachineClass* machineClass, AlarmPens& pens);
  // "ISO 10816: Group2, rigid" on every zone, and the letters A, B, C ...
  void Describe(unsigned group, unsigned foundation);
};
