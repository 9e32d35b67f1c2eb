# ~/.cshrc for csh and tcsh
set path = ( $HOME/bin /usr/local/bin /usr/bin /bin )
setenv EDITOR vim
setenv PAGER less
setenv LESS "-R -i"
if ( -d $HOME/.local/bin ) then
    set path = ( $HOME/.local/bin $path )
    setenv PIPX_HOME $HOME/.local/pipx
endif
if ( $?prompt ) then
    set prompt = "%n@%m:%~%# "
    alias ll 'ls -alF'
endif
foreach dir ( /opt/vutra/bin /opt/tools/bin )
    if ( -d $dir ) set path = ( $path $dir )
end
setenv LANG en_GB.UTF-8
