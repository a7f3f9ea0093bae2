#pragma once
// Measures one point of a route project without a window: every board replays a stored
// record, the point's measurements run until the record is used up, and the results are
// saved into the project. Its error code is the process exit code; everything it reports
// goes to the main log.

#include <cstdint>
#include <memory>

#include "analyser/AnalyzerCore.h"
#include "platform/base/CString.h"

class BatchMeasEngine;

class BatchEngine {
 public:
  enum Error {
    kNoError = 0,
    kRecordPathEmpty = 1,
    kRecordNotOpened = 2,
    kProjectPathEmpty = 3,
    kProjectNotOpened = 4,
    kSetNotLoaded = 5,
    kEngineBeginInit = 6,
    kNothingToMeasure = 7,
    kEngineEndInit = 8,
    kNotStarted = 9,
    kNotSaved = 10,
    // The record holds a block that cannot be decoded: what was measured before it is
    // saved, flagged incomplete, and the code tells the run apart from a whole record's.
    kRecordDamaged = 11,
  };

  BatchEngine(const CString& recordPath, const CString& projectPath, std::uint32_t id,
              std::unique_ptr<BatchMeasEngine> engine);
  ~BatchEngine();
  BatchEngine(const BatchEngine&) = delete;
  BatchEngine& operator=(const BatchEngine&) = delete;

  // The whole job; the error code afterwards.
  int Run();
  bool OpenRecord();
  bool OpenProject();
  bool LoadSet();
  bool SetEnviroment();
  bool InitMeasEngine();
  bool StartMeasuring();
  bool MeasLoop();
  bool SaveData();

  void SetError(int code);
  int GetError() const { return error_; }
  bool IsEndOfRecord() const { return endOfRecord_; }
  // The record's damaged block after the measurement; -1 when it met none.
  std::int64_t GetDamagedBlock() const { return damagedBlock_; }
  AnalyzerCore& GetCore() { return core_; }
  // The measurements of the point holding a result not yet stored.
  int CountResults() const;

  static const wchar_t* GetErrorText(int code);
  // The symbolic name of a result code of adding a buffer to the engine.
  static const wchar_t* GetBufferErrorName(int code);
  // Milliseconds between two looks at the running engine.
  static constexpr unsigned kPollMs = 200;

 private:
  CString recordPath_;
  CString projectPath_;
  std::uint32_t id_;
  int error_ = kNoError;
  bool endOfRecord_ = false;
  std::int64_t damagedBlock_ = -1;
  AnalyzerCore core_;
  std::unique_ptr<BatchMeasEngine> engine_;
};
