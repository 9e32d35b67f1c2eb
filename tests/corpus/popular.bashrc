# ~/.bashrc, shared between my machines
[ -z "$PS1" ] && return

export PAGER=less LESS=-R
export HISTSIZE=
export GOPATH=$HOME/go \
    GOBIN=$HOME/go/bin
export PATH=/usr/local/cuda/bin:$PATH CUDA_HOME=/usr/local/cuda
declare -x LANGUAGE=en_GB:en
export VISUAL BROWSER
VISUAL=vim
BROWSER=firefox
# export CRYPTOURL=https://keys.example.invalid/

usage=$(cat <<'USAGE'
It's how to use these: "proxy" sets the proxy, "j8" and "j11" pick a Java.
USAGE
)
greeting="Welcome back, it's good to see you.
  export EDITOR=nano   # how to set your editor
Have fun!"
export EDITOR=vim

if [ -d "$HOME/bin" ]; then
    PATH="$HOME/bin:$PATH"
fi
if [ -d "$HOME/.cargo/bin" ] ; then PATH="$HOME/.cargo/bin:$PATH"; fi

proxy() {
    export http_proxy=http://proxy.example:3128
    export https_proxy=$http_proxy
}
j8() { export JAVA_HOME=/usr/lib/jvm/java-8-openjdk-amd64; export PATH=$JAVA_HOME/bin:$PATH; }
j11() { export JAVA_HOME=/usr/lib/jvm/java-11-openjdk-amd64; export PATH=$JAVA_HOME/bin:$PATH; }

alias ll='ls -alF'
case "$TERM" in
    xterm*|rxvt*) export COLORTERM=truecolor ;;
esac
export JAVA_HOME=/usr/lib/jvm/default-java
export NODE_OPTIONS="--max-old-space-size=4096"
