// Deleting a definition. Input: the name, a line feed, then the start-up file.

#include "invariants.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> header;
    QByteArray file;
    QString name;
    if (!Fuzz::split(input, 1, &header, &file) || !Fuzz::nameOf(header.at(0), &name))
        return 0;

    ShellFile::FileEditor editor(file);
    editor.remove(name);
    const QByteArray written = editor.content();
    Fuzz::onlyAssigningCommandsChange(file, name, written, QByteArray());

    // No export of NAME is left; assignments without "export" stay, as they do not
    // put NAME into the environment.
    const ShellFile::FileEditor reread(written);
    for (const FileEditorProbe::Value &found : FileEditorProbe::assignedValues(reread, name))
        Fuzz::require(!found.exported, "after a delete no export of NAME remains");

    ShellFile::FileEditor again(written);
    again.remove(name);
    Fuzz::require(again.content() == written, "a second delete changes nothing");
    return 0;
}
