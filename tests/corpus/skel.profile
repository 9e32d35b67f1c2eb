# ~/.profile: read by the command interpreter for login shells.
# Not read by bash(1) when ~/.bash_profile or ~/.bash_login exists.
# The umask for the session is set by pam_umask; see pam_umask(8).
#umask 022

# Running bash: read .bashrc too.
if [ -n "$BASH_VERSION" ]; then
    if [ -f "$HOME/.bashrc" ]; then
	. "$HOME/.bashrc"
    fi
fi

# The user's private bin first, where it exists.
if [ -d "$HOME/bin" ] ; then
    PATH="$HOME/bin:$PATH"
fi

if [ -d "$HOME/.local/bin" ] ; then
    PATH="$HOME/.local/bin:$PATH"
fi
export LANG=en_GB.UTF-8
