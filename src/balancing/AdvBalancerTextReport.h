#pragma once
// The advanced balancer's text report: the job's input values and results as UTF-8
// lines ending "\r\n", in "<project name>.txt" of the given folder. The file appears
// whole or not at all.

#include <string>

#include "core/log/Ret.h"

namespace utils {
class UtilsError;
}

class AdvBalancerData;

class AdvBalancerTextReport {
 public:
  // 11 for an empty folder, 12 for a project name that is no plain file name (a path
  // separator, "." or ".."), DirNotCreated when the folder cannot be made or a file stands
  // in its place, 24 (23 for a full disc) when the file cannot be saved; nothing is written
  // then, and why (when given) tells the user the path and the cause.
  static m7100::Ret Write(const std::wstring& folder, const std::wstring& projectName, const AdvBalancerData& job,
                          int globalAmplitudeMode, utils::UtilsError* why = nullptr);
  // The report's text.
  static std::string Build(const std::wstring& projectName, const AdvBalancerData& job, int globalAmplitudeMode);
};
