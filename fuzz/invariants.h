#pragma once

// What every edit of a start-up file must keep, checked on each fuzzer input. A
// broken promise aborts, so libFuzzer keeps the input that shows it.

#include "fileeditorprobe.h"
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

// Everything but what the edits replaced comes back byte for byte: the written file is
// the file as read with each edited command replaced by its new form, and the added
// lines where the editor says it put them. (A quoted value can span lines, so a command
// is the unit, not a line.)
inline void onlyEditedSpansChange(
    const QByteArray &file, const ShellFile::FileEditor &editor, const QByteArray &written)
{
    const QByteArray text = unedited(file);
    QList<QByteArray> between;
    qsizetype at = 0;
    for (const auto &span : FileEditorProbe::editedSpans(editor)) {
        require(span.first >= at && span.first <= span.second && span.second <= text.size(),
            "edits lie in the file, in file order, apart");
        between << text.mid(at, span.first - at);
        at = span.second;
    }
    between << text.mid(at);
    if (between.size() == 1) {
        require(written == text, "a file without edits comes back byte for byte");
        return;
    }
    // An edited command may itself hold a piece that looks like the text after it, so
    // every place where that text occurs is tried.
    std::set<std::pair<int, qsizetype>> failed;
    std::function<bool(int, qsizetype)> matches = [&](int k, qsizetype from) {
        if (failed.count({k, from}))
            return false;
        const QByteArray &part = between.at(k);
        bool found = false;
        if (k == between.size() - 1) {
            const qsizetype start = written.size() - part.size();
            found = start >= from && written.endsWith(part);
        } else {
            for (qsizetype start = written.indexOf(part, from); start >= 0 && !found;
                 start = written.indexOf(part, start + 1))
                found = matches(k + 1, start + part.size());
        }
        if (!found)
            failed.insert({k, from});
        return found;
    };
    require(written.startsWith(between.first()) && matches(1, between.first().size()),
        "everything but the edited commands and the added lines comes back byte for byte");
}

// The definition the file ends with for `name`, as loading finds it, or nullptr.
inline const ShellFile::FileEditor::Definition *definitionOf(
    const QVector<ShellFile::FileEditor::Definition> &definitions, const QString &name)
{
    for (const auto &definition : definitions) {
        if (definition.name == name)
            return &definition;
    }
    return nullptr;
}

} // namespace Fuzz
