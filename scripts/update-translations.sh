#!/usr/bin/env bash
# Collects the program's translatable texts with lupdate, always over the same sources and with
# the same options, so that the translation files change only where a text changed.
#   scripts/update-translations.sh            updates core/lang/translations/corvane_{en,zh,tw}.ts
#   scripts/update-translations.sh --ts FILE  writes the texts into FILE only (the translation test)
# New texts arrive unfinished: translate them in corvane_zh.ts and corvane_tw.ts (and give the
# English of a translation key in corvane_en.ts) before committing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

LUPDATE="${LUPDATE:-$(command -v lupdate || echo /usr/lib/qt5/bin/lupdate)}"

# Every folder of the programs' own sources; tests are left out (their texts are fixtures).
folders=(core phone presenter media picture companions ui mainwindow service startup)

if [ "${1:-}" = "--ts" ]; then
  targets=("$2")
else
  targets=(core/lang/translations/corvane_en.ts core/lang/translations/corvane_zh.ts
           core/lang/translations/corvane_tw.ts)
fi

list="$(mktemp)"
trap 'rm -f "$list"' EXIT
find "${folders[@]}" -path '*/tests' -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print | LC_ALL=C sort >"$list"
"$LUPDATE" -silent -no-obsolete -locations none -no-ui-lines -I "$root" "@$list" -ts "${targets[@]}"
