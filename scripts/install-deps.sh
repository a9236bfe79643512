#!/usr/bin/env bash
# Installs the Debian packages the planner needs to build and run; with
# --tests also the programs the tests check exported files with.
# Quiet and idempotent: does nothing when everything is already installed.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev libpugixml-dev nlohmann-json3-dev
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins qt6-translations-l10n libgl-dev libegl-dev
  libzip-dev libcurl4-openssl-dev
  xvfb xauth x11-apps fonts-liberation
)
if [ "${1:-}" = "--tests" ]; then
  # clang and its libFuzzer build the fuzz targets of the short fuzz run.
  packages+=(imagemagick librsvg2-bin python3-ezdxf hp2xx chromium python3 clang-14 libclang-rt-14-dev
             poppler-utils emf2svg libxml2-utils xtrkcad-common librecad-data assimp-testmodels assimp-utils
             desktop-file-utils appstream shared-mime-info lintian file)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
