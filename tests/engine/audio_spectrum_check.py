#!/usr/bin/env python3
"""The ultrasound chain's audio series, checked with numpy's FFT: a 40 kHz tone mixed with 35 kHz gives its
two largest lines at 5 kHz and 75 kHz and nothing at 40 kHz above -40 dB of them.

Runs the engine test that hands the series over, which writes it (one value a line) where
PM_AUDIO_SERIES_OUT says."""

import os
import subprocess
import sys
import tempfile

import numpy as np

RATE = 196608.0


def main():
    test_binary = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        out = os.path.join(folder, "audio.txt")
        env = dict(os.environ, PM_AUDIO_SERIES_OUT=out)
        run = subprocess.run(
            [test_binary, "--gtest_filter=StethoscopeChannelTest.SeriesAreHandedOverEverySixteenBlocksAndTheMixMovesTheBandDown"],
            env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, check=False)
        if run.returncode != 0 or not os.path.exists(out):
            print(run.stdout)
            print("the engine test did not write the audio series")
            return 1
        audio = np.loadtxt(out)
    if audio.size != 65536:
        print(f"expected 65536 samples, got {audio.size}")
        return 1
    spectrum = np.abs(np.fft.rfft(audio * np.hanning(audio.size)))
    freqs = np.fft.rfftfreq(audio.size, 1.0 / RATE)
    # The lines: local maxima, largest first.
    peaks = [i for i in range(1, spectrum.size - 1) if spectrum[i] >= spectrum[i - 1] and spectrum[i] > spectrum[i + 1]]
    peaks.sort(key=lambda i: spectrum[i], reverse=True)
    top = sorted(freqs[i] for i in peaks[:2])
    resolution = RATE / audio.size
    failures = []
    for found, wanted in zip(top, (5000.0, 75000.0)):
        if abs(found - wanted) > 2 * resolution:
            failures.append(f"line at {found:.1f} Hz, expected {wanted:.0f} Hz")
    weakest = min(spectrum[i] for i in peaks[:2])
    near40 = spectrum[np.abs(freqs - 40000.0) <= 2 * resolution].max()
    level = 20.0 * np.log10(near40 / weakest)
    if level > -40.0:
        failures.append(f"40 kHz at {level:.1f} dB of the lines")
    print(f"lines at {top[0]:.1f} Hz and {top[1]:.1f} Hz; 40 kHz at {level:.1f} dB")
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
