#pragma once
// The table of the save and delete sweep: every command of a user that writes or deletes a
// file, and the writes of the page-side code that no command gives.

#include <string>
#include <vector>

namespace pm::test {

struct SaveCommand {
  const char* command;               // what the user does
  const char* place;                 // the page or dialog that gives it
  std::vector<std::string> callers;  // the page-side functions that write for it (WriteCaller keys)
  const char* driver;                // "Suite.Test" that drives it with the fault switch on; "" none yet
};

struct InternalWrite {
  const char* caller;  // a WriteCaller key
  const char* reason;  // why it needs no box of its own
};

const std::vector<SaveCommand>& SaveCommands();
const std::vector<InternalWrite>& InternalWrites();

}  // namespace pm::test
