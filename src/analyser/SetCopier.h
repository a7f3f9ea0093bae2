#pragma once
// Copies measuring places of the open project, each with its measurements, as new
// one-point projects into a target folder. Every failure is one question; only Cancel
// ends the job.

#include <cstdint>
#include <string>
#include <vector>

#include "projects/Processor.h"

namespace m7100 {
class ProjectAnalyser;
}

class SetCopier : public Processor {
 public:
  ~SetCopier() override { EndJob(); }

  // The caller keeps the list, the tree and the folder alive until the job has ended.
  void SetJob(const std::vector<std::uint32_t>* ids, m7100::ProjectAnalyser* tree, const std::wstring* target);
  const wchar_t* GetItemName() override;
  bool IsNameAccepted(const wchar_t* name) override;
  void Run() override;

 private:
  // False when the user cancelled.
  bool CopyOne(std::uint32_t id, std::int64_t position);

  const std::vector<std::uint32_t>* ids_ = nullptr;
  m7100::ProjectAnalyser* tree_ = nullptr;
  const std::wstring* target_ = nullptr;
  std::wstring current_;
};
