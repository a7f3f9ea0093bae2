/*
 * Reads the bearing database on first request, holding the lock throughout, so simultaneous first
 * callers wait and get the same object.
 */
#include "core/instrument/BearDtbReader.h"

#include <utility>

#include "core/instrument/BearingDatabase.h"

BearDtbReader::BearDtbReader(std::wstring databasePath) : path_(std::move(databasePath)) {}

BearDtbReader::~BearDtbReader() { Stop(); }

BearingDatabase& BearDtbReader::GetDatabase() {
  std::lock_guard<std::mutex> guard(lock_);
  if (!database_) {
    database_ = std::make_unique<BearingDatabase>();
    database_->Read(path_);
  }
  return *database_;
}
