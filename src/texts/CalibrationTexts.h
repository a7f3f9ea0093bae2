#pragma once
// The instrument's calibration date and expiration date as date texts (the about box
// shows both). The check runs first when it has not run yet; then: empty without an
// info file, "???" when the date was not read, else the date in the configured date
// order.

#include "platform/base/CString.h"

CString GetCalibrationDateText();
CString GetCalibrationExpiryText();
