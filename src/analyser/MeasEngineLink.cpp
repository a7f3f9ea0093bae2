#include "analyser/BatchMeasEngine.h"

// The measurement engine is not part of this build yet: without it the batch ends at its
// engine step.
std::unique_ptr<BatchMeasEngine> MakeBatchMeasEngine() { return nullptr; }
