#!/usr/bin/env bash
# Builds the Debian package from the build tree and checks its fields, its
# dependencies and that it holds exactly what the install rules put under
# /usr:
#
#   check_package.sh BUILD_DIR APP_ID
set -uo pipefail
build=$1 app_id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
fail() {
    echo "FAIL: $*" >&2
    status=1
}

if ! out=$(cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" 2>&1); then
    echo "FAIL: cpack: $out" >&2
    exit 1
fi
debs=("$work"/out/serivox_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || { echo "FAIL: no single .deb: ${debs[*]}" >&2; exit 1; }
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" == serivox ] || fail "Package: $(field Package)"
[[ $(field Version) =~ ^[0-9]+\.[0-9]+\.[0-9]+ ]] || fail "Version: $(field Version)"
[ "$(field Architecture)" == "$(dpkg --print-architecture)" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" == math ] || fail "Section: $(field Section)"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Description) == "make lookup tables and animation data from formulae"$'\n'* ]] ||
    fail "Description: $(field Description)"

# Depends: what dpkg-shlibdeps found in the two programs.
depends=$(field Depends)
names=$(sed 's/ *([^)]*)//g; s/ *| */\n/g; s/, */\n/g' <<<"$depends")
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6; do
    grep -qxF "$package" <<<"$names" || fail "Depends lacks $package: $depends"
done
! grep -Eq 'asan|ubsan|tsan' <<<"$depends" || fail "Depends names a sanitizer: $depends"

# The files: those of an install to /usr, nothing else, nothing elsewhere.
DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install"
installed=$(cd "$work/root" && find . -type f -o -type l | sort)
packaged=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
[ "$packaged" == "$installed" ] || fail "package contents differ from the install:
$(diff <(echo "$installed") <(echo "$packaged"))"
for f in ./usr/bin/serivox ./usr/bin/serivox-gen ./usr/share/applications/$app_id.desktop \
    ./usr/share/mime/packages/$app_id.xml ./usr/share/metainfo/$app_id.metainfo.xml \
    ./usr/share/icons/hicolor/256x256/apps/$app_id.png ./usr/share/man/man1/serivox-gen.1.gz \
    ./usr/share/bash-completion/completions/serivox-gen ./usr/lib/cmake/Serivox/SerivoxConfig.cmake \
    ./usr/share/doc/serivox/examples/cmake/wave.svx; do
    grep -qxF "$f" <<<"$packaged" || fail "not in the package: $f"
done
outside=$(grep -v '^\./usr/' <<<"$packaged")
[ -z "$outside" ] || fail "files outside /usr: $outside"
# bash-completion, by its own word, looks here.
if completions=$(pkg-config --variable=completionsdir bash-completion 2>/dev/null); then
    grep -q "^\.$completions/serivox-gen$" <<<"$packaged" ||
        fail "the completion is not in $completions"
fi

exit $status
