#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: only the
# packages that dpkg does not report as installed are fetched, and the package
# lists are refreshed only then.
set -euo pipefail

PACKAGES=(
  build-essential
  cmake
  ninja-build
  ccache
  pkg-config
  googletest
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  libjsoncpp-dev
  # Eigen: the balancing solver's complex least squares (singular value decomposition).
  libeigen3-dev
  libfftw3-dev
  libftdi1-dev
  libasound2-dev
  liburing-dev
  tzdata
  libcairo2-dev
  libpango1.0-dev
  libpng-dev
  libjpeg-dev
  # GIF skin and help pictures: the distribution's GIF decoder.
  libgif-dev
  libfontconfig-dev
  libfreetype-dev
  libsdl2-dev
  libx11-dev
  fonts-liberation2
  fonts-crosextra-carlito
  fonts-roboto
  fonts-dejavu-core
  xvfb
  xauth
  xdotool
  # The desktop's own error box (a second start) is drawn by SDL with the X server's core fonts.
  xfonts-base
  # xprop: the window tests read the icon the program gives its desktop window.
  x11-utils
  xkb-data
  dosfstools
  # Help pages: a maintained HTML/CSS layout engine and the HTML parser it reads with.
  liblitehtml-dev
  libgumbo-dev
  # The PC-layout on-screen keyboard reads key symbols from the keyboard layout.
  libxkbcommon-dev
  # Its compose table combines a pending accent key with the next letter.
  libx11-data
  # Outside readers in the tests (no code of ours can prove our own writer): the exported WAV,
  # UFF and CSV files are read back by Python, the audio spectra checked with numpy; scipy is
  # there for the replay and balancing checks.
  python3
  python3-numpy
  python3-scipy
  # Sleep and shutdown inhibitors and session ends over the system bus (logind).
  libsystemd-dev
  # The tests of that link run a private bus with a fake logind on it.
  dbus-daemon
)

# `make fuzz` (not part of the tests) also needs clang with libFuzzer.
if [ "${1:-}" = "--fuzz" ]; then
  PACKAGES+=(clang-14 libclang-rt-14-dev)
fi

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
