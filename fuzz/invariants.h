#pragma once

// What every edit of a start-up file must keep, checked on each fuzzer input. A
// broken promise aborts, so libFuzzer keeps the input that shows it.

#include "fileeditorprobe.h"
#include "profiles/definitionreader.h"
#include "profiles/quoting.h"
#include "profiles/variablename.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <utility>

namespace Fuzz {

[[noreturn]] inline void broken(const char *promise)
{
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
}

inline void require(bool holds, const char *promise)
{
    if (!holds)
        broken(promise);
}

// The input split at its first line feeds: `count` header lines, then the file.
// False when the input has fewer lines.
inline bool split(const QByteArray &input, int count, QList<QByteArray> *header, QByteArray *file)
{
    qsizetype at = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype feed = input.indexOf('\n', at);
        if (feed < 0)
            return false;
        header->append(input.mid(at, feed - at));
        at = feed + 1;
    }
    *file = input.mid(at);
    return true;
}

// The name an input edits: its first line when that is a name a save accepts.
inline bool nameOf(const QByteArray &line, QString *name)
{
    *name = QString::fromUtf8(line);
    return isValidVariableName(*name);
}

// The file as an edit writes it back when it changes nothing: CRLF becomes LF, and
// there is a final line feed.
inline QByteArray unedited(const QByteArray &file)
{
    return FileEditorProbe::joinLines(FileEditorProbe::splitLines(file));
}

// Lines that do not assign NAME come back byte for byte: the written file is the file
// as read with each command that assigns NAME replaced by its edited form, which after
// a rewrite holds NAME=VALUE. (A quoted value can span lines, so a command is the unit,
// not a line.)
inline void onlyAssigningCommandsChange(const QByteArray &file, const QString &name,
    const QByteArray &written, const QByteArray &mustAppear)
{
    const QByteArray text = unedited(file);
    QList<QPair<qsizetype, qsizetype>> commands;
    for (const FileEditorProbe::Value &value :
        FileEditorProbe::assignedValues(ShellFile::FileEditor(file), name)) {
        const QPair<qsizetype, qsizetype> span(value.commandStart, value.commandEnd);
        require(span.first >= 0 && span.first < span.second && span.second <= text.size(),
            "an assignment lies in the file");
        if (commands.isEmpty() || commands.last() != span)
            commands.append(span);
    }
    // The text between the commands must come back in order, with an edited command
    // between each two. An edited command may itself hold a piece that looks like the
    // text after it, so every place where that text occurs is tried.
    QList<QByteArray> between;
    qsizetype at = 0;
    for (const auto &command : qAsConst(commands)) {
        require(command.first >= at, "commands come in file order");
        between << text.mid(at, command.first - at);
        at = command.second;
    }
    between << text.mid(at);
    if (commands.isEmpty()) {
        require(written == text, "lines that do not assign NAME come back byte for byte");
        return;
    }
    auto edited = [&](qsizetype from, qsizetype to) {
        return mustAppear.isEmpty() || written.mid(from, to - from).contains(mustAppear);
    };
    std::set<std::pair<int, qsizetype>> failed;
    std::function<bool(int, qsizetype)> matches = [&](int k, qsizetype from) {
        if (failed.count({k, from}))
            return false;
        const QByteArray &part = between.at(k);
        bool found = false;
        if (k == between.size() - 1) {
            const qsizetype start = written.size() - part.size();
            found = start >= from && written.endsWith(part) && edited(from, start);
        } else {
            for (qsizetype start = written.indexOf(part, from); start >= 0 && !found;
                 start = written.indexOf(part, start + 1))
                found = edited(from, start) && matches(k + 1, start + part.size());
        }
        if (!found)
            failed.insert({k, from});
        return found;
    };
    require(written.startsWith(between.first()) && matches(1, between.first().size()),
        "lines that do not assign NAME come back byte for byte, and a rewritten command "
        "holds NAME=VALUE");
}

} // namespace Fuzz
