#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own; the layers and
# what each may include are in docs/ARCHITECTURE.md.
#   checklayers.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
status=0
forbid() { # folder, pattern of included names it must not use, pattern of exceptions
    local found
    if found=$(grep -rnE "^[[:space:]]*#[[:space:]]*include[[:space:]]*[<\"]($2)" "$1" \
        | grep -vE "[<\"](${3:-^$})"); then
        echo "$1 must not include these:"
        echo "$found"
        status=1
    fi
}
# The core: QtCore only, nothing of the model, the dialogs or the window.
forbid profiles 'model/|dialogs/|app/|ui_|Qt(Gui|Widgets)/|Q(Widget|Dialog|MessageBox|Application|GuiApplication|Action|Icon|Pixmap|Color|Font)[>"]'
# The model shows no boxes and asks through callbacks: no widget, dialog or window.
forbid model 'dialogs/|app/|ui_|QtWidgets/|Q(Widget|Dialog|MessageBox|Application|Action)[>"]'
# The dialogs get what they show from their callers, never from the window; the
# declarations of the desktop library (context help) are no part of the window.
forbid dialogs 'app/' 'app/integration/'
exit $status
