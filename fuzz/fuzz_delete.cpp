// Deleting a definition, in an sh file and in a csh file. Input: the name, a line feed,
// then the start-up file.

#include "invariants.h"

#include <cstddef>
#include <cstdint>

namespace {

void deleteIn(ShellFile::Syntax syntax, const QString &name, const QByteArray &file)
{
    ShellFile::FileEditor editor(file, syntax);
    const ShellFile::FileEditor::Outcome outcome = editor.remove(name);
    const QByteArray written = editor.content();
    if (!outcome.done()) {
        Fuzz::require(written == Fuzz::unedited(file), "a refused edit leaves the file alone");
        return;
    }
    Fuzz::onlyEditedSpansChange(file, editor, written);

    // Loading the written file finds NAME defined no more.
    const ShellFile::FileEditor reread(written, syntax);
    Fuzz::require(!Fuzz::definitionOf(reread.definitions(), name),
        "after a delete the file defines NAME no more");

    ShellFile::FileEditor again(written, syntax);
    again.remove(name);
    Fuzz::require(again.content() == written, "a second delete changes nothing");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> header;
    QByteArray file;
    QString name;
    if (!Fuzz::split(input, 1, &header, &file) || !Fuzz::nameOf(header.at(0), &name))
        return 0;
    deleteIn(ShellFile::Syntax::Sh, name, file);
    deleteIn(ShellFile::Syntax::Csh, name, file);
    return 0;
}
