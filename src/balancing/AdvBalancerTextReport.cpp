/*
 * Turns a job into a plain text report and saves it under the project's name. Build collects
 * labelled lines in Lines: first the job's general data, then the trial weight handling per plane,
 * then for each run the measured values and, where there are results, the correction masses. Write
 * checks its arguments and makes the folder before it calls Build, and saves the finished text in
 * one go.
 */
#include "balancing/AdvBalancerTextReport.h"

#include "balancing/AdvBalancerData.h"
#include "balancing/AdvBalancerTexts.h"
#include "balancing/ReportFolder.h"
#include "core/fs/FileOps.h"
#include "core/fs/Paths.h"
#include "core/fs/SafeSave.h"
#include "core/log/Logger.h"
#include "core/text/TextConversion.h"
#include "core/values/FileTimes.h"
#include "settings/texts/TextsBalancing.h"
#include "texts/DateTexts.h"
#include "platform/base/LastError.h"
#include "texts/SettingStatusTexts.h"
#include "texts/UnitTexts.h"
#include "texts/ValueFormatters.h"

namespace {

// Converts each line to UTF-8 as it is added, so the text grows as bytes ready for the file. A
// label "A" with value "5" becomes "A: 5" and the line end.
class Lines {
 public:
  void Add(const CString& line) {
    text_ += TextToUtf8(line).str();
    text_ += "\r\n";
  }
  void Add(const CString& label, const CString& value) { Add(label + L": " + value); }
  // Moves the text out, so it is the last call on the object.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
};

CString Number(int value) {
  CString text;
  text.Format(L"%d", value);
  return text;
}

// Takes a copy, so the shared label text stays as it is; blanks inside the text go too, not just
// those at its ends.
CString WithoutBlanks(CString text) {
  text.Remove(L' ');
  return text;
}

CString JobFileTime(const AdvBalancerData& job) {
  const FILETIME local = GetFileModifiedFileTime(AdvBalancerData::GetJobFilePath(job.GetPath()).c_str());
  SYSTEMTIME st{};
  if (!FileTimeToSystemTime(&local, &st)) return L"???";
  return FormatDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
}

}  // namespace

std::string AdvBalancerTextReport::Build(const std::wstring& projectName, const AdvBalancerData& job,
                                         int globalAmplitudeMode) {
  const TextsBalancer& b = g_TextsBalancer;
  const int planes = job.GetPlaneCount();
  const int points = job.GetPointCount();
  // The resolved mode serves the unit text; GetRunValueInMode below is handed the unresolved
  // default instead.
  const int mode = AdvBalancerAmplitudeMode(job, globalAmplitudeMode);
  Lines lines;
  lines.Add(g_TextsBalancerProtocol.Name, CString(projectName.c_str()));
  lines.Add(WithoutBlanks(g_TextsBalancerProtocol.DateTime), JobFileTime(job));
  lines.Add(g_TextsBalancerBasicDlg.Planes, Number(planes));
  lines.Add(g_TextsBalancerBasicDlg.Points, Number(points));
  CString speed;
  speed.Format(L"%s %s", FormatDisplayValueSigned(job.GetReferenceSpeed(), false),
               FormatUnit(&job.GetSettings().speedUnit));
  lines.Add(g_TextsBalancerRotorDlg.BalancingSpeed, speed);
  lines.Add(L"");
  lines.Add(g_TextsBalancerBasicDlg.RemoveTrial);
  for (int k = 1; k <= planes; ++k) {
    // The job is asked whether the weight is kept but the line says whether it is removed, hence
    // the negation; planes count from 1 in the text and from 0 in the job.
    const bool removed = !job.IsTrialWeightKept(k - 1);
    CString label;
    label.Format(L"%s %d", b.Plane, k);
    lines.Add(label, FormatOptionalYesNo(&removed));
  }
  lines.Add(L"");
  for (int r = 0; r < job.GetRunCount(); ++r) {
    lines.Add(FormatRunName(r, planes));
    for (int j = 0; j < points; ++j) {
      CString label;
      // Points are lettered from their index: j = 0 gives A, j = 2 gives C.
      label.Format(L"%s %c", b.Point, static_cast<wchar_t>(L'A' + j));
      lines.Add(label, VibrationToText(job, job.GetRunValueInMode(r, j, globalAmplitudeMode), mode));
    }
    if (job.HasResult(r)) {
      lines.Add(L"");
      lines.Add(FormatCorrectionWeightName(r, planes));
      const int solutions = job.GetSolutionCount(r);
      for (int q = 0; q < solutions; ++q) {
        // A single solution needs no heading; the norm's name only tells several apart.
        if (solutions > 1) lines.Add(FormatNormNameOf(q));
        for (int k = 0; k < planes; ++k) {
          CString label;
          label.Format(L"%s %d", b.Plane, k + 1);
          lines.Add(label, MassToText(job, job.GetCorrectionMass(r, q, k)));
        }
      }
    }
    lines.Add(L"");
  }
  return lines.Take();
}

m7100::Ret AdvBalancerTextReport::Write(const std::wstring& folder, const std::wstring& projectName,
                                        const AdvBalancerData& job, int globalAmplitudeMode, utils::UtilsError* why) {
  // Without a folder the file would land wherever the program happens to stand.
  if (folder.empty()) return m7100::InvalidPath;
  // Checked before the folder is made, so a refused name leaves no new folder behind.
  if (!IsValidFileName(projectName)) {
    if (why) *why = ReportFolder::Why(m7100::InvalidName, projectName, m7100::NoError);
    return m7100::InvalidName;
  }
  const m7100::Ret made = ReportFolder::Make(folder, why);
  if (made != m7100::NoError) return made;
  const std::string text = Build(projectName, job, globalAmplitudeMode);
  // The ending is appended, never swapped for another: "Fan 3.1" gives "Fan 3.1.txt".
  const std::wstring path = JoinPath(folder, projectName + L".txt");
  SafeSaveOptions options;
  options.keepBackup = true;
  if (SafeSaveFileWith(path, text.data(), text.size(), options) != SafeSaveResult::Saved) {
    // Fetched straight after the failed save, since later calls, logging among them, may overwrite
    // the thread's last error.
    const DWORD systemCode = ::GetLastError();
    const m7100::Ret code = RetFromLastError(m7100::Write);
    if (why) *why = ReportFolder::WhyFailed(m7100::Write, path, systemCode, true);
    MainLog.WriteLog(0, L"Advanced balancer: report %s not saved: %d", path, static_cast<int>(code));
    return code;
  }
  return m7100::NoError;
}
