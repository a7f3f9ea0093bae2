#pragma once
// Exports one data buffer as a new one-point analyser project, as a background job.

#include <string>

#include "core/log/Ret.h"
#include "projects/Processor.h"

class MeasPlaceSetup;

namespace m7100 {
class DataBuffer;
}

class AnalyzerBufExporter : public Processor {
 public:
  ~AnalyzerBufExporter() override { EndJob(); }

  // The buffer stays the caller's and must outlive the job.
  void SetJob(const std::wstring& folder, const std::wstring& name, m7100::DataBuffer* buffer);
  void Run() override;

 private:
  std::wstring folder_;
  std::wstring name_;
  m7100::DataBuffer* buffer_ = nullptr;
};

// Writes the buffer's current record as the project folder/name: a measuring place with
// the setup (the default without one) and the buffer's measurement. 9 when the project
// exists already (nothing touched); 24 for any other failure, with everything this call
// created removed again; 0 when done.
m7100::Ret ExportBufferToProject(const std::wstring& folder, const std::wstring& name, const MeasPlaceSetup* setup,
                                 m7100::DataBuffer* buffer);
