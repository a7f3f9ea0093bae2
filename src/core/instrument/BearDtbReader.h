#pragma once
// Holder of the bearing database for the bearing search: the database is read from its
// file on the first request and kept (also when that read failed: it is then empty and
// carries its error code) until the holder is destroyed. It is a worker whose body does
// nothing; the database is read on the thread that asks for it.

#include <memory>
#include <mutex>
#include <string>

#include "core/log/Thread.h"

class BearingDatabase;

class BearDtbReader : public Thread {
 public:
  explicit BearDtbReader(std::wstring databasePath);
  ~BearDtbReader() override;

  // The same object on every call.
  BearingDatabase& GetDatabase();

 protected:
  void Run() override {}

 private:
  std::wstring path_;
  std::mutex lock_;
  std::unique_ptr<BearingDatabase> database_;
};
