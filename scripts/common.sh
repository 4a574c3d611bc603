# Shared by scripts/test and scripts/run: installs what is missing and builds.
# Sourced, not run.

SERIVOX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages the build, the tests and the window need.
SERIVOX_PACKAGES=(
    cmake g++ ninja-build git pkg-config
    libgtest-dev googletest libbenchmark-dev
    qt6-base-dev qt6-multimedia-dev qt6-charts-dev qt6-svg-dev libgl-dev
    fonts-liberation locales nasm povray make
    # Installing and packaging, and their checks.
    help2man mandoc desktop-file-utils appstream shared-mime-info
    bash-completion dpkg-dev file
)

serivox_missing_packages() {
    local pkg missing=()
    for pkg in "${SERIVOX_PACKAGES[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

serivox_install() {
    local missing
    missing=$(serivox_missing_packages)
    if [ -n "$missing" ]; then
        if [ "$(id -u)" -ne 0 ]; then
            echo "Serivox needs these packages; install them first:" >&2
            echo "  sudo apt-get install $missing" >&2
            exit 1
        fi
        echo "Installing: $missing"
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
    fi
    # A decimal-comma locale for the test that proves number text never
    # follows the process locale. Without root the test skips visibly.
    if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
        if [ "$(id -u)" -eq 0 ]; then
            sed -i 's/^# *\(de_DE.UTF-8 UTF-8\)/\1/' /etc/locale.gen
            grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >> /etc/locale.gen
            locale-gen >/dev/null
        fi
    fi
}

# serivox_build DIR BUILD_TYPE [EXTRA_FLAGS]
serivox_build() {
    local dir="$SERIVOX_ROOT/$1" type="$2" flags="${3:-}"
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$SERIVOX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
            -DCMAKE_CXX_FLAGS="$flags" \
            -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags"
    fi
    cmake --build "$dir"
}
