#include "profiles/fileeditor.h"

#include <algorithm>
#include <cstring>

namespace ShellFile {
namespace {

// LF ends a line, with any carriage returns before it (CRLF); a last line without a
// terminator still counts. Every line is written back with a line feed.
QByteArray normalized(const QByteArray &content)
{
    QByteArray text;
    text.reserve(content.size() + 1);
    const char *s = content.constData();
    const qsizetype n = content.size();
    qsizetype start = 0;
    while (start < n) {
        const void *feed = std::memchr(s + start, '\n', size_t(n - start));
        const qsizetype end = feed ? static_cast<const char *>(feed) - s : n;
        qsizetype lineEnd = end;
        while (lineEnd > start && s[lineEnd - 1] == '\r')
            --lineEnd;
        text.append(s + start, int(lineEnd - start));
        text.append('\n');
        start = end + 1;
    }
    return text;
}

} // namespace

FileEditor::FileEditor(const QByteArray &content) : text(normalized(content))
{
    parse();
}

template<typename Visit> void FileEditor::forEachAssignment(const QByteArray &name, Visit visit)
{
    const auto known = assignmentsByName.constFind(QLatin1String(name));
    if (known == assignmentsByName.constEnd())
        return;
    for (int at = known->first; at >= 0; at = assignments[size_t(at)].next)
        visit(commands[size_t(assignments[size_t(at)].command)], assignments[size_t(at)].piece);
}

bool FileEditor::rewrite(const QString &name, const QString &quotedValue)
{
    const QByteArray key = name.toUtf8();
    const QByteArray value = quotedValue.toUtf8();
    bool found = false;
    int index = -1;
    forEachAssignment(key, [&](Command &command, int at) {
        Piece &piece = pieces[size_t(at)];
        if (command.removed || piece.removed)
            return;
        if (index < 0) {
            index = values.size();
            values.append(value);
        }
        piece.value = index;
        command.touched = true;
        found = true;
    });
    const auto top = lastTopLine.constFind(key);
    if (top != lastTopLine.constEnd() && !topLines.at(top.value()).removed) {
        topLines[top.value()].value = value;
        found = true;
    }
    if (!found) {
        lastTopLine.insert(key, topLines.size());
        topLines.append({key, value, false});
    }
    return found;
}

void FileEditor::remove(const QString &name)
{
    const QByteArray key = name.toUtf8();
    const auto top = lastTopLine.constFind(key);
    if (top != lastTopLine.constEnd())
        topLines[top.value()].removed = true;
    forEachAssignment(key, [&](Command &command, int at) {
        if (command.exports && !command.removed && !pieces[size_t(at)].removed)
            removeArgument(command, at);
    });
}

void FileEditor::removeArgument(Command &command, int index)
{
    const int first = command.first;
    const int last = command.first + command.count; // one past
    command.touched = true;
    int others = 0;
    for (int i = first; i < last; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (i != index && !piece.removed
            && (piece.role == Role::Assignment || piece.role == Role::Argument))
            ++others;
    }
    if (others == 0 && !command.unusual) {
        command.removed = true;
        return;
    }
    if (others == 0) {
        // Prefix assignments or redirections stay; a bare "export" would list
        // every exported variable at each login.
        for (int i = first; i < last; ++i) {
            if (pieces[size_t(i)].role == Role::Keyword)
                pieces[size_t(i)].replacedByColon = true;
        }
    }
    pieces[size_t(index)].removed = true;
    // One gap goes with the word: the one after it when a word follows, else the one
    // before it.
    int gapAfter = -1;
    bool wordAfter = false;
    for (int i = index + 1; i < last; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (piece.removed)
            continue;
        if (piece.role != Role::Gap) {
            wordAfter = true;
            break;
        }
        if (gapAfter < 0)
            gapAfter = i;
    }
    if (wordAfter && gapAfter >= 0) {
        pieces[size_t(gapAfter)].removed = true;
        return;
    }
    for (int i = index - 1; i >= first; --i) {
        if (!pieces[size_t(i)].removed && pieces[size_t(i)].role == Role::Gap) {
            pieces[size_t(i)].removed = true;
            return;
        }
    }
}

QByteArray FileEditor::render(const Command &command) const
{
    if (command.removed)
        return command.keepCommand ? QByteArrayLiteral(":") : QByteArrayLiteral(" ");
    QByteArray out;
    for (int i = command.first; i < command.first + command.count; ++i) {
        const Piece &piece = pieces[size_t(i)];
        if (piece.removed)
            continue;
        if (piece.value >= 0) {
            out.append(text.constData() + piece.start, int(piece.valueStart - piece.start));
            out += values.at(piece.value);
        } else if (piece.replacedByColon) {
            out += ':';
        } else {
            out.append(text.constData() + piece.start, int(piece.end - piece.start));
        }
    }
    return out;
}

QByteArray FileEditor::content() const
{
    QByteArray out;
    out.reserve(text.size() + topLines.size() * 32);
    for (int i = topLines.size() - 1; i >= 0; --i) {
        const TopLine &line = topLines.at(i);
        if (line.removed)
            out += ' ';
        else
            out += "export " + line.name + '=' + line.value;
        out += '\n';
    }
    qsizetype at = 0;
    for (const Command &command : commands) {
        if (!command.touched)
            continue;
        const qsizetype start = pieces[size_t(command.first)].start;
        out.append(text.constData() + at, int(start - at));
        out += render(command);
        at = pieces[size_t(command.first + command.count - 1)].end;
    }
    out.append(text.constData() + at, int(text.size() - at));
    // An edit can leave a line without its final line feed (a command that ended with
    // the escaped last one) or ending in a carriage return (a word that held one before
    // a removed word): written so, the file would change again at the next save.
    return normalized(out);
}

FileEditor::Written FileEditor::lastAssignment(const QString &name) const
{
    Written written;
    const QByteArray key = name.toUtf8();
    const auto known = assignmentsByName.constFind(QLatin1String(key));
    if (known == assignmentsByName.constEnd())
        return written;
    for (int at = known->first; at >= 0; at = assignments[size_t(at)].next)
        ++written.count;
    const Piece &piece = pieces[size_t(assignments[size_t(known->second)].piece)];
    written.word = text.mid(piece.valueStart, piece.end - piece.valueStart);
    written.line = 1 + int(std::count(text.constData(), text.constData() + piece.start, '\n'));
    return written;
}

} // namespace ShellFile
