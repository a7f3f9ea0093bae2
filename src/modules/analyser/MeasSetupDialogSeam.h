#pragma once
// The measurement setup dialog as the analyser page opens it: one replaceable function, so
// that the page stands without the dialogs layer's windows. The program installs the real
// dialog at start; tests install a scripted one. Without one, nothing is edited.

#include <functional>

#include "platform/base/WinTypes.h"

class MeasurementSetup;
class MeasDefLimits;

// The dialog's inputs: the setup (edited in place on OK), the limits of the definitions,
// view-only, whether "All Channels" is offered, octave-only, and whether the boards' run-time
// state is left as it is. True after OK; allChannelsOut (when given) takes the "All Channels"
// answer.
using MeasSetupDialogRunner =
    std::function<bool(MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly, bool allChannelsAllowed,
                       bool octaveOnly, bool keepBoards, BYTE* allChannelsOut)>;

// Installs the runner (an empty one restores the default); returns the one it replaces.
MeasSetupDialogRunner SetMeasSetupDialogRunner(MeasSetupDialogRunner runner);

bool RunMeasSetupDialog(MeasurementSetup& setup, const MeasDefLimits* limits, bool viewOnly, bool allChannelsAllowed,
                        bool octaveOnly, bool keepBoards, BYTE* allChannelsOut);
