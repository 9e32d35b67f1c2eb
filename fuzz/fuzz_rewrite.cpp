// Rewriting a definition, in an sh file and in a csh file. Input: the name, a line feed,
// the value as the user typed it, a line feed, then the start-up file.

#include "invariants.h"

#include <cstddef>
#include <cstdint>

namespace {

void rewriteIn(
    ShellFile::Syntax syntax, const QString &name, const QString &typed, const QByteArray &file)
{
    // A save refuses such values before any file is touched.
    if (ShellFile::problemWithText(typed, syntax) != ShellFile::ValueProblem::None)
        return;
    const QString word = ShellFile::quoted(typed, syntax);
    using Kind = ShellFile::FileEditor::Outcome::Kind;

    ShellFile::FileEditor editor(file, syntax);
    const ShellFile::FileEditor::Outcome outcome = editor.rewrite(name, word);
    const QByteArray written = editor.content();
    if (!outcome.done()) {
        Fuzz::require(written == Fuzz::unedited(file), "a refused edit leaves the file alone");
        return;
    }
    Fuzz::require(outcome.kind != Kind::NothingToRemove, "a rewrite writes a definition");
    Fuzz::onlyEditedSpansChange(file, editor, written);
    Fuzz::require(written.contains(word.toUtf8()), "the new value is in the file");

    // Reading the written file finds NAME with the new value as the definition the file
    // ends with, where a further rewrite changes it in place.
    const ShellFile::FileEditor reread(written, syntax);
    const auto definitions = reread.definitions(ShellFile::FileEditor::Placement::Find);
    const auto *definition = Fuzz::definitionOf(definitions, name);
    Fuzz::require(definition, "after a rewrite NAME is defined");
    Fuzz::require(definition->word == word.toUtf8(), "after a rewrite NAME has the new value");
    Fuzz::require(definition->inPlace, "the new definition is where the file ends with it");

    // A second rewrite with the same value changes nothing.
    ShellFile::FileEditor again(written, syntax);
    Fuzz::require(
        again.rewrite(name, word).kind == Kind::InPlace, "a rewritten definition is found again");
    Fuzz::require(again.content() == written, "a second rewrite changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> header;
    QByteArray file;
    QString name;
    if (!Fuzz::split(input, 2, &header, &file) || !Fuzz::nameOf(header.at(0), &name))
        return 0;
    const QString typed = QString::fromUtf8(header.at(1));
    rewriteIn(ShellFile::Syntax::Sh, name, typed, file);
    rewriteIn(ShellFile::Syntax::Csh, name, typed, file);
    return 0;
}
