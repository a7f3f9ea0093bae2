#pragma once
// The settings of one on-line regulator: when a measurement's values are stored into the
// packet queue. Values marked "kept" are read and written back but steer nothing.

#include <cstdint>

#include "platform/base/CString.h"

class OnlineRegulatorCfg {
 public:
  OnlineRegulatorCfg() { setDefaults(); }
  void setDefaults();

  bool allReadings;
  bool checkHeads;  // kept
  int shortDynamicMaxSamples;
  std::int64_t staticsIntervalSave;  // seconds
  std::int64_t shortDynamicsIntervalSave;
  std::int64_t longDynamicsIntervalSave;
  bool adaptive;
  std::int64_t intervalCheckChanges;  // kept
  std::int64_t intervalCheckRunups;   // kept
  CString min;
  CString rel;
  CString abs;
  int nMaxAbs;        // kept
  double nMaxRel;     // kept
  double nMinRel;     // kept
  double signsRel;    // kept
  int runupsMax;      // kept
  int runupsMin;      // kept
  int log;            // 0 off, 1 stored records, 2 and above every record
  int logLines;
  int param;          // kept
  int summaryInterval;  // kept
  int delayAfterMin;    // seconds
  bool alwaysSaveFirstAfterCondition;
  std::int64_t minInterval;  // seconds
};
