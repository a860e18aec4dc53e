#!/usr/bin/env bash
# PackageTest.sh BUILD_DIR VERSION: builds the .deb from the build tree, then checks its contents
# and what it installs into a scratch root: both programs (their --version), the desktop entry,
# the metainfo, the icons, the manual pages and the bash completion.
set -euo pipefail
build=$1
version=$2
id=org.kolbrane7.kolbrane7
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb"
deb=${debs[0]}

[[ $(dpkg-deb -f "$deb" Package) == kolbrane7 ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')  # the names, without versions
# From the libraries the programs link (shlibdeps), and the ones Qt loads at run time.
for package in libc6 libstdc++6 libqt6widgets6 libpulse0 libsndfile1 qt6-qpa-plugins qt6-translations-l10n; do
  grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done

contents=$(dpkg-deb -c "$deb" | awk '{ print $6 }')
installed=(
  ./usr/bin/kolbrane7
  ./usr/bin/kolbrane7-cli
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  "./usr/share/icons/hicolor/256x256/apps/$id.png"
  ./usr/share/man/man1/kolbrane7.1.gz
  ./usr/share/man/man1/kolbrane7-cli.1.gz
  ./usr/share/bash-completion/completions/kolbrane7-cli
)
for path in "${installed[@]}"; do
  grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done

root=$scratch/root
dpkg -x "$deb" "$root"
[[ $("$root/usr/bin/kolbrane7-cli" --version) == "kolbrane7-cli $version" ]] || fail "kolbrane7-cli --version"
[[ $(QT_QPA_PLATFORM=offscreen "$root/usr/bin/kolbrane7" --version) == "kolbrane7 $version" ]] ||
  fail "kolbrane7 --version"

desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
[[ $(file -b "$root/usr/share/icons/hicolor/256x256/apps/$id.png") == "PNG image data, 256 x 256,"* ]] ||
  fail "the PNG icon is not 256 px"

for page in kolbrane7 kolbrane7-cli; do
  file="$root/usr/share/man/man1/$page.1.gz"
  warnings=$(MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page(1): $warnings"
  zcat "$file" | grep -q "Kolbrane7 $version" || fail "$page(1) does not carry version $version"
done

# What bash offers after the words given, with the installed completion loaded.
complete_words() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _kolbrane7_cli; echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/kolbrane7-cli" "$@"
}
[[ $(complete_words kolbrane7-cli "") == "info split join detect marks --help --version" ]] ||
  fail "commands: $(complete_words kolbrane7-cli "")"
[[ $(complete_words kolbrane7-cli split --l) == "--list --labels" ]] || fail "split options"
[[ $(complete_words kolbrane7-cli detect --min) == "--min-silence --min-length" ]] || fail "detect options"
[[ $(complete_words kolbrane7-cli marks --to "") == "labels cue list" ]] || fail "marks formats"
[[ $(complete_words kolbrane7-cli marks --) == "--to --list --labels --cue --help" ]] || fail "marks options"
echo "package $(basename "$deb") checked"
