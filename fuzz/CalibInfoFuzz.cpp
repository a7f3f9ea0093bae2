// The instrument's calibration record "calibration.txt" (calibration date, then the date
// the calibration is valid until) checked as at start-up. A check that compared the dates
// read a real day of a real month; one that did not compare gives the reason.

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "core/instrument/CalibChecker.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::Quiet();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::wstring folder = fuzz::WriteScratchFolder(L"calibration", fuzz::AsText(data, size), {L"calibration.txt"});
  CalibChecker::SetDataFolder(folder);
  const CString message = CalibChecker::Check();
  const CalibChecker::State state = CalibChecker::GetState();
  if (state == CalibChecker::kCompared) {
    const CalibChecker::Date until = CalibChecker::GetExpirationDate();
    const std::chrono::year_month_day day{std::chrono::year(until.year), std::chrono::month(until.month),
                                          std::chrono::day(until.day)};
    if (!day.ok() || until.year < 1601) std::abort();
  } else if (state != CalibChecker::kCheckError || message.IsEmpty()) {
    std::abort();
  }
  return 0;
}
