#pragma once
// Copies whole one-point analyser projects from one module folder into another (between
// the run-up and the analyser folders). Every failure is one question; only Cancel ends
// the job. Measured data are not copied.

#include <string>
#include <vector>

#include "projects/Processor.h"

class AnalyzerCopier : public Processor {
 public:
  ~AnalyzerCopier() override { EndJob(); }

  // The caller keeps the list and the folders alive until the job has ended.
  void SetJob(const std::vector<std::wstring>* names, const std::wstring* source, const std::wstring* target);
  const wchar_t* GetItemName() override;
  bool IsNameAccepted(const wchar_t* name) override;
  void Run() override;

 private:
  enum class Outcome { kCancelled, kSkipped, kCopied };
  Outcome CopyOne(const std::wstring& name);

  const std::vector<std::wstring>* names_ = nullptr;
  const std::wstring* source_ = nullptr;
  const std::wstring* target_ = nullptr;
  std::wstring current_;
};

// What the copy jobs do with a target that exists: the question and its answer. True
// when the copy may go on (under name, which a rename changes); false to skip it; sets
// cancelled on Cancel.
bool ResolveExistingTarget(Processor& job, const std::wstring& folder, std::wstring& name, bool& cancelled);
