#include "model/settingssnapshot.h"

#include "profiles/memoryfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum : unsigned char { Space = 1, Special = 2, NameByte = 4 };

// Qt's classes of the bytes of an INI file: blanks, and the bytes its reader stops at;
// and the bytes of a variable's name.
struct Traits
{
    unsigned char of[256] = {};
    constexpr Traits()
    {
        of[int('\t')] = Space;
        of[int(' ')] = Space;
        of[int('\n')] = Space | Special;
        of[int('\r')] = Space | Special;
        of[int('"')] = Special;
        of[int(';')] = Special;
        of[int('=')] = Special;
        of[int('\\')] = Special;
        for (int c = 0; c < 256; ++c) {
            if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                || c == '_')
                of[c] |= NameByte;
        }
    }
};
constexpr Traits byteTraits;

inline unsigned char traits(char c)
{
    return byteTraits.of[static_cast<unsigned char>(c)];
}

// Finds the bytes that Qt's reader stops at, going forward: the bytes are classed 64
// at a time, once each, into a mask of bits, sixteen at a time where the processor
// allows, since most of a store is plain text between few such bytes.
class SpecialBytes
{
public:
    SpecialBytes(const char *data, int size) : d(data), size(size) { }

    // The first such byte from `i` on, or the size.
    int next(int i)
    {
        while (i < size) {
            const int at = i >> 6;
            if (at != block) {
                block = at;
                mask = classify(at << 6);
            }
            const quint64 rest = mask >> (i & 63);
            if (rest != 0)
                return i + __builtin_ctzll(rest);
            i = (at + 1) << 6;
        }
        return size;
    }

private:
    quint64 classify(int start) const
    {
        quint64 bits = 0;
        int i = start;
#ifdef __SSE2__
        for (; i - start < 64 && i + 16 <= size; i += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i));
            const auto is = [&block](char c) {
                return _mm_cmpeq_epi8(block, _mm_set1_epi8(c));
            };
            const __m128i hits = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(is('\n'), is('\r')), _mm_or_si128(is('"'), is(';'))),
                _mm_or_si128(is('='), is('\\')));
            bits |= quint64(unsigned(_mm_movemask_epi8(hits))) << (i - start);
        }
#endif
        for (; i - start < 64 && i < size; ++i) {
            if (traits(d[i]) & Special)
                bits |= quint64(1) << (i - start);
        }
        return bits;
    }

    const char *d;
    int size;
    int block = -1;
    quint64 mask = 0;
};

// One line as Qt's INI reader cuts it (QConfFileSettingsPrivate::readIniLine): from
// `dataPos`, the line's start after blanks and comments, its length, and its first "="
// outside quotes (-1: none). A quote runs on over line ends, a backslash takes the
// character after it, line end included, and a ";" ends the line outside quotes. Each
// line begins with the character that ended the one before, so leaving lines out keeps
// the others cut as they were.
bool readLine(const char *d, int dataLen, SpecialBytes &special, int &dataPos, int &lineStart,
    int &lineLen, int &equalsPos)
{
    bool inQuotes = false;
    equalsPos = -1;

    lineStart = dataPos;
    while (lineStart < dataLen && (traits(d[lineStart]) & Space))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        i = special.next(i);
        if (i == dataLen)
            goto end;
        const char ch = d[i];
        ++i;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                goto end;
            }
        } else if (ch == '\\') {
            if (i < dataLen) {
                const char escaped = d[i++];
                if (i < dataLen) {
                    const char next = d[i];
                    if ((escaped == '\n' && next == '\r') || (escaped == '\r' && next == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < dataLen && d[i] != '\n' && d[i] != '\r')
                    ++i;
                while (i < dataLen && (traits(d[i]) & Space))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                goto end;
            }
        }
    }
end:
    dataPos = i;
    lineLen = i - lineStart;
    return lineLen > 0;
}

inline bool isNameByte(char c)
{
    return traits(c) & NameByte;
}

// The variable a line of "[variables]" belongs to, when its key is written plainly:
// name characters up to a "\" or "/", which Qt reads as they stand. Empty otherwise
// (no "=", an escape, any other character), and such a line is kept.
std::string_view plainName(const char *data, int lineStart, int equalsPos)
{
    if (equalsPos < 0)
        return std::string_view();
    int end = lineStart;
    while (end < equalsPos && isNameByte(data[end]))
        ++end;
    if (end == lineStart || end == equalsPos || (data[end] != '\\' && data[end] != '/'))
        return std::string_view();
    return std::string_view(data + lineStart, size_t(end - lineStart));
}

// The start never needs the whole store: when it is taken anyway, it is the default
// store as the rest of the program opens it.
std::unique_ptr<QSettings> wholeStore(SettingsSnapshot::Path reason, SettingsSnapshot::Path *path)
{
    if (path)
        *path = reason;
    return std::make_unique<QSettings>();
}

// The file of the default store, as QSettings() names it, with `fallbacks` the other
// files it consults (on this system: the organisation's store beside it, then both in
// each system directory of the XDG configuration). Empty when that is not certain.
QString storeFile(QStringList *fallbacks)
{
    if (QSettings::defaultFormat() != QSettings::NativeFormat)
        return QString();
    const QString application = QCoreApplication::applicationName();
    if (application.isEmpty())
        return QString();
    const QString organization = QCoreApplication::organizationName();
    // Qt's own stand-in for an organisation not set.
    const QString folder
        = organization.isEmpty() ? QStringLiteral("Unknown Organization") : organization;
    // QSettings names the user's folder itself, as it does for the default store: the
    // same format, scope and organisation, with no application, opens the
    // organisation's store alone, which is tiny or absent.
    const QString organizationFile
        = QSettings(QSettings::NativeFormat, QSettings::UserScope, organization, QString())
              .fileName();
    const QString suffix = QLatin1Char('/') + folder + QLatin1String(".conf");
    if (!organizationFile.endsWith(suffix))
        return QString();
    const QString userPath = organizationFile.left(organizationFile.size() - suffix.size());
    QStringList dirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    if (dirs.isEmpty() || dirs.takeFirst() != userPath)
        return QString();

    const QString applicationFile
        = QLatin1Char('/') + folder + QLatin1Char('/') + application + QLatin1String(".conf");
    *fallbacks << organizationFile;
    for (const QString &dir : qAsConst(dirs))
        *fallbacks << dir + applicationFile << dir + suffix;
    return userPath + applicationFile;
}

// The snapshot holds its memory file open for as long as Qt holds the file's data:
// another file of the process may not take the same number, and with it the path,
// meanwhile.
class SnapshotSettings : public QSettings
{
public:
    SnapshotSettings(const QString &path, int fd)
        : QSettings(path, QSettings::IniFormat), fd(fd) { }
    ~SnapshotSettings() override { ::close(fd); }
    SnapshotSettings(const SnapshotSettings &) = delete;
    SnapshotSettings &operator=(const SnapshotSettings &) = delete;

private:
    const int fd;
};

// A memory file of the process holding `text`, by a path that Qt can open (or -1).
int privateFile(const QByteArray &text, QString *path)
{
    const int fd = ShellFile::sealedMemoryFile("vutra-settings", text);
    if (fd < 0)
        return -1;
    // A time of its own for each text: Qt keeps a small store it has read by its path
    // after its object is gone, and takes it up again unread while size and time stay;
    // the descriptor's number, and so the path, comes back.
    static std::atomic<long> stamp {0};
    const long seconds = ++stamp;
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    *path = QStringLiteral("/proc/self/fd/%1").arg(fd);
    QFile check(*path);
    if (::futimens(fd, times) != 0 || !check.open(QIODevice::ReadOnly)
        || check.size() != text.size()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

namespace SettingsSnapshot {

QByteArray startText(const ReadFunction &read, const QSet<QString> &names, int chunk)
{
    static const QByteArray variablesHeader = QByteArrayLiteral("[variables]");
    // A name outside the Latin-1 bytes of a plain key is never matched, nor needed.
    QVector<QByteArray> bytes;
    bytes.reserve(names.size());
    std::unordered_set<std::string_view> wanted;
    wanted.reserve(size_t(names.size()));
    for (const QString &name : names) {
        bytes.append(name.toLatin1());
        wanted.insert(std::string_view(bytes.last().constData(), size_t(bytes.last().size())));
    }
    // Most lines are of names not wanted: a table of their hashes says so first.
    std::vector<bool> mayBeWanted(4096);
    // A few bytes of the name are enough to tell most names apart, and cost far less
    // than hashing all of them.
    const auto hashOf = [](std::string_view name) {
        const auto at = [&name](size_t i) {
            return quint32(static_cast<unsigned char>(name[i]));
        };
        const size_t n = name.size();
        return (quint32(n) ^ (at(n - 1) << 5) ^ (at(n / 2) << 2) ^ (at(n - 1 - n / 3) << 7)
                   ^ (at(0) << 4))
            & 4095u;
    };
    for (const std::string_view name : wanted) {
        if (!name.empty())
            mayBeWanted[hashOf(name)] = true;
    }
    std::string lastName;
    bool lastWanted = true;

    // The store passes through a buffer of a few pages that stays in the cache; a line
    // that runs to the buffer's end is read again once more of the store is in.
    QByteArray buffer(qMax(chunk, 1), Qt::Uninitialized);
    int length = 0;
    bool atEnd = false;
    const auto fill = [&](int from) {
        length -= from;
        std::memmove(buffer.data(), buffer.constData() + from, size_t(length));
        if (length == buffer.size())
            buffer.resize(buffer.size() * 2);
        const qint64 n = read(buffer.data() + length, buffer.size() - length);
        if (n <= 0)
            atEnd = true;
        else
            length += int(n);
    };
    fill(0);
    while (!atEnd && length < 3)
        fill(0);

    QByteArray kept;
    // Qt reads past a UTF-8 byte order mark, and keeps it in the first section.
    int dataPos = length >= 3 && std::memcmp(buffer.constData(), "\xef\xbb\xbf", 3) == 0 ? 3 : 0;
    kept.append(buffer.constData(), dataPos);
    SpecialBytes special(buffer.constData(), length);
    bool inVariables = false;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = -1;
    for (;;) {
        const int from = dataPos;
        const char *const d = buffer.constData();
        const bool read = readLine(d, length, special, dataPos, lineStart, lineLen, equalsPos);
        if (dataPos >= length && !atEnd) {
            fill(from);
            dataPos = 0;
            special = SpecialBytes(buffer.constData(), length);
            continue;
        }
        if (!read) {
            kept.append(d + from, length - from);
            break;
        }
        bool keep = true;
        if (d[lineStart] == '[') {
            // Only the header as QSettings writes it; any other spelling is read as
            // another section, which is kept whole.
            inVariables = lineLen == variablesHeader.size()
                && std::equal(variablesHeader.cbegin(), variablesHeader.cend(), d + lineStart);
        } else if (inVariables) {
            const std::string_view name = plainName(d, lineStart, equalsPos);
            if (!name.empty() && name != lastName) {
                lastName.assign(name.data(), name.size());
                lastWanted = mayBeWanted[hashOf(name)] && wanted.count(name) != 0;
            }
            keep = name.empty() || lastWanted;
        }
        if (keep)
            kept.append(d + from, dataPos - from);
    }
    return kept;
}

QByteArray startText(const QByteArray &store, const QSet<QString> &names, int chunk)
{
    qint64 done = 0;
    return startText(
        [&](char *to, qint64 most) {
            const qint64 n = qMin(most, store.size() - done);
            std::memcpy(to, store.constData() + done, size_t(n));
            done += n;
            return n;
        },
        names, chunk);
}

std::unique_ptr<QSettings> open(const QSet<QString> &names, Path *path)
{
    QStringList fallbacks;
    const QString file = storeFile(&fallbacks);
    if (file.isEmpty())
        return wholeStore(Path::Unknown, path);
    for (const QString &fallback : qAsConst(fallbacks)) {
        if (QFileInfo::exists(fallback))
            return wholeStore(Path::FallbackFiles, path);
    }
    const QFileInfo info(file);
    QFile store(file);
    if (!info.isFile() || !store.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return wholeStore(Path::Unreadable, path);
    // Read in pieces, not whole: a few pages that stay in the cache cost far less than
    // as many fresh pages as the store has.
    bool failed = false;
    const QByteArray text = startText(
        [&](char *to, qint64 most) {
            const qint64 n = store.read(to, most);
            failed = failed || n < 0;
            return n;
        },
        names);
    if (failed)
        return wholeStore(Path::Unreadable, path);
    store.close();

    QString textPath;
    const int fd = privateFile(text, &textPath);
    if (fd < 0)
        return wholeStore(Path::NoPrivateFile, path);
    // Qt reads the file whole as the object is made, and never again unless it is
    // written, which nothing does; nor does it lock a file it only reads.
    auto snapshot = std::make_unique<SnapshotSettings>(textPath, fd);
    if (path)
        *path = Path::Snapshot;
    return snapshot;
}

} // namespace SettingsSnapshot
