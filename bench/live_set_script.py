#!/usr/bin/python3
"""The live set of BM_LiveDeviceLoop (bench/LiveLoopBench.cpp) done by a plain numpy/scipy script: the yardstick
of the program's figure (program CPU / this script's CPU for the same seconds of signal).

Four channels at 196608 Hz in blocks of 24576 samples, each through the board's 0.1 Hz rate high-pass, then per
channel, with the program's own decimation tables (read from src/analysis/filters/FilterTables.cpp):
  - a spectrum of 3200 lines 0..25600 Hz: decimated by 3 to 65536 Hz (175 taps), 8192 points, hanning,
    50 % overlap, power, 4 averages, started again without end;
  - an overall RMS 10..1000 Hz: decimated by 3 and four times by 2 to 4096 Hz (175 and 117 taps), a 10 Hz
    high-pass and a 1000 Hz low-pass (10th-order Butterworth sections each), RMS of 8192 samples;
  - a waveform of 8192 samples at 196608 Hz, copied out whenever complete.
Every filter keeps its state from block to block; the decimations compute only the kept outputs (polyphase).
Making the signal is not counted. Prints the script's CPU milliseconds per second of signal.

Run from the top of the checkout:  /usr/bin/python3 bench/live_set_script.py [seconds of signal]
It needs Debian's python3-numpy and python3-scipy (scripts/install-deps.sh installs them).
"""

import os
import re
import sys
import time

import numpy as np
from scipy import signal

RATE = 196608
BLOCK = 24576
CHANNELS = 4
TOP = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))


def table(name):
    text = open(os.path.join(TOP, "src", "analysis", "filters", "FilterTables.cpp")).read()
    body = re.search(name + r"\[\d+\] = \{(.*?)\};", text, re.S).group(1)
    return np.array([float(v) for v in body.replace("\n", " ").split(",") if v.strip()])


class Decimator:
    """Every factor-th output of the FIR over the stream, only those computed."""

    def __init__(self, taps, factor):
        self.taps = taps
        self.factor = factor
        self.history = np.zeros(len(taps) - 1)

    def run(self, x):
        joined = np.concatenate((self.history, x))
        self.history = joined[len(joined) - (len(self.taps) - 1):]
        # Outputs at joined indices len(taps) - 1, + factor, ... (the block's first sample on): scipy's polyphase
        # loop, faster over these blocks than overlap-add FFT convolution or lfilter (measured).
        y = signal.upfirdn(self.taps, joined, down=self.factor)
        first = (len(self.taps) - 1 + self.factor - 1) // self.factor
        return y[first:first + len(x) // self.factor]


class Sections:
    def __init__(self, sos):
        self.sos = sos
        self.zi = np.zeros((sos.shape[0], 2))

    def run(self, x):
        y, self.zi = signal.sosfilt(self.sos, x, zi=self.zi)
        return y


class Channel:
    def __init__(self, by3, by2):
        p = np.exp(-2 * np.pi * 0.1 / RATE)
        self.rate_b, self.rate_a = np.array([1.0, -1.0]), np.array([1.0, -p])
        self.rate_zi = np.zeros(1)
        self.spectrum_down = Decimator(by3, 3)
        self.rms_down = [Decimator(by3, 3)] + [Decimator(by2, 2) for _ in range(4)]
        self.high = Sections(signal.butter(10, 10.0, "highpass", fs=4096, output="sos"))
        self.low = Sections(signal.butter(10, 1000.0, "lowpass", fs=4096, output="sos"))
        self.window = np.hanning(8192)
        self.spectrum_in = np.zeros(0)
        self.average = np.zeros(4097)
        self.averaged = 0
        self.rms_in = np.zeros(0)
        self.wave_in = np.zeros(0)
        self.results = 0

    def block(self, x):
        x, self.rate_zi = signal.lfilter(self.rate_b, self.rate_a, x, zi=self.rate_zi)
        self.spectrum(self.spectrum_down.run(x))
        y = x
        for d in self.rms_down:
            y = d.run(y)
        self.rms(self.low.run(self.high.run(y)))
        self.waveform(x)

    def spectrum(self, x):
        self.spectrum_in = np.concatenate((self.spectrum_in, x))
        while len(self.spectrum_in) >= 8192:
            power = np.abs(np.fft.rfft(self.spectrum_in[:8192] * self.window)) ** 2
            self.averaged += 1
            self.average += (power - self.average) / self.averaged
            if self.averaged == 4:
                self.results += 1
                self.average = np.zeros(4097)
                self.averaged = 0
            self.spectrum_in = self.spectrum_in[4096:]

    def rms(self, x):
        self.rms_in = np.concatenate((self.rms_in, x))
        while len(self.rms_in) >= 8192:
            self.results += np.sqrt(np.mean(self.rms_in[:8192] ** 2)) > 0
            self.rms_in = self.rms_in[8192:]

    def waveform(self, x):
        self.wave_in = np.concatenate((self.wave_in, x))
        while len(self.wave_in) >= 8192:
            self.results += np.copy(self.wave_in[:8192]).size > 0
            self.wave_in = self.wave_in[8192:]


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 20.0
    blocks = int(seconds * RATE / BLOCK)
    by3, by2 = table("kDecimateBy3Taps"), table("kDecimateBy2Taps")
    channels = [Channel(by3, by2) for _ in range(CHANNELS)]
    random = np.random.default_rng(11)
    t = np.arange(BLOCK) / RATE
    stream = [[np.sin(2 * np.pi * 48.0 * (c + 1) * (t + b * BLOCK / RATE)) + random.normal(0.0, 0.1, BLOCK)
               for b in range(16)] for c in range(CHANNELS)]
    cpu = 0.0
    for b in range(blocks):
        start = time.process_time()
        for c, channel in enumerate(channels):
            channel.block(stream[c][b % 16])
        cpu += time.process_time() - start
    signal_seconds = blocks * BLOCK / RATE
    print(f"script: {signal_seconds:.1f} s of signal in {cpu:.3f} s of CPU: "
          f"cpu_ms_per_s {cpu / signal_seconds * 1e3:.3f}, realtime_x {signal_seconds / cpu:.1f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
