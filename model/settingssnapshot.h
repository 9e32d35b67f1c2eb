#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class QSettings;

// What the start reads of the settings store, without parsing the descriptions and
// flags of every variable ever saved: Qt parses a whole INI section on the first
// look-up in it, and keeps it, which for a store of tens of thousands of saved
// variables costs more than the rest of the start and several times the file's size.
//
// The store is read once as bytes; the lines of "[variables]" of the names the start
// does not ask for are left out, and Qt's own INI reader parses the rest from a file
// of the process's own, so that every value read is decoded exactly as Qt decodes it.
// Where that cannot be done with certainty, the store is opened as QSettings opens it.
namespace SettingsSnapshot {

// The text of the INI data `store` with every line of its "[variables]" sections
// left out whose key starts with a variable name outside `names`, followed by a
// backslash or slash. Lines are cut as Qt's reader cuts them (quotes, escaped line
// ends and comments included); a key that is escaped, or written in any other way,
// stays, as does every line of any other section.
// `chunk` is the size of the piece read at a time.
QByteArray startText(const QByteArray &store, const QSet<QString> &names, int chunk = 65536);
// The same of a store read through `read` (into `to`, at most `most` bytes; the bytes
// read, 0 at the end, less than 0 on an error).
using ReadFunction = std::function<qint64(char *to, qint64 most)>;
QByteArray startText(const ReadFunction &read, const QSet<QString> &names, int chunk = 65536);

// Why open() took the store itself, or nothing when it took the snapshot.
enum class Path {
    Snapshot,
    FallbackFiles, // a fallback store exists, which the default store would consult too
    Unknown, // where the store is, or how Qt reads it, is not certain
    Unreadable, // the store is missing, no regular file, or cannot be read
    NoPrivateFile, // no memory file to hand the text to Qt
};

// A read-only view of the default store (QSettings()), for looking up the stored
// entries of the variables `names` and every key outside "variables/". Nothing may be
// written through it.
std::unique_ptr<QSettings> open(const QSet<QString> &names, Path *path = nullptr);

} // namespace SettingsSnapshot
