#include "fileeditorprobe.h"

QByteArray FileEditorProbe::definitionLine(const QString &name, const QString &quotedValue)
{
    return QByteArrayLiteral("export ") + name.toUtf8() + '=' + quotedValue.toUtf8();
}

FileEditorProbe::Lines FileEditorProbe::splitLines(const QByteArray &content)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    while (start < n) {
        const qsizetype feed = content.indexOf('\n', start);
        const qsizetype end = feed < 0 ? n : feed;
        qsizetype lineEnd = end;
        // Carriage returns before the end of a line belong to its terminator: kept, a
        // last one would turn the line feed written after it into a CRLF, which the
        // next read takes away, and the file would change with every save.
        while (lineEnd > start && content.at(lineEnd - 1) == '\r')
            --lineEnd;
        lines.append(content.mid(start, lineEnd - start));
        if (feed < 0)
            break;
        start = feed + 1;
    }
    return lines;
}

QByteArray FileEditorProbe::joinLines(const Lines &lines)
{
    qsizetype size = 0;
    for (const QByteArray &line : lines)
        size += line.size() + 1;
    QByteArray content;
    content.reserve(size);
    for (const QByteArray &line : lines) {
        content += line;
        content += '\n';
    }
    return content;
}

QVector<FileEditorProbe::Value> FileEditorProbe::assignedValues(
    const ShellFile::FileEditor &editor, const QString &name)
{
    QVector<Value> result;
    const QByteArray key = name.toUtf8();
    for (int i = editor.topLines.size() - 1; i >= 0; --i) {
        if (!editor.topLines.at(i).removed && editor.topLines.at(i).name == key)
            result.append({editor.topLines.at(i).value, true, -1, -1});
    }
    const auto known = editor.assignmentsByName.constFind(QLatin1String(key));
    if (known == editor.assignmentsByName.constEnd())
        return result;
    for (int at = known->first; at >= 0; at = editor.assignments[size_t(at)].next) {
        const ShellFile::FileEditor::Command &command
            = editor.commands[size_t(editor.assignments[size_t(at)].command)];
        const ShellFile::FileEditor::Piece &piece
            = editor.pieces[size_t(editor.assignments[size_t(at)].piece)];
        if (command.removed || piece.removed)
            continue;
        const QByteArray value = piece.value >= 0
            ? editor.values.at(piece.value)
            : editor.text.mid(piece.valueStart, piece.end - piece.valueStart);
        result.append({value, command.exports, editor.pieces[size_t(command.first)].start,
            editor.pieces[size_t(command.first + command.count - 1)].end});
    }
    return result;
}

void FileEditorProbe::rewriteDefinition(
    Lines &lines, const QString &name, const QString &quotedValue)
{
    ShellFile::FileEditor editor(joinLines(lines));
    editor.rewrite(name, quotedValue);
    lines = splitLines(editor.content());
}

void FileEditorProbe::deleteDefinition(Lines &lines, const QString &name)
{
    ShellFile::FileEditor editor(joinLines(lines));
    editor.remove(name);
    lines = splitLines(editor.content());
}
