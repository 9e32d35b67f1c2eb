#pragma once

// Start-up files built from the fuzzer's bytes by a grammar of the constructs that
// trip readers of shell files: here-documents inside command substitutions (with
// apostrophes and fake definitions in their bodies), quotes nested in quotes and
// substitutions, comments holding quotes, functions, conditionals, case, line
// continuations, multi-line strings holding definition-like lines, export lists and
// declare -x. Each byte picks the next production, so the fuzzer's mutations become
// other files that bash still reads to the end.
//
// The grammar knows what it put where: the top-level one-line definitions of the
// name the edits aim at (changing or removing one is an edit a judge must accept),
// and the decoys, definition-like lines inside strings, here-documents, functions,
// conditionals and substitutions (changing one is an edit a judge must refuse).

#include <QByteArray>
#include <QList>

namespace Fuzz {

class ShellGrammar
{
public:
    // `touchCommand` is a command that leaves a file behind if anything ever runs it.
    ShellGrammar(const QByteArray &choices, const QByteArray &touchCommand);

    QByteArray text; // the start-up file, every line ended by a line feed
    QByteArray name; // the name the edits aim at
    QList<QByteArray> names; // every variable the file may set
    QList<int> definitions; // lines (from 0) "export NAME=value" at the top level
    QList<int> decoys; // lines holding "NAME=decoy" where no top-level command is
    bool hostile = false; // holds the touch command somewhere

private:
    int pick(int count);
    QByteArray otherName();
    QByteArray value();
    void line(const QByteArray &text, bool decoy = false);
    void statement(int depth);
    void definition();
    void hereDocument();
    void multiLineString();
    void function();
    void conditional(int depth);
    void plainCommand();

    QByteArray choices;
    int at = 0;
    QByteArray touch;
    int lines = 0;
    bool nested = false; // inside a conditional: no definition is top-level
};

} // namespace Fuzz
