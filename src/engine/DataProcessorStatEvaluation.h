#pragma once
// Evaluations of an overall value of the same run (a static value buffer): the severities, the value in
// per cent of the reference level (level 3) of the evaluation's settings. Severity 2 adapts its levels to
// the running speed of every source result, in a private copy of its definition.

#include <memory>
#include <vector>

#include "engine/DataProcessorDependent.h"

class MeasDef;
struct SeveritySettings;
namespace m7100 {
class DataBufferStatic;
}

class DataProcessorStatEvaluation : public DataProcessorDependent {
 public:
  bool AttachOutputBuffer(m7100::DataBuffer* buffer, std::uint32_t& status, std::vector<CString>& errors,
                          std::vector<CString>* warnings) override;
  // The settings' source, which must be a static value buffer.
  bool ResolveSources(m7100::IDataBufferById* buffers) override;
  int GetOnlineValueCount() const override { return 1; }
  void ComputeOverall() override;
  void Evaluate() override;

  virtual void OnOutputAttached(m7100::DataBuffer& buffer) { (void)buffer; }
  virtual void PrepareEvaluation(m7100::DataBufferStatic& source) { (void)source; }
  virtual double ComputeValue(m7100::DataBufferStatic& source) = 0;

  m7100::DataBufferStatic* GetSourceValueBuffer() const { return source_; }

  // The value in per cent of level 3; undefined for a level 3 of 0 or a source value that is not defined.
  static double Percent(double value, const SeveritySettings& levels);

 protected:
  m7100::DataBufferStatic* output_ = nullptr;
  m7100::DataBufferStatic* source_ = nullptr;
};

class DataProcessorSeverity1 : public DataProcessorStatEvaluation {
 public:
  double ComputeValue(m7100::DataBufferStatic& source) override;
  const SeveritySettings* GetEvaluationParams() const override;
};

class DataProcessorVariableSeverity : public DataProcessorStatEvaluation {
 public:
  DataProcessorVariableSeverity();
  ~DataProcessorVariableSeverity() override;
  void OnOutputAttached(m7100::DataBuffer& buffer) override;
  const SeveritySettings* GetEvaluationParams() const override;
  const MeasDef& GetPrivateDef() const { return *def_; }

 protected:
  std::unique_ptr<MeasDef> def_;
  SeveritySettings* levels_ = nullptr;
};

class DataProcessorSeverity2 : public DataProcessorVariableSeverity {
 public:
  double ComputeValue(m7100::DataBufferStatic& source) override;
  // Levels from the base level and the source's speed: 0.22 below 10, 0.022 x speed up to 50, 1.1 above.
  void PrepareEvaluation(m7100::DataBufferStatic& source) override;
  static double SpeedFactor(double speed);
};
