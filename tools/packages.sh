# Sourced by ./play and ./test: installs the Debian packages a command
# needs, idempotently. Nothing happens when every package is present; else
# one `apt-get update` and one `apt-get install -y` (through sudo when not
# root). When neither works it says what to install and stops.
cf_ensure_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local run=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      run=(sudo)
    else
      echo "error: these packages are missing and neither root nor sudo is available:" >&2
      echo "  ${missing[*]}" >&2
      echo "install them (apt-get install ${missing[*]}) and run again" >&2
      return 1
    fi
  fi
  if ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q; then
    echo "error: apt-get update failed; install by hand: ${missing[*]}" >&2
    return 1
  fi
  if ! "${run[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"; then
    echo "error: apt-get install failed for: ${missing[*]}" >&2
    return 1
  fi
}

# What every native build needs.
CF_BUILD_PACKAGES=(cmake ninja-build g++ make pkg-config nlohmann-json3-dev libstb-dev fonts-dejavu-core
  libgles-dev libegl-dev libegl-mesa0 libgl1-mesa-dri libglfw3-dev libopenal-dev libcpp-httplib-dev libcurl4-openssl-dev
  libbrotli-dev zlib1g-dev)
# What the web build needs (Debian's emscripten brings node along).
CF_WEB_PACKAGES=(emscripten)
# What the tests need on top.
CF_TEST_PACKAGES=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang-14 libclang-rt-14-dev
  "${CF_WEB_PACKAGES[@]}" chromium curl)

# npm for the web test: a machine may already have node and npm from
# elsewhere (a node distribution's own package, which conflicts with
# Debian's npm), so the command is checked, not the package.
cf_ensure_npm() {
  command -v npm >/dev/null 2>&1 || cf_ensure_packages nodejs npm
}
