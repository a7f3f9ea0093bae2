#pragma once
// The sense of all phases (the global angle-counting option) lives in the instrument's
// global options, above the analysis code; their owner installs a reader at start-up.
// Without a reader the option is off.

namespace pm {

using AnglesCountingReader = bool (*)();

void SetAnglesCountingReader(AnglesCountingReader reader);
bool AnglesCountingOn();

}  // namespace pm
