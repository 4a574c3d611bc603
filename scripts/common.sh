# Shared by scripts/test and scripts/run: installs what is missing and builds.
# Sourced, not run.

SERIVOX_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian packages for building the program and starting the window
# (scripts/run).
SERIVOX_RUN_PACKAGES=(
    cmake g++ ninja-build git pkg-config
    qt6-base-dev qt6-multimedia-dev qt6-charts-dev qt6-svg-dev libgl-dev
    # toml++: the reader of text projects (NAME.serivox.toml).
    libtomlplusplus-dev
    fonts-liberation
    # The control pictures (␍, ␛) that the window shows for control
    # characters, on a desktop as in the window tests' screenshots.
    fonts-symbola
)

# What the tests, the benchmarks, installing and packaging add (scripts/test).
SERIVOX_TEST_PACKAGES=(
    libgtest-dev googletest libbenchmark-dev
    locales nasm povray make
    # Installing and packaging, and their checks.
    help2man mandoc desktop-file-utils appstream shared-mime-info
    bash-completion dpkg-dev file
    # The fuzz build: Clang with its libFuzzer and sanitizer runtimes, of the
    # same version.
    clang libclang-rt-dev
    # The real readers of the exports that tests/interop runs (Intel HEX and
    # S-records, MIF, Verilog, VHDL, Rust and its formatter, which Debian
    # ships apart from rustc), and the AVR toolchain that builds a firmware
    # with its tables in flash. The window and serivox-gen need none of them.
    srecord python3-intelhex iverilog ghdl rustc rustfmt
    gcc-avr avr-libc binutils-avr
)

# serivox_missing_packages PACKAGE...: those not installed.
serivox_missing_packages() {
    local pkg missing=()
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    echo "${missing[@]}"
}

# serivox_install [run]: installs what is missing, for everything, or with
# "run" only for building and starting the window.
serivox_install() {
    local missing packages=("${SERIVOX_RUN_PACKAGES[@]}")
    [ "${1:-}" = run ] || packages+=("${SERIVOX_TEST_PACKAGES[@]}")
    missing=$(serivox_missing_packages "${packages[@]}")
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
    [ "${1:-}" = run ] && return 0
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

# serivox_build DIR BUILD_TYPE [EXTRA_FLAGS [TARGET...]]
# Without a target everything is built, the tests included. A tree that is
# first configured for targets leaves out the tests, the benchmarks and the
# installing rules, whose packages scripts/run does not install; building it
# whole later configures them in.
serivox_build() {
    local dir="$SERIVOX_ROOT/$1" type="$2" flags="${3:-}"
    shift $(($# < 3 ? $# : 3))
    local whole=ON
    [ $# -gt 0 ] && whole=OFF
    if [ ! -f "$dir/build.ninja" ] ||
        { [ $whole = ON ] && grep -q '^SERIVOX_BUILD_TESTS:BOOL=OFF' "$dir/CMakeCache.txt"; }; then
        cmake -S "$SERIVOX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" \
            -DCMAKE_CXX_FLAGS="$flags" \
            -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
            -DSERIVOX_BUILD_TESTS=$whole -DSERIVOX_BUILD_BENCH=$whole -DSERIVOX_BUILD_DIST=$whole
    fi
    if [ $# -gt 0 ]; then
        cmake --build "$dir" --target "$@"
    else
        cmake --build "$dir"
    fi
}

# The fuzz targets of tests/fuzz, by name (fuzz_NAME.cpp).
serivox_fuzz_targets() {
    local source
    for source in "$SERIVOX_ROOT"/tests/fuzz/fuzz_*.cpp; do
        source=$(basename "$source" .cpp)
        echo "${source#fuzz_}"
    done
}

# build-fuzz/: the core and the libFuzzer targets, built with Clang under the
# address and undefined-behaviour sanitizers. The other trees stay on g++.
serivox_fuzz_build() {
    local dir="$SERIVOX_ROOT/build-fuzz"
    local flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$SERIVOX_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DSERIVOX_BUILD_FUZZ=ON -DSERIVOX_BUILD_BENCH=OFF \
            -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined"
    fi
    cmake --build "$dir"
}

# serivox_fuzz_run NAME SECONDS: runs one target for that long. Its corpus
# grows in build-fuzz/corpus/NAME, seeded from tests/fuzz/corpus/NAME; an
# input that fails is kept in build-fuzz/artifacts/NAME/.
serivox_fuzz_run() {
    local name="$1" seconds="$2" dir="$SERIVOX_ROOT/build-fuzz"
    local corpus="$dir/corpus/$name" artifacts="$dir/artifacts/$name/"
    local dict="$SERIVOX_ROOT/tests/fuzz/dict/$name.dict"
    mkdir -p "$corpus" "$artifacts"
    local args=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096
                -print_final_stats=1 -artifact_prefix="$artifacts")
    [ -f "$dict" ] && args+=(-dict="$dict")
    echo "fuzzing $name for $seconds seconds"
    if ! ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$dir/tests/fuzz/fuzz_$name" "${args[@]}" "$corpus" "$SERIVOX_ROOT/tests/fuzz/corpus/$name" \
        >"$dir/fuzz-$name.log" 2>&1; then
        tail -n 60 "$dir/fuzz-$name.log" >&2
        echo "fuzz_$name failed; the input is in $artifacts: add it to" \
             "tests/fuzz/regressions/$name/ so that the ordinary tests replay it" >&2
        return 1
    fi
    grep -E '^stat::number_of_executed_units' "$dir/fuzz-$name.log" || true
}

