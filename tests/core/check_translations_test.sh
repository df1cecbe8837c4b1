#!/usr/bin/env bash
# The translation check finds each kind of fault in a small tree, and none in the project.
# Usage: check_translations_test.sh [lupdate lconvert]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
tools=()
if [[ $# -ge 2 ]]; then tools=(--lupdate "$1" --lconvert "$2"); fi
checker=(perl "$root/scripts/check-translations.pl" "${tools[@]}")

expected='no Russian for "Missing" (AppLocalizations)
no Russian for "Unfinished" (AppLocalizations)
no source uses "Gone" (AppLocalizations) any more: remove it, or mark a text built at run time with QT_TRANSLATE_NOOP
src/a/Screen.qml:11: bare text "Also bare" (wrap it in qsTranslate)
src/a/Screen.qml:11: bare text "Bare" (wrap it in qsTranslate)
src/a/a_ru.ts: unfinished Russian for "Unfinished" (AppLocalizations)
translations/app_ru.ts: "Two ways" (AppLocalizations) is "Другое" here but "Одно" in src/a/a_ru.ts
translations/app_ru.ts: English left as the Russian of "Left in English" (AppLocalizations)
translations: 8 problem(s)'
if found=$("${checker[@]}" "$root/tests/fixtures/translations"); then
  echo "the checker passed the faulty tree"; exit 1
fi
found=$(LC_ALL=C sort <<<"$found")
expected=$(LC_ALL=C sort <<<"$expected")
if [[ "$found" != "$expected" ]]; then
  echo "expected:"; echo "$expected"; echo "found:"; echo "$found"; exit 1
fi
"${checker[@]}" "$root"
