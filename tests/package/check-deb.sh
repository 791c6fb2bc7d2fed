#!/usr/bin/env bash
# Checks a Debian package made by scripts/package without installing it:
# lintian finds no error, it holds what a user expects, its programs (taken
# out with dpkg-deb -x) print the package's version and optimize a page, and
# its desktop entry and AppStream metadata pass their validators.
#   check-deb.sh PACKAGE.deb
set -euo pipefail

deb="$1"
failed=0
fail() { echo "check-deb: $*" >&2; failed=1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Errors fail; warnings and notes are shown.
lintian --fail-on error --display-info "$deb" 2>&1 \
  | { grep -v 'running with root privileges' || true; } | sed 's/^/lintian: /' \
  || fail "lintian reports errors"

version="$(dpkg-deb -f "$deb" Version)"
case "$(basename "$deb")" in
  "sveltra_${version}_$(dpkg-deb -f "$deb" Architecture).deb") ;;
  *) fail "$deb is not named sveltra_VERSION_ARCH.deb" ;;
esac
depends="$(dpkg-deb -f "$deb" Depends)"
for library in libc6 libqt6widgets6 libuchardet0 libqt6svg6; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: $depends"
done

# bash reads the completion only through Debian's bash-completion.
[[ "$(dpkg-deb -f "$deb" Recommends)" == *bash-completion* ]] || fail "Recommends lacks bash-completion"

dpkg-deb -c "$deb" | awk '{print $6}' > "$work/contents"
metainfo="$(grep -E '^\./usr/share/metainfo/[^/]+\.metainfo\.xml$' "$work/contents" || true)"
[ -n "$metainfo" ] || fail "no AppStream metadata in usr/share/metainfo"
for path in usr/bin/sveltra usr/bin/sveltra-cli \
            usr/share/applications/sveltra.desktop \
            usr/share/icons/hicolor/scalable/apps/sveltra.svg \
            usr/share/man/man1/sveltra.1.gz usr/share/man/man1/sveltra-cli.1.gz \
            usr/share/bash-completion/completions/sveltra-cli \
            usr/share/doc/sveltra/copyright usr/share/doc/sveltra/changelog.gz; do
  grep -qxF "./$path" "$work/contents" || fail "$path is not in the package"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"

[ "$("$root/usr/bin/sveltra-cli" --version)" = "sveltra-cli $version" ] \
  || fail "sveltra-cli --version does not say $version"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/sveltra" --version)" \
  || fail "sveltra --version failed without a display"
[ "$out" = "sveltra $version" ] || fail "sveltra --version says '$out', not $version"

printf '  <p>  a  </p>  \n\n<!-- note -->\n\t<b>x</b>\n' > "$work/page.htm"
"$root/usr/bin/sveltra-cli" "$work/page.htm" || fail "sveltra-cli could not optimize a page"
[ "$(od -An -tx1 "$work/page.htm")" = "$(printf '<p> a </p>\n<b>x</b>\n' | od -An -tx1)" ] \
  || fail "sveltra-cli optimized the page wrongly: $(od -c "$work/page.htm")"

desktop-file-validate "$root/usr/share/applications/sveltra.desktop" || fail "desktop-file-validate"
# No network: the screenshot's address is not fetched.
appstreamcli validate --no-net "$root/$metainfo" >"$work/appstream" 2>&1 \
  || { cat "$work/appstream" >&2; fail "appstreamcli validate"; }
grep -q "<launchable type=\"desktop-id\">sveltra.desktop</launchable>" "$root/$metainfo" \
  || fail "the metadata does not launch sveltra.desktop"

for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings="$(zcat "$page" | groff -man -ww -z 2>&1)" || fail "$page does not render"
  [ -z "$warnings" ] || fail "$page: $warnings"
done

[ $failed -eq 0 ] && echo "check-deb: $(basename "$deb") is fine"
exit $failed
