#pragma once
// The inversion of the complex records of a measurement's data file (1/H of a transfer
// function): every record but the first has each pair of its real and imaginary arrays
// turned into the inverse magnitude at the same phase. The file is written anew beside the
// old one and renamed into place, so a failure leaves the old content.

#include <cstdint>
#include <string>

class MeasDef;

enum class InvertRecordsResult {
  kInverted,
  kReadFailed,      // the file cannot be read or a record cannot be parsed
  kCountsDontFit,   // a record's value count does not fit its payload or the file
  kWriteFailed,
};

// The records of the item from the start of the file up to the first record of another
// item. Nothing is written unless every record fits.
InvertRecordsResult InvertRecordsOfFile(const std::wstring& path, const MeasDef& def, std::uint32_t itemId);

// One pair: the inverse magnitude at the same phase; (0, 0) stays; a pair with a missing
// value (not finite, or the largest double) becomes missing in both.
void InvertComplexPair(double& re, double& im);
