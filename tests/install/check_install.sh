#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop,
# the manual, bash and a user's CMake build get from it:
#
#   check_install.sh BUILD_DIR MIME_TYPE_OF APP_ID
#
# MIME_TYPE_OF is the helper that asks the shared MIME database for a
# file's type (mime_type_of.cpp).
set -uo pipefail
build=$1 mime_type_of=$2 app_id=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
status=0

fail() {
    echo "FAIL: $*" >&2
    status=1
}
# expect_equal WHAT ACTUAL EXPECTED
expect_equal() {
    [ "$2" == "$3" ] || fail "$1: got '$2', expected '$3'"
}
# expect_silent WHAT COMMAND...: the command succeeds and prints nothing.
expect_silent() {
    local what=$1 out
    shift
    if ! out=$("$@" 2>&1) || [ -n "$out" ]; then
        fail "$what: $out"
    fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

# --- what is installed where ---------------------------------------------
share=$prefix/share
expected_files=(
    bin/serivox bin/serivox-gen
    share/applications/$app_id.desktop
    share/metainfo/$app_id.metainfo.xml
    share/mime/packages/$app_id.xml
    share/icons/hicolor/scalable/apps/$app_id.svg
    share/man/man1/serivox.1.gz share/man/man1/serivox-gen.1.gz
    share/bash-completion/completions/serivox-gen
    share/doc/serivox/README.md
    share/doc/serivox/examples/sine/sine.svx
    share/doc/serivox/examples/sine/sine.serivox.toml
    share/doc/serivox/examples/cmake/CMakeLists.txt
    lib/cmake/Serivox/SerivoxConfig.cmake lib/cmake/Serivox/SerivoxConfigVersion.cmake
    lib/cmake/Serivox/SerivoxGenerate.cmake
)
for size in 16 32 48 64 128 256; do
    expected_files+=(share/icons/hicolor/${size}x$size/apps/$app_id.png)
    actual=$(file -b "$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png")
    [[ $actual == "PNG image data, $size x $size,"* ]] || fail "icon $size: $actual"
done
for f in "${expected_files[@]}"; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/serivox" ] && [ -x "$prefix/bin/serivox-gen" ] || fail "programs not executable"
# The pictures the README shows are installed beside it.
while IFS= read -r picture; do
    [ -f "$share/doc/serivox/$picture" ] || fail "the README's picture is not installed: $picture"
done < <(grep -oE '!\[[^]]*\]\([^)]+\)' "$share/doc/serivox/README.md" | sed 's/.*(\(.*\))/\1/')
# What running the examples leaves behind is not installed.
leftovers=$(find "$share/doc/serivox/examples" -name '*.inc' -o -name 'frame0*' -o -name 'swapped.raw')
expect_equal "generated files among the examples" "$leftovers" ""

# --- desktop entry and metainfo ------------------------------------------
desktop=$share/applications/$app_id.desktop
expect_silent "desktop-file-validate" desktop-file-validate "$desktop"
expect_equal "Exec" "$(grep '^Exec=' "$desktop")" "Exec=serivox %f"
expect_equal "Icon" "$(grep '^Icon=' "$desktop")" "Icon=$app_id"
expect_equal "MimeType" "$(grep '^MimeType=' "$desktop")" \
    "MimeType=application/x-serivox-project;application/x-serivox-project-text;"
metainfo=$share/metainfo/$app_id.metainfo.xml
if ! out=$(appstreamcli validate --no-net --pedantic "$metainfo" 2>&1) ||
    grep -q '^[EWIP]:' <<<"$out"; then
    fail "appstreamcli validate: $out"
fi
grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
    fail "metainfo: no launchable $app_id.desktop"

# --- the project file type -----------------------------------------------
expect_silent "update-mime-database" env XDG_DATA_DIRS="$share:/usr/share" \
    update-mime-database "$share/mime"
mkdir -p "$work/files" "$work/home"
cp "$share/doc/serivox/examples/sine/sine.svx" "$work/files/marked.data"
printf 'x' >"$work/files/named.svx"
printf '[[formula]]\nexpression = "1"\n' >"$work/files/named.serivox.toml"
# A version 1.0 file of one formula: its count, then the class record of the
# first formula record, which the importer reads past.
printf '\x01\x00\x00\x00\xff\xff\x01\x00\x08\x00CFormula%b%b' \
    '\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x010\x00\x01\x00\x00\x00' \
    '\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x07out.inc\x010\x0210\x011' \
    >"$work/files/old.data"
"$prefix/bin/serivox-gen" --list "$work/files/old.data" >/dev/null 2>&1 ||
    fail "the version 1.0 file of the type check is no project"
printf '\x01\x00\x00\x00\x00' >"$work/files/other.data"
mime() {
    XDG_DATA_HOME=$work/home XDG_DATA_DIRS=$share:/usr/share "$mime_type_of" "$@"
}
expect_equal "type by name" "$(mime name "$work/files/named.svx")" application/x-serivox-project
expect_equal "type of a text project by name" "$(mime name "$work/files/named.serivox.toml")" \
    application/x-serivox-project-text
expect_equal "type of a text project" "$(mime both "$work/files/named.serivox.toml")" \
    application/x-serivox-project-text
"$prefix/bin/serivox-gen" --list "$work/files/named.serivox.toml" >/dev/null 2>&1 ||
    fail "the text project of the type check is no project"
expect_equal "type by content" "$(mime content "$work/files/marked.data")" \
    application/x-serivox-project
expect_equal "type of a marked file named otherwise" "$(mime both "$work/files/marked.data")" \
    application/x-serivox-project
expect_equal "type of a version 1.0 file named otherwise" "$(mime both "$work/files/old.data")" \
    application/x-serivox-project
[ "$(mime both "$work/files/other.data")" != application/x-serivox-project ] ||
    fail "a file without the marker, the class record and the name is taken for a project"
# Without the installed package, neither is a project: the check is real.
expect_equal "type without the package" \
    "$(XDG_DATA_HOME=$work/home XDG_DATA_DIRS=/usr/share "$mime_type_of" both \
        "$work/files/named.svx" "$work/files/marked.data" | sort -u | grep -c serivox)" 0

# --- manual pages ----------------------------------------------------------
for page in serivox serivox-gen; do
    expect_silent "mandoc -T lint $page.1" mandoc -T lint -W warning "$share/man/man1/$page.1.gz"
    zcat "$share/man/man1/$page.1.gz" >"$work/$page.1" || fail "$page.1.gz does not unpack"
    expect_silent "groff -ww $page.1" groff -ww -z -man "$work/$page.1"
done
# The examples of --help read as they are given there: each command on a line
# of its own, the text after them in a paragraph of its own.
examples=$(mandoc -T ascii -O width=200 "$work/serivox-gen.1" | sed 's/.\x08//g' |
    sed -n '/^EXAMPLES/,/^SEE ALSO/{s/^ *//;p}')
while IFS= read -r line; do
    grep -qxF "$line" <<<"$examples" || fail "serivox-gen.1: no line of its own for '$line'"
done < <("$prefix/bin/serivox-gen" --help | sed -n '/^Examples:/,${s/^ *//;/^serivox-gen /p}')
grep -q '^A Make rule' <<<"$examples" || fail "serivox-gen.1: the Make rule's text runs on"
for option in --depfile --values --range --no-overwrite SERIVOX_THREADS; do
    grep -q -- "${option//-/\\\\-}" "$work/serivox-gen.1" ||
        fail "serivox-gen.1 does not name $option"
done

# --- --help and --version, without a display -----------------------------
nodisplay() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$@"; }
out=$(nodisplay "$prefix/bin/serivox" --help) || fail "serivox --help failed without a display"
[[ $out == "Usage: serivox [OPTIONS] [FILE.svx]"* ]] || fail "serivox --help: $out"
out=$(nodisplay "$prefix/bin/serivox" --version) || fail "serivox --version failed without a display"
[[ $out == "serivox: Serivox v1.1 (build "* ]] || fail "serivox --version: $out"
out=$("$prefix/bin/serivox-gen" --version) || fail "serivox-gen --version failed"
[[ $out == "serivox-gen: Serivox v1.1 (build "* ]] || fail "serivox-gen --version: $out"

# --- bash completion -------------------------------------------------------
mkdir -p "$work/complete/dir" "$work/complete/old projects"
touch "$work/complete/a.svx" "$work/complete/b.txt" "$work/complete/my table.svx" \
    "$work/complete/c.serivox.toml"
complete_words() { # complete_words WORD...: the completions of the last word
    (cd "$work/complete" && bash -c '
        source "$0"
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        _serivox_gen
        printf "%s\n" "${COMPREPLY[@]}" | sort' \
        "$share/bash-completion/completions/serivox-gen" serivox-gen "$@")
}
help_options=$("$prefix/bin/serivox-gen" --help | grep -oE -- '(^|[ ,])--?[a-z][a-z-]*' |
    sed 's/^[ ,]*//' | sort -u)
completed_options=$(complete_words - | sort -u)
expect_equal "completed options (against --help)" "$completed_options" "$help_options"
# The formats, against the list of --help.
help_formats=$("$prefix/bin/serivox-gen" --help | sed -n '/^Formats:$/,/^[^ ]/s/^  \([a-z-]*\) .*/\1/p' | sort)
expect_equal "formats (against --help)" "$(complete_words -f '')" "$help_formats"
[ "$(wc -l <<<"$help_formats")" -eq 13 ] || fail "--help lists $(wc -l <<<"$help_formats") formats"
# A name with a blank is one completion, not two.
expect_equal "project files" "$(complete_words '')" \
    "$(printf '%s\n' a.svx c.serivox.toml dir 'my table.svx' 'old projects')"
expect_equal "project files from a blank" "$(complete_words 'my')" "my table.svx"
expect_equal "output files" "$(complete_words -o 'my')" "my table.svx"

# --- a user's CMake build --------------------------------------------------
# build_example GENERATOR: the installed example, copied, built against the
# prefix; the table is made again when the input file changes, and only then.
build_example() {
    local generator=$1 src=$work/example-${1// /-} out
    cp -r "$share/doc/serivox/examples/cmake" "$src"
    # The sources were written at one time in the past.
    find "$src" -type f -exec touch -d '2 hours ago' {} +
    out=$(cmake -S "$src" -B "$src/build" -G "$generator" -DCMAKE_PREFIX_PATH="$prefix" 2>&1) ||
        { fail "$generator: configuring the example: $out"; return; }
    out=$(cmake --build "$src/build" 2>&1) || { fail "$generator: building the example: $out"; return; }
    grep -q "Generating wave.inc" <<<"$out" || fail "$generator: the first build made no table"
    expect_equal "$generator: the example's output" "$("$src/build/wave" | sed -n 11p)" \
        "10    80 +##########"
    out=$(cmake --build "$src/build" 2>&1)
    ! grep -q "Generating" <<<"$out" || fail "$generator: table made again without a change: $out"
    touch "$src/amplitude.raw"
    out=$(cmake --build "$src/build" 2>&1)
    grep -q "Generating wave.inc" <<<"$out" || fail "$generator: an edited input made no table: $out"
    grep -q "Linking C executable wave" <<<"$out" || fail "$generator: not linked again: $out"
    out=$(cmake --build "$src/build" 2>&1)
    ! grep -q "Generating" <<<"$out" || fail "$generator: table made twice for one change: $out"
    touch "$src/wave.svx"
    out=$(cmake --build "$src/build" 2>&1)
    grep -q "Generating wave.inc" <<<"$out" || fail "$generator: an edited project made no table"
}
build_example Ninja
build_example "Unix Makefiles"

# POV-Ray frames through serivox_generate: the outputs it declares are the
# files serivox-gen writes, so a second build has nothing to do.
pov=$work/pov
mkdir -p "$pov"
cp "$share/doc/serivox/examples/pov/anim.svx" "$pov/"
cat >"$pov/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(Frames NONE)
find_package(Serivox REQUIRED)
serivox_generate(OUTPUT scene.inc PROJECT anim.svx FORMAT pov RANGE 3:-3:-2 FRAMES frames)
add_custom_target(frames ALL DEPENDS ${frames})
CMAKE
if out=$(cmake -S "$pov" -B "$pov/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" 2>&1) &&
    out=$(cmake --build "$pov/build" 2>&1); then
    expect_equal "frames" "$(cd "$pov/build" && ls scene*.inc)" \
        "$(printf '%s\n' scene00001.inc scene00003.inc scene4294967295.inc)"
    expect_equal "frames, built again" "$(ninja -C "$pov/build" -n | tail -1)" "ninja: no work to do."
else
    fail "frames: $out"
fi

# An export through serivox_generate: Intel HEX of the example's table, made
# again only when the project changes.
hex=$work/hex
mkdir -p "$hex"
cp "$share/doc/serivox/examples/sine/sine.svx" "$share/doc/serivox/examples/sine/sine.serivox.toml" \
    "$hex/"
# The same table from the text project beside the .svx.
cat >"$hex/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(Hex NONE)
find_package(Serivox REQUIRED)
serivox_generate(OUTPUT sine.hex PROJECT sine.svx FORMAT ihex RANGE 0:64)
serivox_generate(OUTPUT sine-text.hex PROJECT sine.serivox.toml FORMAT ihex RANGE 0:64)
add_custom_target(table ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/sine.hex
                                    ${CMAKE_CURRENT_BINARY_DIR}/sine-text.hex)
CMAKE
if out=$(cmake -S "$hex" -B "$hex/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" 2>&1) &&
    out=$(cmake --build "$hex/build" 2>&1); then
    expect_equal "Intel HEX, its last line" "$(tail -1 "$hex/build/sine.hex")" ":00000001FF"
    expect_equal "Intel HEX, built again" "$(ninja -C "$hex/build" -n | tail -1)" "ninja: no work to do."
    cmp -s "$hex/build/sine.hex" "$hex/build/sine-text.hex" ||
        fail "Intel HEX: the text project's table differs from the .svx's"
    touch "$hex/sine.serivox.toml"
    [ "$(ninja -C "$hex/build" -n | grep -c 'Generating sine-text.hex')" -eq 1 ] ||
        fail "Intel HEX: a changed text project does not make its table again"
else
    fail "Intel HEX: $out"
fi

# The options of serivox_generate: a C table as a header and a source of its
# own (C_SOURCE), unsigned and clamped, aligned through ARGS, which two files
# of a program share; Intel HEX at an ADDRESS; and POV-Ray frames without
# RANGE, whose files follow the project's own range and are worked out again
# when the project changes.
opts=$work/options
mkdir -p "$opts"
cp "$share/doc/serivox/examples/sine/sine.svx" "$share/doc/serivox/examples/pov/anim.svx" "$opts/"
cp "$opts/anim.svx" "$opts/own.svx"
cat >"$opts/main.c" <<'C'
#include <stdio.h>
#include "sine.h"
unsigned top(void);
int main(void) {
    printf("%u %u\n", top(), (unsigned)Sine[192]);
    return 0;
}
C
cat >"$opts/top.c" <<'C'
#include "sine.h"
unsigned top(void) { return Sine[64]; }
C
cat >"$opts/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(Options C)
find_package(Serivox REQUIRED)
serivox_generate(OUTPUT sine.h PROJECT sine.svx FORMAT c UNSIGNED SATURATE C_SOURCE sine.c
                 ARGS --c-attribute "__attribute__((aligned(64)))")
add_executable(table main.c top.c ${CMAKE_CURRENT_BINARY_DIR}/sine.h
               ${CMAKE_CURRENT_BINARY_DIR}/sine.c)
target_include_directories(table PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
serivox_generate(OUTPUT sine.hex PROJECT sine.svx FORMAT ihex ADDRESS 0x8000 RANGE 0:4)
serivox_generate(OUTPUT scene.inc PROJECT anim.svx FORMAT pov FRAMES frames)
list(LENGTH frames count)
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/frame-count "${count}\n")
# Without FORMAT: the project's own, pov.
serivox_generate(OUTPUT own.pov PROJECT own.svx FRAMES own)
add_custom_target(tables ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/sine.hex ${frames} ${own})
CMAKE
find "$opts" -type f -exec touch -d '2 hours ago' {} +
if out=$(cmake -S "$opts" -B "$opts/build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" 2>&1) &&
    out=$(cmake --build "$opts/build" 2>&1); then
    # Sine[64] is 127; Sine[192], -127, clamped to 0 as unsigned (wrapped it
    # would be 65409, signed -127).
    expect_equal "C table, unsigned and clamped" "$("$opts/build/table")" "127 0"
    grep -qxF 'extern const uint16_t Sine[256] __attribute__((aligned(64)));' "$opts/build/sine.h" ||
        fail "C table: the header does not declare the aligned array"
    expect_equal "C table, copies in the program" \
        "$(nm "$opts/build/table" | grep -c ' [Rr] Sine$')" 1
    expect_equal "Intel HEX at the address" "$(head -1 "$opts/build/sine.hex")" \
        ":08800000000003000600090066"
    expect_equal "frames of the project's range" "$(cat "$opts/build/frame-count")" 30
    expect_equal "frames of the project's range, made" \
        "$(cd "$opts/build" && ls scene*.inc | sed -n '1p;$p')" \
        "$(printf '%s\n' scene00000.inc scene00029.inc)"
    expect_equal "frames of the project's own format" "$(cd "$opts/build" && ls own*.pov | wc -l)" 30
    expect_equal "options, built again" "$(ninja -C "$opts/build" -n | tail -1)" "ninja: no work to do."
    # Another project of 16 X in the same place: configured again, 16 frames.
    cp "$share/doc/serivox/examples/cmake/wave.svx" "$opts/anim.svx"
    cp "$share/doc/serivox/examples/cmake/amplitude.raw" "$opts/"
    if out=$(cmake --build "$opts/build" 2>&1); then
        grep -q "Re-running CMake" <<<"$out" || fail "a changed project did not configure again: $out"
        expect_equal "frames of the changed project" "$(cat "$opts/build/frame-count")" 16
    else
        fail "options, after the project changed: $out"
    fi
else
    fail "options: $out"
fi

exit $status
