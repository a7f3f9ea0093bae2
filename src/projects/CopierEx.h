#pragma once
// Copies a list of (source, target) pairs; a subclass may act before the run and before
// and after each pair, and stop the run by returning a non-zero m7100::Ret code. A
// failing step leaves a three-line failure text: source, target and the step's name.

#include <string>
#include <utility>
#include <vector>

#include "projects/LongProcess.h"

namespace m7100 {

class CopierEx : public LongProcess {
 public:
  using PathPair = std::pair<std::wstring, std::wstring>;

  CopierEx(std::vector<PathPair> pairs, bool checkFat32, ILongProcessListener* listener);
  explicit CopierEx(ILongProcessListener* listener) : CopierEx({}, false, listener) {}

  void AddPair(const std::wstring& source, const std::wstring& target) { pairs_.emplace_back(source, target); }
  void SetCheckFat32(bool check) { checkFat32_ = check; }
  const std::vector<PathPair>& GetPairs() const { return pairs_; }

  // 0 when every existing source was copied, for an empty list and on a cancel; 23 before
  // anything of a pair is written when it fails the FAT32 or free-space check; else the
  // code of the first failing step or hook.
  int Run() override;

 protected:
  // The base versions return 0.
  virtual int OnStart() { return 0; }
  virtual int OnCopyBegin(const std::wstring& source, const std::wstring& target);
  // A folder's copy, before it is declared complete (and, replacing an old one, before it
  // takes the target's name): what this adds to `copy` is there whenever the copy is.
  virtual int OnCopyFilled(const std::wstring& source, const std::wstring& copy);
  virtual int OnCopyEnd(const std::wstring& source, const std::wstring& target);

  void ReportError(const std::wstring& source, const std::wstring& target, const std::wstring& step);

 private:
  int CopyPair(const PathPair& pair);

  std::vector<PathPair> pairs_;
  bool checkFat32_ = false;
};

}  // namespace m7100
