#include "core/instrument/CalibChecker.h"

#include <cctype>
#include <cstdio>
#include <mutex>

#include "core/fs/Paths.h"
#include "core/log/Logger.h"
#include "core/text/ErrorTexts.h"
#include "core/values/FileTimes.h"
#include "platform/base/CrtFile.h"
#include "platform/base/LastError.h"
#include "platform/base/WinTime.h"

TranslatedTexts TranslatedCalibCheckerTexts(1);

namespace {

constexpr wchar_t kInfoFileName[] = L"calibration.txt";
constexpr wchar_t kCheckErrorHead[] = L"Error while checkig calibration info:\n";

struct CheckRecord {
  std::mutex lock;
  std::wstring folder;
  CalibChecker::State state = CalibChecker::kNotChecked;
  CalibChecker::Date calibration;
  CalibChecker::Date expiration;
};

CheckRecord& Record() {
  static CheckRecord record;
  return record;
}

void SetState(CalibChecker::State state) {
  std::lock_guard<std::mutex> guard(Record().lock);
  Record().state = state;
}

// Reads the numbers of the info file the way a C++ stream extracts them: white space
// skipped before a number, and once a read has failed every later read fails too.
class DateReader {
 public:
  explicit DateReader(std::FILE* file) : file_(file) {}

  // year-month-day; the fields that cannot be read stay 0.
  CalibChecker::Date ReadDate() {
    CalibChecker::Date date;
    ReadNumber(date.year);
    SkipPast('-');
    ReadNumber(date.month);
    SkipPast('-');
    ReadNumber(date.day);
    return date;
  }

  // Everything up to and including the delimiter; running into the end fails.
  void SkipPast(int delimiter) {
    if (failed_) return;
    int c;
    do {
      c = std::getc(file_);
    } while (c != EOF && c != delimiter);
    if (c == EOF) failed_ = true;
  }

 private:
  // An unsigned 16-bit decimal number; none, or one above 65535, fails.
  void ReadNumber(std::uint16_t& value) {
    if (failed_) return;
    int c;
    do {
      c = std::getc(file_);
    } while (c != EOF && std::isspace(c));
    if (c == '+') c = std::getc(file_);
    unsigned long number = 0;
    bool digits = false;
    for (; c != EOF && std::isdigit(c); c = std::getc(file_)) {
      digits = true;
      if (number <= 65535) number = number * 10 + static_cast<unsigned long>(c - '0');
    }
    if (c != EOF) std::ungetc(c, file_);
    if (!digits || number > 65535) {
      failed_ = true;
      return;
    }
    value = static_cast<std::uint16_t>(number);
  }

  std::FILE* file_;
  bool failed_ = false;
};

// Reads both dates and stores them; the last error of the reading is left for the caller.
CalibChecker::Date ReadDates(std::FILE* file) {
  DateReader reader(file);
  const CalibChecker::Date calibration = reader.ReadDate();
  {
    std::lock_guard<std::mutex> guard(Record().lock);
    Record().calibration = calibration;
  }
  MainLog.WriteLog(0, L"Calibchecker: calibration date = %d-%d-%d", calibration.year, calibration.month,
                   calibration.day);
  reader.SkipPast('\n');
  const CalibChecker::Date expiration = reader.ReadDate();
  {
    std::lock_guard<std::mutex> guard(Record().lock);
    Record().expiration = expiration;
  }
  MainLog.WriteLog(0, L"Calibchecker: expiration date = %d-%d-%d", expiration.year, expiration.month,
                   expiration.day);
  return expiration;
}

CString OpenFailure(const std::wstring& path) {
  const DWORD code = ::GetLastError();
  if (!FileExists(path)) {
    SetState(CalibChecker::kNoInfoFile);
    MainLog.WriteLog(0, L"Calibchecker: file doesn't exist");
    return CString();
  }
  const CString reason = GetWinErrorMessage(code);
  MainLog.WriteLog(0, L"Calibchecker: error while opening calibration info (%s)", reason);
  return CString(L"Error while opening calibration info:\n") + reason;
}

CString CompareWithToday(const CalibChecker::Date& expiration, DWORD readError) {
  if (expiration.day == 0) {
    const CString reason = readError != 0 ? GetWinErrorMessage(readError) : CString(L"bad format");
    MainLog.WriteLog(0, L"Calibchecker: failed (%s)", reason);
    return CString(kCheckErrorHead) + reason;
  }
  SYSTEMTIME midnight;
  midnight.wYear = expiration.year;
  midnight.wMonth = expiration.month;
  midnight.wDay = expiration.day;
  FILETIME expiry;
  if (!SystemTimeToFileTime(&midnight, &expiry)) {
    MainLog.WriteLog(0, L"Calibchecker: unvalid date");
    return CString(kCheckErrorHead) + L"Unvalid date";
  }
  SetState(CalibChecker::kCompared);
  // From the expiration day's midnight on the calibration is out of date.
  const FILETIME now = GetLocalFileTime();
  if (CompareFileTime(&now, &expiry) >= 0) {
    MainLog.WriteLog(0, L"Calibchecker: : calibration is out of date");
    return TranslatedCalibCheckerTexts.Get(0, kCalibrationOutOfDateText);
  }
  MainLog.WriteLog(0, L"Calibchecker: : calibration is valid");
  return CString();
}

}  // namespace

void CalibChecker::SetDataFolder(const std::wstring& folder) {
  std::lock_guard<std::mutex> guard(Record().lock);
  Record().folder = folder;
  Record().state = kNotChecked;
  Record().calibration = Date();
  Record().expiration = Date();
}

CString CalibChecker::Check() {
  std::wstring path;
  {
    std::lock_guard<std::mutex> guard(Record().lock);
    Record().state = kCheckError;
    path = JoinPath(Record().folder, kInfoFileName);
  }
  MainLog.WriteLog(0, L"Calibchecker: path = %s", path);
  std::FILE* file = _wfsopen(path.c_str(), L"r", _SH_DENYNO);
  if (!file) return OpenFailure(path);
  // Only a failure while reading may stand as the reason of a missing date, not an
  // error left over from an earlier call.
  ::SetLastError(0);
  const Date expiration = ReadDates(file);
  const DWORD readError = ::GetLastError();
  std::fclose(file);
  return CompareWithToday(expiration, readError);
}

CalibChecker::State CalibChecker::GetState() {
  std::lock_guard<std::mutex> guard(Record().lock);
  return Record().state;
}

CalibChecker::Date CalibChecker::GetCalibrationDate() {
  std::lock_guard<std::mutex> guard(Record().lock);
  return Record().calibration;
}

CalibChecker::Date CalibChecker::GetExpirationDate() {
  std::lock_guard<std::mutex> guard(Record().lock);
  return Record().expiration;
}
