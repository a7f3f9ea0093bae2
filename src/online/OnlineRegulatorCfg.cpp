/*
 * Sets the values a regulator starts with until others are assigned; the constructor relies on it,
 * because the plain number and flag members have no initialisers and one left out here would start
 * indeterminate.
 */
#include "online/OnlineRegulatorCfg.h"

void OnlineRegulatorCfg::setDefaults() {
  allReadings = false;
  checkHeads = true;
  shortDynamicMaxSamples = 4096;
  staticsIntervalSave = 21600;
  shortDynamicsIntervalSave = 21600;
  longDynamicsIntervalSave = 21600;
  adaptive = true;
  intervalCheckChanges = 21600;
  intervalCheckRunups = 86400;
  min = CString(L"\u00B5m,5;mm/s,0.5;g,0.3;mV,5;Hz,0.01");
  rel = CString(L"0.05,0.1,0.2,0.5");
  abs = CString(L"\u00B5m,10;mm/s,0.3;g,0.5;mV,5;Hz,0.5");
  nMaxAbs = 50;
  nMaxRel = 0.15;
  nMinRel = 0.3;
  signsRel = 0.2;
  runupsMax = 5;
  runupsMin = 2;
  log = 0;
  logLines = 5000;
  param = 1;
  summaryInterval = 3600;
  delayAfterMin = 0;
  alwaysSaveFirstAfterCondition = true;
  minInterval = 0;
}
