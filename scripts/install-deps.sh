#!/usr/bin/env bash
# Installs, with apt-get, the Debian packages that the build, the tests and the
# game need; only those missing, with one `apt-get update` when anything is.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  # foundation: property lists (expat; libplist only for the tests), catalogs, digests, HTTP, JSON
  libexpat1-dev libplist-dev gettext libssl-dev libcurl4-openssl-dev nlohmann-json3-dev
  # UI: window, 2D drawing, text, fonts
  libsdl2-dev libx11-dev libcairo2-dev libpango1.0-dev fonts-dejavu-core
  # die: GL ES 1.1 on an EGL surfaceless context (Mesa llvmpipe), physics
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libbullet-dev
  # sound
  libopenal-dev libopenal1 libsndfile1-dev
  # resource generators (SVG to PNG) and the board render tool
  librsvg2-dev libpng-dev libfontconfig-dev
  # promotion page: HTML and CSS layout
  liblitehtml-dev
  # window tests: screenshots and real mouse and keyboard events
  xvfb xauth x11-utils imagemagick xdotool
)

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  exit 0
fi

echo "install-deps: installing ${#missing[@]} Debian packages (a few minutes the first time): ${missing[*]}" >&2
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then
  sudo_cmd=(sudo)
fi
echo "install-deps: apt-get update" >&2
"${sudo_cmd[@]}" apt-get update -q
echo "install-deps: apt-get install" >&2
# apt's own lines (Get:, Unpacking, Setting up) are the sign of life on a first run.
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "install-deps: done" >&2
