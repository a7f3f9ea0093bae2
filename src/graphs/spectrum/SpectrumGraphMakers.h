#pragma once
// Installs the makers of the spectrum, cepstrum and time-waveform graphs in the graph
// factory. Called once at program start (and by tests).

void RegisterSpectrumGraphMakers();
