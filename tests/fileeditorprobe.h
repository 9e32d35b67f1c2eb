#pragma once

#include "profiles/fileeditor.h"

#include <QByteArray>
#include <QList>
#include <QPair>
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

    // The value texts of `name`'s assignments in commands an edit may change, as the
    // edited file holds them, in file order: whether the command exports it, whether it
    // runs whenever the file does (not inside a condition or a function), and where the
    // command stands in the file as read (CRLF already LF; -1 for a line the editor
    // added).
    struct Value
    {
        QByteArray text;
        bool exported = false;
        bool top = false;
        qsizetype commandStart = -1;
        qsizetype commandEnd = -1;
    };
    static QVector<Value> assignedValues(const ShellFile::FileEditor &editor, const QString &name);

    // What the edits replaced in the file as read, in file order: the spans of the
    // changed commands, and empty spans where lines were added (at 0 for those on top).
    static QVector<QPair<qsizetype, qsizetype>> editedSpans(const ShellFile::FileEditor &editor);
    // From where on the editor did not read the file with certainty, or -1.
    static qsizetype unsureFrom(const ShellFile::FileEditor &editor) { return editor.unsureFrom; }
};
