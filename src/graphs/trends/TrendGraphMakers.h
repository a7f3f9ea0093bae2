#pragma once
// Installs the makers of the static value graph kinds (overall values, filtered orbit, gap,
// order analysis, phase shift, ultrasound) in the graph factory; called once at program
// start (and by tests).

void RegisterTrendGraphMakers();
