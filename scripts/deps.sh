#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need, when any is missing.
# clang 14 and its runtime libraries (libFuzzer, the sanitizers) build the fuzz targets;
# python3-ezdxf writes the DXF drawings the import tests read.
CORVANE_PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-pdf-dev libqt6sql6-sqlite
  libhidapi-dev libdxflib-dev libsodium-dev
  python3-ezdxf
  libmodbus-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core
  # The print tests read back the PDFs they print (pdftotext, pdftoppm).
  poppler-utils
  clang-14 libclang-rt-14-dev
  # A Modbus RTU server on a pseudo-terminal pair, for the TECO drive link's tests.
  python3-pymodbus python3-serial-asyncio
  # An X server of a test's own and keys typed into the program: the save under a file-size
  # limit is tried through the program's own windows.
  xvfb xdotool
  # The held jog key: the X server's own key repeat, asked for without its releases, and tried
  # through Xvfb with the repeat set (xset).
  libxcb-xkb-dev x11-xserver-utils
  # The source of the decimal-comma locale (de_DE) the number tests also run under; the build
  # makes it with localedef, so the machine needs no locale of its own.
  locales
)

corvane_install_deps() {
  local missing=()
  local p
  for p in "${CORVANE_PACKAGES[@]}" "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures (once) and builds the given targets in the shared build folder.
corvane_build() {
  local root build werror
  root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  build="$root/build"
  werror=OFF
  # Paths relative to the checkout, so that a fresh clone elsewhere reuses the compiled objects.
  export CCACHE_BASEDIR="$root"
  if [ -n "${CI:-}" ]; then werror=ON; fi
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCORVANE_WERROR="$werror" >/dev/null
  cmake --build "$build" "$@"
}
