#!/bin/sh
# Packs the Windows build for users: zelscan.exe and zelpp.exe (stripped),
# README.txt and each man page under docs/ (roff, or scdoc's .scd) as plain
# text, the text with CR LF line ends, in one folder zelscan\ of a zip.
# Refuses programs that import any DLL beyond those every Windows has.
#
#   packaging/windows-zip.sh BUILD_DIR    (make windows runs it)
set -eu
build=$(cd "$1" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
mingw=x86_64-w64-mingw32
stage=$build/zip/zelscan
zip_file=$build/zelscan-windows-x64.zip

for exe in zelscan zelpp; do
  for dll in $($mingw-objdump -p "$build/$exe.exe" | sed -n 's/^[[:space:]]*DLL Name: //p'); do
    case $(printf '%s' "$dll" | tr 'A-Z' 'a-z') in
      kernel32.dll | msvcrt.dll | shell32.dll) ;;
      *)
        echo "$exe.exe imports $dll, which does not come with Windows" >&2
        exit 1
        ;;
    esac
  done
done

crlf() { sed 's/$/\r/'; }

rm -rf "$build/zip"
mkdir -p "$stage"
for exe in zelscan zelpp; do
  $mingw-strip -o "$stage/$exe.exe" "$build/$exe.exe"
done
crlf <"$top/README.md" >"$stage/README.txt"
for page in "$top"/docs/*.[1-9] "$top"/docs/*.[1-9].scd; do
  [ -f "$page" ] || continue
  name=$(basename "$page" .scd)
  case $page in
    *.scd) scdoc <"$page" ;;
    *) cat "$page" ;;
  esac | MANWIDTH=80 man -l - 2>/dev/null | col -bx | crlf >"$stage/$name.txt"
done

rm -f "$zip_file"
(cd "$build/zip" && zip -q -X -r "$zip_file" zelscan)
echo "$zip_file holds:"
(cd "$build/zip" && find zelscan -type f | sort | while read -r f; do
  printf '  %9d  %s\n' "$(wc -c <"$f")" "$f"
done)
