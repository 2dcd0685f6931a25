#!/usr/bin/env bash
# The Debian package as a user meets it, on this machine (root only: it installs into /usr):
#
#   package_test.sh DEB
#
# Nothing in DEB may be written by others than its owner (a folder others may write to lets
# them replace a program every user runs), and its programs carry the hardening of Debian's
# build flags (PIE, read-only relocations bound at start, stack protector, fortified
# functions), and it states the MIT licence of LICENSE. apt-get installs DEB (its dependencies are the machine's already; recommended
# packages are not fetched), /usr/bin/tovarel-cli --version runs, the installed desktop entry passes
# desktop-file-validate, /usr/bin/tovarel shows its window in a real X display (started
# here with xvfb-run), and apt-get remove leaves none of the package's files behind.
# Prints "FAIL: ..." and exits 1 on the first broken expectation.
set -uo pipefail

deb=$(realpath "${1:?path of the .deb}")
[ "$(id -u)" -eq 0 ] || { echo "package_test.sh installs into /usr: run it as root" >&2; exit 2; }

sandbox=$(mktemp -d)
editor_pid=""
cleanup()
{
    if [ -n "$editor_pid" ] && kill -0 "$editor_pid" 2>/dev/null; then
        kill -KILL "$editor_pid" 2>/dev/null
    fi
    rm -rf "$sandbox"
}
trap cleanup EXIT

fail()
{
    echo "FAIL: $*" >&2
    [ -s "$sandbox/log" ] && tail -n 40 "$sandbox/log" >&2
    exit 1
}

export DEBIAN_FRONTEND=noninteractive
# The files the package holds (directories such as /usr/bin stay, they are not its own).
dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|^\./|/|p' | grep -v '/$' >"$sandbox/files"
[ -s "$sandbox/files" ] || fail "the package holds no files"

dpkg-deb --fsys-tarfile "$deb" | tar -tv >"$sandbox/modes"
awk 'substr($1, 6, 1) == "w" || substr($1, 9, 1) == "w"' "$sandbox/modes" >"$sandbox/writable"
[ ! -s "$sandbox/writable" ] || fail "others may write to these in the package:
$(cat "$sandbox/writable")"

dpkg-deb -x "$deb" "$sandbox/root"
for program in usr/bin/tovarel usr/bin/tovarel-cli usr/libexec/tovarel/tovarel-cli-pdf; do
    elf="$sandbox/root/$program"
    [ -f "$elf" ] || fail "the package holds no $program"
    readelf -h "$elf" | grep -q 'Type:.*DYN' || fail "$program is not position independent"
    readelf -lW "$elf" | grep -q 'GNU_RELRO' || fail "$program has no read-only relocations"
    readelf -dW "$elf" | grep -Eq 'FLAGS.*(BIND_NOW| NOW)' || fail "$program binds lazily"
    readelf --dyn-syms -W "$elf" >"$sandbox/symbols"
    grep -q ' __stack_chk_fail' "$sandbox/symbols" || fail "$program has no stack protector"
    grep -Eq ' __[a-z0-9_]+_chk(@| |$)' <(grep -v __stack_chk_fail "$sandbox/symbols") \
        || fail "$program calls no fortified function"
done
echo "modes and hardening of the package's programs: as they should be"

# The licence the package states is the source's LICENSE: MIT, which the copyright format
# calls Expat, word for word, and MIT in the AppStream metadata.
source_root=$(cd "$(dirname "$0")/../.." && pwd)
copyright="$sandbox/root/usr/share/doc/tovarel/copyright"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file states no Expat (MIT) licence"
# The text is the stand-alone License paragraph at the end, one space in, "." for blank lines.
tac "$copyright" | sed '/^License: Expat$/q' | tac | sed '1d; s/^ //; s/^\.$//' >"$sandbox/licence"
sed -n '/^Permission/,$p' "$source_root/LICENSE" | diff - "$sandbox/licence" >/dev/null \
    || fail "the copyright file's licence text differs from LICENSE"
grep -q '<project_license>MIT</project_license>' \
    "$sandbox/root"/usr/share/metainfo/*.metainfo.xml \
    || fail "the AppStream metadata does not name MIT as the project's licence"
echo "licence: MIT in LICENSE, the copyright file and the AppStream metadata"

apt-get install -y -q --no-install-recommends "$deb" >"$sandbox/log" 2>&1 \
    || fail "apt-get install $deb failed"
while read -r file; do
    [ -e "$file" ] || fail "installed, but $file is missing"
done <"$sandbox/files"

version=$(/usr/bin/tovarel-cli --version 2>&1) || fail "/usr/bin/tovarel-cli --version failed: $version"
echo "tovarel-cli --version: $version"
want=$(dpkg-deb -f "$deb" Version)
[[ "$version" == *"${want%-*}"* ]] || fail "tovarel-cli says '$version', the package is $want"

desktop-file-validate /usr/share/applications/tovarel.desktop >"$sandbox/log" 2>&1 \
    || fail "desktop-file-validate rejects the installed entry: $(cat "$sandbox/log")"

# The editor from /usr/bin, in its own settings and temporary folder, in English.
export XDG_CONFIG_HOME="$sandbox/config" TMPDIR="$sandbox/tmp" LC_ALL=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME" "$TMPDIR"
export QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox # root cannot run the engine's sandbox
cat >"$sandbox/show.sh" <<'EOS'
export QT_QPA_PLATFORM=xcb
/usr/bin/tovarel >"$1/editor.log" 2>&1 &
pid=$!
# Polled: xdotool's own --sync gives up at once when a window goes away during its search.
window=""
for _ in $(seq 1 300); do
    window=$(xdotool search --onlyvisible --name '^Untitled - "Tovarel" Workbook Editor$' 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.2
done
[ -n "$window" ] && echo "shown: window $window, $(xdotool getwindowname "$window" 2>/dev/null)"
kill -TERM "$pid" 2>/dev/null
wait "$pid"
[ -n "$window" ]
EOS
xvfb-run -a bash "$sandbox/show.sh" "$sandbox" >"$sandbox/log" 2>&1 \
    || { cat "$sandbox/editor.log" >>"$sandbox/log" 2>/dev/null; fail "/usr/bin/tovarel showed no window within 60 s"; }
cat "$sandbox/log"

apt-get remove -y -q tovarel >"$sandbox/log" 2>&1 || fail "apt-get remove tovarel failed"
left=0
while read -r file; do
    if [ -e "$file" ]; then
        echo "left behind: $file" >&2
        left=1
    fi
done <"$sandbox/files"
[ $left -eq 0 ] || fail "apt-get remove left files of the package behind"
dpkg-query -W -f='${Status}\n' tovarel 2>/dev/null | grep -q "install ok installed" \
    && fail "dpkg still counts tovarel as installed"
echo "PASS: installed, ran, showed its window and was removed without a trace"
