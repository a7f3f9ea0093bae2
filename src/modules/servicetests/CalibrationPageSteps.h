#pragma once
// The steps the three calibration pages share: reading and writing the board's calibration
// block with the texts the technician sees, the "not default" question before a
// calibration, and the list of new constants with its write question.

#include "calibration/CalibrationBlock.h"
#include "platform/base/CString.h"

// Reads the block; "Error while reading flash!" and false on failure.
bool ReadBlockOrTell(CalibrationBlock& block);
// Writes and verifies under the notice "Writing": "Writing successful", "Error while
// reading flash!" (write or read-back failed) or "Error while verification!".
bool WriteBlockOrTell(const CalibrationBlock& block);
// Before a calibration: when a listed value was not neutral, asks the question with the
// list as its detail; only Yes and a successful write let the start go on.
bool WriteDefaultsIfAsked(bool anyNotDefault, const CString& question, const CString& list,
                          const CalibrationBlock& block);
// One line of the new constants: the head, "WARNING" when flagged, a line break.
void AddConstantLine(CString& list, const CString& head, bool warning);
// After the evaluation: with every value storable asks the question (list as detail) and
// writes on Yes; otherwise shows the list with OK and writes nothing. True when written.
bool OfferWrite(const CString& question, const CString& list, bool storable, const CalibrationBlock& block);
// Outside [low, high], or no finite number.
bool OutsideBand(double value, double low, double high);
