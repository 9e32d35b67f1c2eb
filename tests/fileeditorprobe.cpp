/*
 * Looks at a ShellFile::FileEditor in two ways. One reads the editor's own tables of additions,
 * commands, pieces and values, without changing them, to list the values and the changed spans in
 * file order. The other applies a single edit to a list of lines: the lines are joined into one
 * text, a fresh editor makes the edit, and its content is split again, so successive edits share
 * no editor state.
 */
#include "fileeditorprobe.h"

#include <algorithm>

QByteArray FileEditorProbe::definitionLine(const QString &name, const QString &quotedValue)
{
    // The value goes in as it is, so the caller must have quoted it for the shell; no line feed is
    // added.
    return QByteArrayLiteral("export ") + name.toUtf8() + '=' + quotedValue.toUtf8();
}

FileEditorProbe::Lines FileEditorProbe::splitLines(const QByteArray &content)
{
    Lines lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    // "a\n\nb" gives "a", "" and "b". "a\n" gives only "a", since start then equals n and no empty
    // last line follows; empty content gives no lines.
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
    // Counts one line feed per line, so that the appends below fit the reserved space.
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
    using Editor = ShellFile::FileEditor;
    const QByteArray key = name.toUtf8();
    QVector<Value> result;
    // Walked backwards to keep file order: of the lines added on top, the last one added comes
    // first.
    for (int i = editor.additions.size() - 1; i >= 0; --i) {
        const Editor::Addition &addition = editor.additions.at(i);
        if (addition.top && !addition.removed && !addition.unset && addition.name == key)
            result.append({addition.value, true, true, -1, -1});
    }
    // Lines added after others stand at a line start: before the commands from there on.
    QVector<QPair<qsizetype, Value>> found;
    for (const Editor::Addition &addition : editor.additions) {
        if (!addition.top && !addition.removed && !addition.unset && addition.name == key)
            found.append({addition.at, {addition.value, true, true, -1, -1}});
    }
    editor.forEach(editor.byName, key, [&](int at) {
        const Editor::Occurrence &occurrence = editor.occurrences[size_t(at)];
        // A negative command index must be turned away here, as it is used as an index just below.
        if (occurrence.use != Editor::Use::Assign || occurrence.command < 0
            || editor.isRemoved(occurrence))
            return;
        const Editor::Command &command = editor.commands[size_t(occurrence.command)];
        const Editor::Piece &piece = editor.pieces[size_t(occurrence.piece)];
        // A piece with an index into the editor's values takes its text from there; otherwise the
        // text is cut from the file as read.
        const QByteArray value = piece.value >= 0
            ? editor.values.at(piece.value)
            : editor.text.mid(piece.valueStart, piece.end - piece.valueStart);
        const bool exported = command.kind != Editor::Kind::Assignments || piece.exportBefore
            || command.exportAfter.contains(" " + key);
        const qsizetype start = editor.pieces[size_t(command.first)].start;
        found.append({start,
            {value, exported, command.context == Editor::Context::Top, start,
                editor.pieces[size_t(command.first + command.count - 1)].end}});
    });
    // Only positions are compared, and the sort must be stable: a line added at 40 was appended
    // before a command starting at 40 and so stays ahead of it.
    std::stable_sort(found.begin(), found.end(),
        [](const QPair<qsizetype, Value> &a, const QPair<qsizetype, Value> &b) {
            return a.first < b.first;
        });
    for (const auto &one : qAsConst(found))
        result.append(one.second);
    return result;
}

QVector<QPair<qsizetype, qsizetype>> FileEditorProbe::editedSpans(
    const ShellFile::FileEditor &editor)
{
    QVector<QPair<qsizetype, qsizetype>> spans;
    for (const auto &addition : editor.additions)
        spans.append({addition.top ? 0 : addition.at, addition.top ? 0 : addition.at});
    for (const auto &command : editor.commands) {
        if (command.touched)
            spans.append({editor.pieces[size_t(command.first)].start,
                editor.pieces[size_t(command.first + command.count - 1)].end});
    }
    // Pairs compare by start, then end, so an empty span (5, 5) comes before a changed command (5,
    // 12).
    std::stable_sort(spans.begin(), spans.end());
    return spans;
}

void FileEditorProbe::rewriteDefinition(
    Lines &lines, const QString &name, const QString &quotedValue)
{
    // The editor reads the result of the edits before this one, not the original file.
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
