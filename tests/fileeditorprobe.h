#pragma once

#include "profiles/fileeditor.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVector>

// What the tests and the fuzzers read off a file editor beside its edits: the values it
// holds for a name, and edits one at a time over lines, as an oracle for the editor's
// single pass.
class FileEditorProbe
{
public:
    // A file as a list of lines without terminators, kept as bytes.
    using Lines = QList<QByteArray>;
    // LF ends a line, with any carriage returns before it (CRLF); a last line without
    // a terminator still counts.
    static Lines splitLines(const QByteArray &content);
    // Every line followed by a line feed.
    static QByteArray joinLines(const Lines &lines);

    // The definition line written for a variable no file defines yet.
    static QByteArray definitionLine(const QString &name, const QString &quotedValue);

    // One edit on its own, over lines held as bytes.
    static void rewriteDefinition(Lines &lines, const QString &name, const QString &quotedValue);
    static void deleteDefinition(Lines &lines, const QString &name);

    // The value texts of `name`'s active assignments as the edited file holds them, in
    // file order, whether an "export" command makes each one, and where that command
    // stands in the file as read (CRLF already LF; -1 for a line the editor added).
    struct Value
    {
        QByteArray text;
        bool exported = false;
        qsizetype commandStart = -1;
        qsizetype commandEnd = -1;
    };
    static QVector<Value> assignedValues(const ShellFile::FileEditor &editor, const QString &name);
};
