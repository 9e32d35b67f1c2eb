// Recognising definitions: the reading that loading and edits rest on, and the check of
// a value before it is written. Input: any start-up file, also read as a value.

#include "invariants.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file(reinterpret_cast<const char *>(data), int(size));
    const QByteArray text = Fuzz::unedited(file);
    const int lines = int(text.count('\n'));

    for (const ShellFile::Syntax syntax : {ShellFile::Syntax::Sh, ShellFile::Syntax::Csh}) {
        const ShellFile::FileEditor editor(file, syntax);
        // Analysed and written back without an edit, a file keeps every byte of its lines.
        Fuzz::require(editor.content() == text, "an unedited file comes back byte for byte");
        QStringList names;
        for (const auto &definition : editor.definitions()) {
            Fuzz::require(isValidVariableName(definition.name), "a definition has a shell name");
            Fuzz::require(!names.contains(definition.name), "each name is defined once");
            names << definition.name;
            Fuzz::require(definition.line >= 1 && definition.line <= lines,
                "a definition stands on a line of the file");
            Fuzz::require(text.contains(definition.word), "the value stands in the file as read");
        }
    }

    // A value that a save accepts is read back as exactly that value of NAME.
    const QString typed = QString::fromUtf8(file);
    const QString name = QStringLiteral("FUZZ");
    if (ShellFile::problemWithText(typed) == ShellFile::ValueProblem::None) {
        const QString word = ShellFile::quoted(typed);
        const auto definitions
            = ShellFile::FileEditor(FileEditorProbe::definitionLine(name, word) + '\n')
                  .definitions();
        Fuzz::require(definitions.size() == 1 && definitions.at(0).word == word.toUtf8(),
            "an accepted value is one word of its definition");
    }
    if (ShellFile::problemWithText(typed, ShellFile::Syntax::Csh)
        == ShellFile::ValueProblem::None) {
        const QString word = ShellFile::quoted(typed, ShellFile::Syntax::Csh);
        const auto definitions = ShellFile::FileEditor(
            "setenv " + name.toUtf8() + ' ' + word.toUtf8() + '\n', ShellFile::Syntax::Csh)
                                     .definitions();
        Fuzz::require(definitions.size() == 1 && definitions.at(0).word == word.toUtf8(),
            "an accepted value is one word of its csh definition");
    }
    return 0;
}
