#!/usr/bin/env bash
# test_package.sh BUILD_DIR VERSION PROJECT_VERSION SOURCE_DIR
# Checks that VERSION, the build's version, grows with each commit (PROJECT_VERSION+gitYYYYMMDD.N from the
# git checkout SOURCE_DIR, PROJECT_VERSION alone outside one). Makes the .deb with CPack from BUILD_DIR,
# checks its files and Depends, unpacks it into a temporary root and starts the unpacked pipora there
# (offscreen, fresh HOME and XDG_DATA_HOME), then runs lintian, appstreamcli and desktop-file-validate on it.
set -euo pipefail
build=$1
version=$2
project_version=$3
source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
check() { # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then echo "ok: $what"; else fail "$what"; fi
}

echo "== version"
echo "version $version"
release=${project_version//./\\.}
check "the version is $project_version or $project_version+gitYYYYMMDD.N" \
    grep -qE "^$release(\+git[0-9]{8}\.[0-9]+)?\$" <<<"$version"
top=$(git -C "$source" rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(realpath "$top")" = "$(realpath "$source")" ]; then
    build_of() { # build_of COMMIT: the version a build of COMMIT takes
        echo "$project_version+git$(TZ=UTC git -C "$source" log -1 --date=format-local:%Y%m%d --format=%cd "$1").$(git -C "$source" rev-list --count "$1")"
    }
    check "the version is that of the commit checked out ($(build_of HEAD))" [ "$version" = "$(build_of HEAD)" ]
    # Installed over the plain release or the build of an older commit, the package upgrades it.
    check "the version is newer than $project_version" dpkg --compare-versions "$version" gt "$project_version"
    if git -C "$source" rev-parse -q --verify HEAD~1 >/dev/null; then
        check "the version is newer than the build of the commit before ($(build_of HEAD~1))" \
            dpkg --compare-versions "$version" gt "$(build_of HEAD~1)"
    fi
fi

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log"
    exit 1
}
debs=("$work"/out/pipora_"$version"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || {
    cat "$work/cpack.log"
    fail "no pipora_${version}_*.deb made"
    exit 1
}
echo "made $(basename "$deb")"

echo "== control fields"
field() { dpkg-deb -f "$deb" "$1"; }
check "Package is pipora" [ "$(field Package)" = pipora ]
check "Version is $version" [ "$(field Version)" = "$version" ]
check "Section is education" [ "$(field Section)" = education ]
check "Maintainer has an address" grep -q '<.*@.*>' <<<"$(field Maintainer)"
check "Description has Japanese" grep -q 'ピポラ' <<<"$(field Description)"
depends=$(field Depends)
echo "Depends: $depends"
# Found by dpkg-shlibdeps in the binaries, and the run-time data and plugins no linker sees.
for dep in libc6 libqt6widgets6 libqt6sql6 libqt6svg6 libpulse0 libasound2 \
    open-jtalk-mecab-naist-jdic fonts-ipafont-gothic libqt6sql6-sqlite qt6-qpa-plugins qt6-translations-l10n; do
    check "Depends on $dep" grep -qE "(^|, )$dep( |,|$)" <<<"$depends"
done
# The character's popups on Wayland desktops; X11 desktops do without.
check "Recommends qt6-wayland" grep -qE "(^|, )qt6-wayland( |,|$)" <<<"$(field Recommends)"

echo "== file list"
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
for f in /usr/bin/pipora /usr/bin/pipora-say /usr/lib/pipora/libpipora-speech.so \
    /usr/lib/pipora/libpipora-report-charts.so \
    /usr/share/applications/pipora.desktop \
    /usr/share/icons/hicolor/scalable/apps/pipora.svg \
    /usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/pipora.png \
    /usr/share/pipora/shop/pipora.mdb /usr/share/pipora/shop/{100e,10e,500e,50e}.gif \
    /usr/share/pipora/shop/{aisu,banana,juice,onigiri,pan,ringo}.jpg \
    /usr/share/pipora/voice/{mei_happy,mei_normal}.htsvoice /usr/share/pipora/voice/pipora-shop.dic \
    /usr/share/metainfo/org.example.pipora.metainfo.xml \
    /usr/share/man/man1/pipora.1.gz /usr/share/man/man1/pipora-say.1.gz \
    /usr/share/man/ja/man1/pipora.1.gz /usr/share/man/ja/man1/pipora-say.1.gz \
    /usr/share/doc/pipora/copyright /usr/share/doc/pipora/changelog.gz; do
    check "contains $f" grep -qxF "$f" "$work/files"
done
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/pipora/copyright)
check "the copyright credits the voice under CC BY 3.0" grep -q 'Creative Commons Attribution 3.0' <<<"$copyright"
check "the copyright carries Open JTalk's licence" grep -q 'The Japanese TTS System "Open JTalk"' <<<"$copyright"
check "the copyright carries hts_engine's licence" grep -q 'hts_engine API' <<<"$copyright"
check "only pipora and pipora-say in /usr/bin" \
    [ "$(grep -E '^/usr/bin/.+[^/]$' "$work/files" | sort | tr '\n' ' ')" = "/usr/bin/pipora /usr/bin/pipora-say " ]
outside=$(grep -vE '^/(|usr/|usr/bin/.*|usr/lib/|usr/lib/pipora/.*|usr/share/|usr/share/(applications|icons|pipora|metainfo|man|doc)/.*)$' "$work/files" || true)
check "nothing outside /usr/bin, /usr/lib/pipora and pipora's places in /usr/share" [ -z "$outside" ]

echo "== the unpacked program"
root=$work/root
dpkg -x "$deb" "$root"
pipora=$root/usr/bin/pipora
sample=$root/usr/share/pipora/shop
export HOME=$work/home XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$work/elsewhere"
# Started from the menu (pipora --shop), brought up offscreen; PIPORA_QUIT_WHEN_SHOWN ends it once its windows
# are drawn. timeout only guards against a hang.
start() {
    (cd "$work/elsewhere" && env -u DISPLAY QT_QPA_PLATFORM=offscreen PIPORA_QUIT_WHEN_SHOWN=1 \
        timeout 60 "$pipora" "$@" >"$work/start.log" 2>&1) || {
        cat "$work/start.log"
        return 1
    }
}
shop=$XDG_DATA_HOME/pipora/shop
user_name() { sqlite3 "$shop/pipora.mdb" 'SELECT 使用者 FROM 所属テーブル'; }
check "first start of pipora --shop" start --shop
check "the shop is made from the sample" diff -r "$sample" "$shop"
check "nothing made beside the shop" [ "$(ls -A "$XDG_DATA_HOME/pipora")" = shop ]
check "nothing made in the directory it was started from" [ -z "$(ls -A "$work/elsewhere")" ]
sqlite3 "$shop/pipora.mdb" "UPDATE 所属テーブル SET 使用者 = 'うちのおみせ'"
rm "$shop/ringo.jpg"
check "second start of pipora --shop" start --shop
check "the user's catalogue is kept" [ "$(user_name)" = うちのおみせ ]
check "a picture the user removed stays removed" [ ! -e "$shop/ringo.jpg" ]
unset XDG_DATA_HOME
check "pipora --shop without XDG_DATA_HOME" start --shop
check "the shop is made in ~/.local/share/pipora/shop" diff -r "$sample" "$HOME/.local/share/pipora/shop"
check "pipora DIR" start "$work/own shop"
# The speech stack is the module in /usr/lib/pipora, loaded once the windows are drawn; the program itself
# links none of it.
speech_needed=$(readelf -d "$pipora" | grep -E 'NEEDED.*(espeak|mecab|HTS|Multimedia|pulse|asound)' || true)
check "pipora links nothing of the speech stack" [ -z "$speech_needed" ]
start_showing_libraries() { LD_DEBUG=files start "$@"; }
check "pipora loads its speech module from /usr/lib/pipora" start_showing_libraries "$work/own shop"
check "... the unpacked module, not the build's" grep -qF "$root/usr/lib/pipora/libpipora-speech.so" "$work/start.log"
check "... without a message" [ -z "$(grep -F 'speech module' "$work/start.log" || true)" ]
check "DIR made, with a catalogue" [ -s "$work/own shop/pipora.mdb" ]
help=$(env -u DISPLAY -u QT_QPA_PLATFORM "$pipora" --help) && echo "ok: pipora --help exits 0 without a display" ||
    fail "pipora --help exits 0 without a display"
bilingual_help() { grep -q 'じぶんの おみせで ひらきます' <<<"$help" && grep -q 'Open your own shop' <<<"$help"; }
check "the help tells --shop in Japanese and English" bilingual_help
check "pipora --version" [ "$(env -u DISPLAY "$pipora" --version | head -1)" = "ピポラ (pipora) $version" ]
check "pipora --version credits the voice" grep -q 'Mei.*CC BY 3.0' <<<"$(env -u DISPLAY "$pipora" --version)"
env -u DISPLAY QT_QPA_PLATFORM=offscreen "$pipora" --no-such-option >/dev/null 2>&1 && status=0 || status=$?
check "an unknown option exits 2" [ "$status" = 2 ]

echo "== Debian's checkers"
check "desktop-file-validate" desktop-file-validate "$root/usr/share/applications/pipora.desktop"
check "appstreamcli validate" appstreamcli validate --no-net "$root/usr/share/metainfo/org.example.pipora.metainfo.xml"
lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 && lint=0 || lint=$?
cat "$work/lintian.log"
check "lintian reports no error" [ "$lint" = 0 ]

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all package checks passed"
