// Rewriting a definition. Input: the name, a line feed, the value as the user typed
// it, a line feed, then the start-up file.

#include "invariants.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), int(size));
    QList<QByteArray> header;
    QByteArray file;
    QString name;
    if (!Fuzz::split(input, 2, &header, &file) || !Fuzz::nameOf(header.at(0), &name))
        return 0;
    const QString quoted = ShellFile::quoted(QString::fromUtf8(header.at(1)));
    // A save refuses such values before any file is touched.
    if (quoted.isEmpty() || ShellFile::problemWith(quoted) != ShellFile::ValueProblem::None)
        return 0;
    const QByteArray key = name.toUtf8();
    const QByteArray value = quoted.toUtf8();

    ShellFile::FileEditor editor(file);
    const bool existed = editor.rewrite(name, quoted);
    const QByteArray written = editor.content();

    if (existed) {
        Fuzz::onlyAssigningCommandsChange(file, name, written, key + '=' + value);
    } else {
        // Nothing to rewrite: the definition goes on top, and nothing else changes.
        Fuzz::require(
            written == FileEditorProbe::definitionLine(name, quoted) + '\n' + Fuzz::unedited(file),
            "a new definition is one line at the top, the file unchanged below it");
    }

    // Reading the written file finds NAME with the quoted value, and only with it.
    const ShellFile::FileEditor reread(written);
    const QVector<FileEditorProbe::Value> values = FileEditorProbe::assignedValues(reread, name);
    Fuzz::require(!values.isEmpty(), "after a rewrite NAME is defined");
    for (const FileEditorProbe::Value &found : values)
        Fuzz::require(found.text == value, "after a rewrite every definition has the value");
    Fuzz::require(existed || values.size() == 1, "a new definition is the only one");
    Fuzz::require(values.size() == FileEditorProbe::assignedValues(editor, name).size(),
        "the written file reads as the editor saw it");

    // A second rewrite with the same value changes nothing.
    ShellFile::FileEditor again(written);
    Fuzz::require(again.rewrite(name, quoted), "a rewritten definition is found again");
    Fuzz::require(again.content() == written, "a second rewrite changes nothing");
    return 0;
}
