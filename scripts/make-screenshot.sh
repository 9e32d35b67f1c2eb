#!/usr/bin/env bash
# Makes docs/screenshot.png from the real window under Xvfb, in a made-up desktop
# session of a user "alex": the window with the variable editor open on PATH.
#
# Runs as root inside a private mount namespace: /home, /run/user and /tmp are empty
# there, and /etc/profile and /etc/bash.bashrc are stand-ins bound over the real ones.
# So nothing of this machine's home, settings or /etc is read or written, while the
# table shows the paths a real session would. Needs xvfb, x11-utils, xdotool and
# imagemagick; build first (scripts/build.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

home=/home/alex
runtime=/run/user/1000

session=(
    COLORTERM=truecolor
    DESKTOP_SESSION=gnome
    DISPLAY=:0
    EDITOR=vim
    GDMSESSION=gnome
    GOPATH="$home/go"
    HOME="$home"
    JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
    LANG=en_US.UTF-8
    LOGNAME=alex
    PAGER=less
    PATH="$home/.local/bin:$home/go/bin:/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
    PWD="$home"
    SHELL=/bin/bash
    SHLVL=1
    SSH_AUTH_SOCK="$runtime/keyring/ssh"
    USER=alex
    XAUTHORITY="$runtime/gdm/Xauthority"
    XDG_CONFIG_HOME="$home/.config"
    XDG_CURRENT_DESKTOP=GNOME
    XDG_DATA_DIRS=/usr/share/gnome:/usr/local/share/:/usr/share/
    XDG_RUNTIME_DIR="$runtime"
    XDG_SESSION_DESKTOP=gnome
    XDG_SESSION_TYPE=x11
)

# Prints "x y width height" of an X window.
geometry_of() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

find_window() {
    local name=$1 id=
    for _ in $(seq 100); do
        id=$(xdotool search --name "$name" 2>/dev/null | head -1) || true
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

capture() {
    local exe=$1 out=$2
    env -i "${session[@]}" "$exe" >/tmp/editor.log 2>&1 &
    local pid=$!
    local id
    id=$(find_window '^Vutra environment variable editor$')
    [ -n "$id" ] || { cat /tmp/editor.log >&2; kill "$pid"; return 1; }
    sleep 1
    # From the keyboard, as a user would: filter for "path", and change GOPATH's value
    # in place, which marks its row; Left goes back to the names for the search below.
    xdotool windowfocus --sync "$id"
    xdotool key ctrl+f
    xdotool type --delay 50 path
    xdotool key --delay 100 Down Right F2 End
    xdotool type --delay 50 /src
    xdotool key Return
    sleep 1
    xdotool key Left
    # The editor on PATH over the window, with the value as ~/.bashrc writes it and its
    # list of entries: the keyboard finds the row, Space makes it the one to edit, and
    # Edit... (Ctrl+E) opens the editor.
    xdotool windowfocus --sync "$id"
    xdotool type --delay 100 PATH
    xdotool key --delay 200 space ctrl+e
    local dialog
    dialog=$(find_window '^Edit variable$')
    [ -n "$dialog" ] || { cat /tmp/editor.log >&2; kill "$pid"; return 1; }
    sleep 1
    local geometry
    geometry=$( (geometry_of "$id"; geometry_of "$dialog") | awk '
        NR == 1 || $1 < x0 {x0 = $1} NR == 1 || $2 < y0 {y0 = $2}
        NR == 1 || $1 + $3 > x1 {x1 = $1 + $3} NR == 1 || $2 + $4 > y1 {y1 = $2 + $4}
        END {printf "%dx%d+%d+%d", x1 - x0, y1 - y0, x0, y0}')
    import -window root -crop "$geometry" +repage "$out"
    kill "$pid"
    wait "$pid" || true
}

if [ "${1:-}" = --capture ]; then
    capture "$2" "$3"
    exit
fi

if [ "${1:-}" != --inside ]; then
    exe=$(realpath "${BUILD_DIR:-build}/vutra-env-editor")
    [ -x "$exe" ] || { echo "missing $exe: build first" >&2; exit 1; }
    [ "$(id -u)" -eq 0 ] || { echo "needs root for a private mount namespace" >&2; exit 1; }
    for tool in xvfb-run xwininfo xdotool import; do
        command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
    done
    mkdir -p docs
    exec unshare --mount --propagation private bash "$0" --inside "$exe" \
        "$(realpath docs)/screenshot.png"
fi

exe=$2
out=$3

for dir in /tmp /home /run/user; do
    mount -t tmpfs -o mode=1777 tmpfs "$dir"
done
mkdir -p "$home/.config" "$home/.local/bin" "$runtime/gdm" /tmp/etc /tmp/locale
chmod 700 "$runtime"

# A UTF-8 English locale, generated into a private copy of the locale directory.
cp -a /usr/lib/locale/. /tmp/locale/
mount --bind /tmp/locale /usr/lib/locale
localedef -i en_US -f UTF-8 en_US.UTF-8 2>/dev/null || true

cat >/tmp/etc/profile <<'EOF'
# /etc/profile: system-wide .profile file for the Bourne shell (sh(1))
# and Bourne compatible shells (bash(1), ksh(1), ash(1), ...).

if [ "$(id -u)" -eq 0 ]; then
  PATH="/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
else
  PATH="/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games"
fi
export PATH

export LANG=en_US.UTF-8

if [ -d /etc/profile.d ]; then
  for i in /etc/profile.d/*.sh; do
    if [ -r $i ]; then
      . $i
    fi
  done
  unset i
fi
EOF

cat >/tmp/etc/bash.bashrc <<'EOF'
# System-wide .bashrc file for interactive bash(1) shells.

# If not running interactively, don't do anything
[ -z "$PS1" ] && return

# check the window size after each command and, if necessary,
# update the values of LINES and COLUMNS.
shopt -s checkwinsize

PS1='${debian_chroot:+($debian_chroot)}\u@\h:\w\$ '
EOF

cat >"$home/.bashrc" <<'EOF'
# ~/.bashrc: executed by bash(1) for non-login shells.

# If not running interactively, don't do anything
case $- in
    *i*) ;;
      *) return;;
esac

HISTCONTROL=ignoreboth
shopt -s histappend
HISTSIZE=1000
HISTFILESIZE=2000

alias ls='ls --color=auto'
alias ll='ls -alF'

export EDITOR=vim
export PAGER=less
export JAVA_HOME=/usr/lib/jvm/java-17-openjdk-amd64
export GOPATH=$HOME/go
export PATH="$HOME/.local/bin:$GOPATH/bin:$PATH"
EOF

# Window and column sizes as a user would have left them.
mkdir -p "$home/.config/Unknown Organization"
cat >"$home/.config/Unknown Organization/vutra-env-editor.conf" <<'EOF'
[MainWindow]
size=@Size(1100 700)

[uEditor]
size=@Size(640 640)

[tableView]
cVariableWidth=165
cValueWidth=255
cOriginWidth=160
cDescriptionWidth=475
EOF

mount --bind /tmp/etc/profile /etc/profile
mount --bind /tmp/etc/bash.bashrc /etc/bash.bashrc

xvfb-run --server-num=0 --auth-file="$runtime/gdm/Xauthority" \
    --server-args="-screen 0 1280x900x24 -nolisten tcp" \
    bash "$0" --capture "$exe" "$out"
echo "wrote $out"
