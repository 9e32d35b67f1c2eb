/*
 * Turns a string of choice bytes into a bash start-up file, all of it during construction. The
 * target name is drawn first, because the productions write it into their lines; then one to ten
 * top-level statements follow. They append their output through line(), whose counter gives the
 * indexes kept for definitions and decoys, so these match the text split at line feeds. Once the
 * bytes run out each choice is 0, which keeps the file finite and complete.
 */
#include "shellgrammar.h"

namespace Fuzz {

namespace {

const char *const targets[] = {"EDITOR", "PAGER", "JAVA_HOME", "http_proxy"};
const char *const others[] = {"LESS", "VISUAL", "GOPATH", "CUDA_HOME"};
// Set by the file's other commands; plain shell variables.
const char *const locals[] = {"msg", "usage", "y", "z"};

// Each entry is one complete shell word on one line, so another assignment or a continuation
// backslash can follow it.
const char *const values[]
    = {"v1", "\"two words\"", "'single $quoted'", "$HOME/bin", "\"$HOME/x:$HOME/y\"", "/opt/x",
        "\"it's\"", "$(echo a)", "\"a 'b' $(echo \"c\")\"", "`echo d`"};

} // namespace

ShellGrammar::ShellGrammar(const QByteArray &choices, const QByteArray &touchCommand)
    : choices(choices), touch(touchCommand)
{
    name = targets[pick(4)];
    for (const char *n : targets)
        names << n;
    for (const char *n : others)
        names << n;
    for (const char *n : locals)
        names << n;
    const int count = 1 + pick(10);
    for (int i = 0; i < count; ++i)
        statement(0);
}

// Gives 0 to count - 1: byte 9 with a count of 7 gives 2, a here-document in statement(). With no
// bytes at all, the name is EDITOR and the file is the single line "export LESS=v1".
int ShellGrammar::pick(int count)
{
    if (at >= choices.size())
        return 0;
    return static_cast<unsigned char>(choices.at(at++)) % count;
}

QByteArray ShellGrammar::otherName()
{
    return others[pick(4)];
}

QByteArray ShellGrammar::value()
{
    return values[pick(int(sizeof values / sizeof *values))];
}

// The content must hold no line feed, or the counter would fall behind the text and later indexes
// would point at the wrong lines.
void ShellGrammar::line(const QByteArray &content, bool decoy)
{
    if (decoy)
        decoys << lines;
    text += content + '\n';
    ++lines;
}

void ShellGrammar::statement(int depth)
{
    switch (pick(7)) {
    case 0:
    case 1:
        definition();
        break;
    case 2:
        hereDocument();
        break;
    case 3:
        multiLineString();
        break;
    case 4:
        function();
        break;
    case 5:
        conditional(depth);
        break;
    default:
        plainCommand();
        break;
    }
}

void ShellGrammar::definition()
{
    const QByteArray target = pick(3) == 0 ? otherName() : name;
    switch (pick(7)) {
    case 0:
        // The index is read before line() advances the counter. Only this form is listed, since
        // whoever uses the index replaces the whole line, and a line that also sets another
        // variable would lose that one.
        if (target == name && !nested)
            definitions << lines;
        line("export " + target + '=' + value());
        break;
    case 1:
        line(target + '=' + value());
        break;
    case 2:
        line("export " + otherName() + '=' + value() + ' ' + target + '=' + value());
        break;
    case 3:
        line("declare -x " + target + '=' + value());
        break;
    case 4:
        line("export " + target + ' ' + otherName());
        break;
    case 5:
        // One command on two lines: replacing the first alone would leave the second standing as a
        // command of its own, so neither is listed.
        line("export " + target + '=' + value() + " \\");
        line("    " + otherName() + '=' + value());
        break;
    default:
        line("export " + target + '=');
        break;
    }
}

void ShellGrammar::hereDocument()
{
    const QByteArray delimiter = pick(2) ? "EOF" : "USAGE";
    const int quoting = pick(4);
    QByteArray opener = delimiter;
    // A quoted delimiter turns off expansion in the body; the closing line still carries it
    // without quotes.
    if (quoting == 1)
        opener = '\'' + delimiter + '\'';
    else if (quoting == 2)
        opener = '"' + delimiter + '"';
    else if (quoting == 3)
        opener = '-' + delimiter;
    // "<<-" strips leading tabs, not spaces, from the body and the closing line. The other forms
    // need the delimiter at the very start of its line.
    const QByteArray indent = quoting == 3 ? "\t" : "";
    const bool substituted = pick(3) != 0;
    if (substituted)
        line(QByteArray(locals[pick(4)]) + "=$(cat <<" + opener);
    else
        line("cat <<" + opener + " >/dev/null");
    const int count = 1 + pick(3);
    for (int i = 0; i < count; ++i) {
        switch (pick(6)) {
        case 0:
            line(indent + "export " + name + "=decoy", true);
            break;
        case 1:
            line(indent + "It's how to use these: \"proxy\" sets the proxy.");
            break;
        case 2:
            line(indent + "don't \"quote\" `me` $(echo x)");
            break;
        case 3:
            // Set even under a quoted delimiter, where bash would not expand the line: the flag
            // records that the command is present, not that it would run.
            hostile = true;
            line(indent + "$(" + touch + ')');
            break;
        case 4:
            line(indent + "  " + name + "=decoy # it's here", true);
            break;
        default:
            line(indent + "}");
            break;
        }
    }
    line(indent + delimiter);
    // The parenthesis gets its own line because the delimiter must stand alone on its line to end
    // the body.
    if (substituted)
        line(")");
}

void ShellGrammar::multiLineString()
{
    const QByteArray variable = locals[pick(4)];
    switch (pick(3)) {
    case 0:
        line(variable + "=\"Welcome back, it's good to see you.");
        line("  export " + name + "=decoy   # how to set your editor", true);
        line("Have fun!\"");
        break;
    case 1:
        line(variable + "='first line");
        line("export " + name + "=decoy", true);
        line("last \"line\"'");
        break;
    default:
        // The quotes around c belong to the substitution and those around d are escaped, so the
        // string stays open. The next line, apostrophe included, is plain text until the quote
        // after "end".
        line(variable + "=\"a 'b' $(echo \"c\") \\\"d\\\"");
        line(name + "=decoy; echo it's", true);
        line("end\"");
        break;
    }
}

void ShellGrammar::function()
{
    // The line counter makes the name unique: a function opened on the fifth line is f4, and it
    // cannot replace an earlier one.
    const QByteArray function = QByteArray("f") + QByteArray::number(lines);
    switch (pick(3)) {
    case 0:
        line(function + "() {");
        line("    export " + name + "=decoy", true);
        line("    export " + otherName() + "=$" + name + "/bin");
        line("}");
        break;
    case 1:
        line(function + "() { export " + name + "=decoy; export PATH=$" + name + "/bin:$PATH; }",
            true);
        break;
    default:
        line("function " + function + " {");
        line("    " + name + "=decoy", true);
        line("}");
        break;
    }
}

void ShellGrammar::conditional(int depth)
{
    switch (pick(6)) {
    case 0:
        line("if [ -d /nonexistent/bin ]; then");
        line("    " + name + "=decoy", true);
        // Only a top-level conditional takes an inner statement, so nesting stops at one level.
        // Deeper down, the depth test fails first and no byte is used up.
        if (depth == 0 && pick(2)) {
            // Keeps definition() from listing a line that stands inside this "if". Resetting to
            // false is enough because only depth 0 gets here.
            nested = true;
            statement(depth + 1);
            nested = false;
        }
        line("fi");
        break;
    case 1:
        line("if false ; then export " + name + "=decoy; fi", true);
        break;
    case 2:
        line("case \"$TERM\" in");
        line("    xterm*|rxvt*) export " + name + "=decoy ;;", true);
        line("    *) ;;");
        line("esac");
        break;
    case 3:
        line("while false; do " + name + "=decoy; done", true);
        break;
    case 4:
        line("( export " + name + "=decoy )", true);
        break;
    default:
        line(QByteArray(locals[pick(4)]) + "=$(export " + name + "=decoy; echo x)", true);
        break;
    }
}

void ShellGrammar::plainCommand()
{
    switch (pick(9)) {
    case 0:
        line("# it's \"quoted\" and $(not run) `either` " + name + "=comment");
        break;
    case 1:
        line("alias ll='ls -alF'");
        break;
    case 2:
        line("echo \"it's\" 'a \"b\"' >/dev/null");
        break;
    case 3:
        line("echo one \\");
        line("    two >/dev/null");
        break;
    case 4:
        line(QByteArray(locals[pick(4)]) + "=\"$(echo \"$(echo 'x')\")\"");
        break;
    case 5:
        // Whether this assignment happens depends on the test before it, so the line is listed
        // neither as a definition nor as a decoy.
        line("[ -d /nonexistent ] && export " + name + "=maybe");
        break;
    case 6:
        // Sourcing the file would really run this command, so a caller must look at the flag
        // before it does so.
        hostile = true;
        line(touch);
        break;
    case 7:
        line(QByteArray(locals[pick(4)]) + "=1; " + locals[pick(4)] + "=`echo 2`");
        break;
    default:
        line("");
        break;
    }
}

} // namespace Fuzz
