#!/usr/bin/env bash
# Brings the translation sources up to date with the texts in the code and forms.
set -euo pipefail
cd "$(dirname "$0")/.."
lupdate=$(command -v lupdate || echo /usr/lib/qt5/bin/lupdate)
"$lupdate" -no-obsolete -locations none -I . app model profiles dialogs integration-standin \
    -ts translations/*.ts
