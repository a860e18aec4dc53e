#!/usr/bin/env bash
# PackageTest.sh SOURCE_DIR RELEASE_DIR VERSION [LAUNCHER]: builds the programs as a release tree
# in RELEASE_DIR (configured once, rebuilt after), makes the two .debs (kolbrane7-cli without Qt,
# kolbrane7 depending on it) and checks them: lintian finds no error and no warning; the control
# fields (dependencies, the Japanese font, the sound server recommended, the description's
# width); each package's copyright file and changelog; stripped and hardened programs;
# timestamps of the release date; and what they install into a scratch root: both programs
# (--version with no display), the desktop entry with its action and window class, the metainfo,
# the icons at every size, the manual pages and the bash completion.
set -euo pipefail
source_dir=$1
release=$2
version=$3
launcher=${4:-}
id=org.kolbrane7.kolbrane7
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

if [[ ! -f $release/CMakeCache.txt ]]; then
  cmake -S "$source_dir" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOLBRANE7_TESTS=OFF \
    ${launcher:+"-DCMAKE_CXX_COMPILER_LAUNCHER=$launcher"} >"$scratch/configure.log" 2>&1 ||
    { cat "$scratch/configure.log"; fail "configuring the release tree"; }
fi
cmake --build "$release" -j2 >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log"; fail "building the release tree"; }
cpack --config "$release/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
window_deb=$scratch/out/kolbrane7_${version}_amd64.deb
cli_deb=$scratch/out/kolbrane7-cli_${version}_amd64.deb
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 2 && -f $window_deb && -f $cli_deb ]] || fail "cpack made not the two packages: ${debs[*]}"

# Every tag is shown; errors and warnings fail.
lintian --fail-on error,warning --display-info --pedantic --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian" 2>&1 ||
  { cat "$scratch/lintian"; fail "lintian found errors or warnings"; }
echo "lintian:"
cat "$scratch/lintian"

for deb in "${debs[@]}"; do
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$(basename "$deb"): version is not $version"
  long=$(dpkg-deb -f "$deb" Description | awk 'length($0) >= 80')
  [[ -z $long ]] || fail "$(basename "$deb"): description lines of 80 columns or more: $long"
done
[[ $(dpkg-deb -f "$window_deb" Package) == kolbrane7 ]] || fail "the window's package name"
[[ $(dpkg-deb -f "$cli_deb" Package) == kolbrane7-cli ]] || fail "the command-line program's package name"
depends=$(dpkg-deb -f "$window_deb" Depends)
depended=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')  # the first names, without versions
# From the libraries the programs link (shlibdeps), and the ones Qt loads at run time.
for package in libc6 libstdc++6 libqt6widgets6 libpulse0 libsndfile1 qt6-qpa-plugins qt6-translations-l10n; do
  grep -qxF "$package" <<<"$depended" || fail "Depends lacks $package: $depends"
done
tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -qxF "kolbrane7-cli (= $version)" ||
  fail "the window's package does not depend on kolbrane7-cli (= $version): $depends"
fonts="fonts-ipafont-gothic | fonts-japanese-gothic | fonts-noto-cjk"
tr ',' '\n' <<<"$depends" | sed 's/^ *//' | grep -qxF "$fonts" || fail "Depends lacks '$fonts': $depends"
[[ $(dpkg-deb -f "$window_deb" Recommends) == "pulseaudio | pipewire-pulse" ]] ||
  fail "the window's package does not recommend a sound server: $(dpkg-deb -f "$window_deb" Recommends)"
# The command-line program needs the C and C++ libraries only: no Qt, no font, no sound.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
cli_depended=$(tr ',' '\n' <<<"$cli_depends" | awk '{ print $1 }' | sort | tr '\n' ' ')
[[ $cli_depended == "libc6 libgcc-s1 libstdc++6 " ]] || fail "kolbrane7-cli depends on more than the C++ library: $cli_depends"

contents() { dpkg-deb -c "$1" | awk '{ print $6 }'; }
window_files=(
  ./usr/bin/kolbrane7
  "./usr/share/applications/$id.desktop"
  "./usr/share/metainfo/$id.metainfo.xml"
  "./usr/share/icons/hicolor/scalable/apps/$id.svg"
  ./usr/share/man/man1/kolbrane7.1.gz
  ./usr/share/doc/kolbrane7/copyright
  ./usr/share/doc/kolbrane7/changelog.gz
)
icon_sizes=(16 32 48 64 128 256)
for size in "${icon_sizes[@]}"; do window_files+=("./usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
cli_files=(
  ./usr/bin/kolbrane7-cli
  ./usr/share/man/man1/kolbrane7-cli.1.gz
  ./usr/share/bash-completion/completions/kolbrane7-cli
  ./usr/share/doc/kolbrane7-cli/copyright
  ./usr/share/doc/kolbrane7-cli/changelog.gz
)
for path in "${window_files[@]}"; do
  grep -qxF "$path" <<<"$(contents "$window_deb")" || fail "$path is not in the window's package"
done
for path in "${cli_files[@]}"; do
  grep -qxF "$path" <<<"$(contents "$cli_deb")" || fail "$path is not in kolbrane7-cli's package"
done
! grep -qE 'kolbrane7-cli|bash-completion' <<<"$(contents "$window_deb")" ||
  fail "the window's package holds files of kolbrane7-cli's"

root=$scratch/root
for deb in "${debs[@]}"; do dpkg -x "$deb" "$root"; done

for package in kolbrane7 kolbrane7-cli; do
  doc=$root/usr/share/doc/$package
  # The machine-readable copyright names the licence and where Debian keeps its text.
  copyright=$doc/copyright
  [[ $(head -1 "$copyright") == "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ]] ||
    fail "$package: copyright is not machine-readable"
  grep -qx "License: GPL-3+" "$copyright" || fail "$package: copyright names no GPL-3+ licence"
  grep -q "/usr/share/common-licenses/GPL-3" "$copyright" || fail "$package: copyright does not point to the licence's text"

  # A Debian changelog of the package whose newest entry is this version, compressed without a
  # name or a time.
  [[ $(file -b "$doc/changelog.gz") == "gzip compressed data, max compression, from Unix"* ]] ||
    fail "$package: changelog.gz: $(file -b "$doc/changelog.gz")"
  [[ $(file -b "$doc/changelog.gz") != *"last modified"* ]] || fail "$package: changelog.gz carries a timestamp"
  zcat "$doc/changelog.gz" >"$scratch/changelog"
  [[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Version) == "$version" ]] ||
    fail "$package: changelog's newest entry is not $version"
  [[ $(dpkg-parsechangelog -l "$scratch/changelog" -S Source) == "$package" ]] ||
    fail "$package: changelog names another package"
  released=$(dpkg-parsechangelog -l "$scratch/changelog" -S Timestamp)
done

# Every file of the packages is dated at the release.
for deb in "${debs[@]}"; do
  dates=$(dpkg-deb --fsys-tarfile "$deb" | tar -tv --full-time | awk '{ print $4 " " $5 }' | sort -u)
  [[ $dates == "$(date -u -d "@$released" '+%Y-%m-%d %H:%M:%S')" ]] ||
    fail "$(basename "$deb"): timestamps are not the release's: $dates"
done

# Stripped programs with the hardening dpkg-buildflags gives: PIE, stack protector, fortify,
# relro and bindnow (control-flow protection is not among Debian 12's flags for amd64).
for program in kolbrane7 kolbrane7-cli; do
  elf=$root/usr/bin/$program
  [[ $(file -b "$elf") == ELF*", stripped" ]] || fail "$program is not stripped: $(file -b "$elf")"
  hardening-check --nocfprotection "$elf" >"$scratch/hardening" 2>&1 ||
    { cat "$scratch/hardening"; fail "$program hardening"; }
  readelf -d "$elf" | grep -q "FLAGS.*BIND_NOW" || fail "$program is not linked with bindnow"
  readelf -lW "$elf" | grep -q "GNU_RELRO" || fail "$program has no relro segment"
done

no_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
[[ $("${no_display[@]}" "$root/usr/bin/kolbrane7-cli" --version) == "kolbrane7-cli $version" ]] ||
  fail "kolbrane7-cli --version"
[[ $("${no_display[@]}" "$root/usr/bin/kolbrane7" --version) == "kolbrane7 $version" ]] || fail "kolbrane7 --version"

desktop=$root/usr/share/applications/$id.desktop
desktop-file-validate "$desktop" || fail "desktop entry"
grep -qx "Actions=extended;" "$desktop" || fail "the desktop entry lists no extended action"
action=$(sed -n '/^\[Desktop Action extended\]$/,/^\[/p' "$desktop")
for line in "Name=Start in extended mode" "Name[ja]=拡張モードで起動" "Exec=kolbrane7 --extended %f"; do
  grep -qxF "$line" <<<"$action" || fail "the extended action lacks '$line'"
done
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" || fail "metainfo"
grep -q "<project_license>GPL-3.0-or-later</project_license>" "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "metainfo names no project licence"
for size in "${icon_sizes[@]}"; do
  [[ $(file -b "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png") == "PNG image data, $size x $size,"* ]] ||
    fail "the ${size}x$size icon is not $size px"
done

# The window's class on a real X server is the one the desktop entry names.
wm_class=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[[ -n $wm_class ]] || fail "the desktop entry names no StartupWMClass"
class=$(PULSE_SERVER=unix:/nonexistent/k7-no-server xvfb-run -a bash -c '
  cd "$2" && QT_QPA_PLATFORM=xcb "$1" --extended 2>window.log & program=$!
  for _ in $(seq 300); do
    line=$(xwininfo -root -children 2>/dev/null | grep -m1 "Kolbrane7") && break
    sleep 0.1
  done
  kill "$program"; wait "$program" 2>/dev/null
  sed -n "s/.*(\"\([^\"]*\)\" \"\([^\"]*\)\").*/\2/p" <<<"$line"' _ "$root/usr/bin/kolbrane7" "$scratch")
[[ $class == "$wm_class" ]] || fail "the window's class '$class' is not StartupWMClass '$wm_class'"
echo "the window's class: $class"

for page in kolbrane7 kolbrane7-cli; do
  file="$root/usr/share/man/man1/$page.1.gz"
  # Read in a UTF-8 locale and where Japanese cannot be shown alike, without a warning.
  for locale in C.UTF-8 C; do
    warnings=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$file" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "$page(1) under LC_ALL=$locale: $warnings"
  done
  zcat "$file" | grep -q "Kolbrane7 $version" || fail "$page(1) does not carry version $version"
  zcat "$file" | grep -q "^\.TH [^ ]* 1 \"$(date -u -d "@$released" +%F)\"" || fail "$page(1) is not dated at the release"
done
# The window's captions with their meanings in English, readable with no Japanese at all.
plain=$(LC_ALL=C MANWIDTH=80 man -l "$root/usr/share/man/man1/kolbrane7.1.gz" 2>/dev/null | tr -s ' \n' '  ')
for meaning in '"open the file to split"' '"split and write"' '"mark the start point"' '"Start in extended mode"'; do
  grep -qF "$meaning" <<<"$plain" || fail "kolbrane7(1) under LC_ALL=C lacks $meaning"
done
zcat "$root/usr/share/man/man1/kolbrane7-cli.1.gz" | grep -A3 "^\.B kolbrane7-cli marks" |
  grep -q -- 'labels.*cue' || fail "kolbrane7-cli(1) does not list marks --labels and --cue"

# What bash offers after the words given, with the installed completion loaded, in a directory
# of one file of each kind.
files=$scratch/files
mkdir "$files"
touch "$files/take.wav" "$files/marks.txt" "$files/sheet.cue" "$files/track.lab"
complete_words() {
  (cd "$files" && bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _kolbrane7_cli; echo "${COMPREPLY[*]}"' _ "$root/usr/share/bash-completion/completions/kolbrane7-cli" "$@")
}
expect_completion() {
  local expected=$1; shift
  [[ $(complete_words "$@") == "$expected" ]] || fail "completing '$*': '$(complete_words "$@")', not '$expected'"
}
expect_completion "info split join detect marks demo --help --version" kolbrane7-cli ""
expect_completion "--threshold --tracks --to" kolbrane7-cli detect --t
expect_completion "auto" kolbrane7-cli detect --threshold ""
expect_completion "--list --labels" kolbrane7-cli split --l
expect_completion "--min-silence --min-length" kolbrane7-cli detect --min
expect_completion "labels cue list" kolbrane7-cli marks --to ""
expect_completion "--to --list --labels --cue --from --quiet --help --version" kolbrane7-cli marks --
expect_completion "markers" kolbrane7-cli marks --from ""
expect_completion "sheet.cue" kolbrane7-cli split --cue ""
expect_completion "marks.txt track.lab" kolbrane7-cli marks --labels ""
expect_completion "marks.txt" kolbrane7-cli split --list ""
expect_completion "take.wav" kolbrane7-cli split ""
echo "package $(basename "$deb") checked"
