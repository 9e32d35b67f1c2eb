#include "model/settingssnapshot.h"

#include "profiles/memoryfile.h"
#include "profiles/shellscanner.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVector>

#include <algorithm>
#include <atomic>
#include <cstring>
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

// The blanks of Qt's INI reader, line ends included.
inline bool isIniSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The bytes Qt's INI reader stops at, in four classes, classed once for the whole
// buffer, sixteen at a time where the processor allows, 64 bytes to a mask of bits: line
// feeds, equals signs, backslashes, and the bytes that keep a line from being cut by its
// line feed alone (carriage returns, quotes, semicolons).
class LineBytes
{
public:
    void classify(const char *d, int size)
    {
        this->size = size;
        // A word more, so that 64 bits can be read from anywhere in the buffer.
        const size_t words = size_t(size + 63) / 64 + 1;
        // Every word of a full 64 bytes is written whole below; only the rest are cleared.
        for (std::vector<quint64> *masks : {&lineFeeds, &equalsSigns, &backslashes, &others})
            masks->resize(words);
        int i = 0;
#ifdef __SSE2__
        const __m128i lineFeed = _mm_set1_epi8('\n');
        const __m128i equals = _mm_set1_epi8('=');
        const __m128i backslash = _mm_set1_epi8('\\');
        const __m128i carriageReturn = _mm_set1_epi8('\r');
        const __m128i quote = _mm_set1_epi8('"');
        const __m128i semicolon = _mm_set1_epi8(';');
        const auto bits = [](__m128i hits) {
            return quint64(unsigned(_mm_movemask_epi8(hits)));
        };
        for (; i + 64 <= size; i += 64) {
            quint64 feeds = 0;
            quint64 signs = 0;
            quint64 slashes = 0;
            quint64 odd = 0;
            for (int part = 0; part < 64; part += 16) {
                const __m128i bytes
                    = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + i + part));
                feeds |= bits(_mm_cmpeq_epi8(bytes, lineFeed)) << part;
                signs |= bits(_mm_cmpeq_epi8(bytes, equals)) << part;
                slashes |= bits(_mm_cmpeq_epi8(bytes, backslash)) << part;
                odd |= bits(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturn),
                                             _mm_cmpeq_epi8(bytes, quote)),
                           _mm_cmpeq_epi8(bytes, semicolon)))
                    << part;
            }
            lineFeeds[size_t(i >> 6)] = feeds;
            equalsSigns[size_t(i >> 6)] = signs;
            backslashes[size_t(i >> 6)] = slashes;
            others[size_t(i >> 6)] = odd;
        }
#endif
        for (std::vector<quint64> *masks : {&lineFeeds, &equalsSigns, &backslashes, &others})
            std::fill(masks->begin() + (i >> 6), masks->end(), 0);
        for (; i < size; ++i) {
            const char c = d[i];
            const quint64 bit = quint64(1) << (i & 63);
            if (c == '\n')
                lineFeeds[size_t(i >> 6)] |= bit;
            else if (c == '=')
                equalsSigns[size_t(i >> 6)] |= bit;
            else if (c == '\\')
                backslashes[size_t(i >> 6)] |= bit;
            else if (c == '\r' || c == '"' || c == ';')
                others[size_t(i >> 6)] |= bit;
        }
    }

    // The first byte from `i` on that the reader stops at, or the size.
    int nextStop(int i) const
    {
        for (; i < size; i = (i | 63) + 1) {
            const size_t at = size_t(i >> 6);
            const quint64 rest
                = (lineFeeds[at] | equalsSigns[at] | backslashes[at] | others[at]) >> (i & 63);
            if (rest != 0)
                return i + __builtin_ctzll(rest);
        }
        return size;
    }
    // The line feeds of bytes 64 * word to 64 * word + 63.
    quint64 lineFeedsOf(int word) const
    {
        return lineFeeds[size_t(word)];
    }
    // 64 bits from `i` on: the first is byte `i`.
    quint64 equalsSignsFrom(int i) const
    {
        return window(equalsSigns, i);
    }
    quint64 backslashesFrom(int i) const
    {
        return window(backslashes, i);
    }
    // Whether [from, to) holds a carriage return, quote or semicolon.
    bool othersIn(int from, int to) const
    {
        for (; to - from > 64; from += 64) {
            if (window(others, from) != 0)
                return true;
        }
        return to > from && (window(others, from) & (~quint64(0) >> (64 - (to - from)))) != 0;
    }

private:
    // The 64 bits from `i` on: most lines fit in them, wherever they start.
    static quint64 window(const std::vector<quint64> &masks, int i)
    {
        const size_t at = size_t(i >> 6);
        const int shift = i & 63;
        return (masks[at] >> shift) | ((masks[at + 1] << 1) << (63 - shift));
    }

    int size = 0;
    std::vector<quint64> lineFeeds;
    std::vector<quint64> equalsSigns;
    std::vector<quint64> backslashes;
    std::vector<quint64> others;
};

// One line as Qt's INI reader cuts it (QConfFileSettingsPrivate::readIniLine): from
// `dataPos`, the line's start after blanks and comments, its length, and its first "="
// outside quotes (-1: none). A quote runs on over line ends, a backslash takes the
// character after it, line end included, and a ";" ends the line outside quotes. Each
// line begins with the character that ended the one before, so leaving lines out keeps
// the others cut as they were.
bool readLine(const char *d, int dataLen, const LineBytes &stops, int &dataPos, int &lineStart,
    int &lineLen, int &equalsPos)
{
    bool inQuotes = false;
    equalsPos = -1;

    lineStart = dataPos;
    while (lineStart < dataLen && isIniSpace(d[lineStart]))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        i = stops.nextStop(i);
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
                while (i < dataLen && isIniSpace(d[i]))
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

// The variable a line of "[variables]" belongs to, when its key is written plainly:
// name characters up to a "\" or "/", which Qt reads as they stand. Empty otherwise
// (no "=", an escape, any other character), and such a line is kept.
std::string_view plainName(const char *data, int lineStart, int equalsPos)
{
    if (equalsPos < 0)
        return std::string_view();
    int end = lineStart;
    while (end < equalsPos && ShellFile::isNameChar(data[end]))
        ++end;
    if (end == lineStart || end == equalsPos || (data[end] != '\\' && data[end] != '/'))
        return std::string_view();
    return std::string_view(data + lineStart, size_t(end - lineStart));
}

// Whether the bytes [from, to) are all bytes of a name: sixteen at a time where the
// processor allows and the buffer reaches.
bool allNameBytes(const char *d, int from, int to, int size)
{
#ifdef __SSE2__
    for (; from < to && from + 16 <= size; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(d + from));
        // Signed compares: the bytes from 128 on are below every bound.
        const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
            _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('0' - 1)),
            _mm_cmplt_epi8(bytes, _mm_set1_epi8('9' + 1)));
        const __m128i name
            = _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')));
        const int count = qMin(to - from, 16);
        const unsigned all = (1u << count) - 1;
        if ((unsigned(_mm_movemask_epi8(name)) & all) != all)
            return false;
    }
#endif
    for (; from < to; ++from) {
        if (!ShellFile::isNameChar(d[from]))
            return false;
    }
    return true;
}

// Nearly every line of "[variables]" is one QSettings wrote, "NAME\\key=value", with a
// plain name, and no byte that would carry Qt's reader past its line feed or its first
// equals sign. Whether the line [start, lineFeed) is such a line, and if so its name;
// readLine() would cut it the same way.
bool plainLine(const char *d, int dataLen, const LineBytes &lines, int start, int lineFeed,
    std::string_view *name)
{
    const quint64 slashes = lines.backslashesFrom(start);
    const quint64 signs = lines.equalsSignsFrom(start);
    if (slashes == 0 || signs == 0)
        return false;
    const int end = start + __builtin_ctzll(slashes);
    const int equals = start + __builtin_ctzll(signs);
    // The name's backslash would take an equals sign right after it, as would another
    // backslash before the sign, and a backslash before the line feed would join the
    // next line to this one.
    if (end == start || equals <= end + 1 || equals >= lineFeed || d[equals - 1] == '\\'
        || d[lineFeed - 1] == '\\' || lines.othersIn(start, lineFeed)
        || !allNameBytes(d, start, end, dataLen))
        return false;
    *name = std::string_view(d + start, size_t(end - start));
    return true;
}

// Takes the plain lines that follow the line feed at `dataPos`, appending to `kept`
// those of wanted names, a line feed at a time from the masks: no line's tests wait for
// the line before. Returns the line feed before the first other line, or the buffer's
// last line feed.
template<typename Wanted>
int takePlainLines(const char *d, int dataLen, const LineBytes &lines, int dataPos,
    QByteArray &kept, const Wanted &isWanted)
{
    int before = dataPos;
    const int first = (dataPos + 1) >> 6;
    for (int word = first; word * 64 < dataLen; ++word) {
        quint64 feeds = lines.lineFeedsOf(word);
        if (word == first)
            feeds &= ~quint64(0) << ((dataPos + 1) & 63);
        for (; feeds != 0; feeds &= feeds - 1) {
            const int lineFeed = word * 64 + __builtin_ctzll(feeds);
            std::string_view name;
            if (!plainLine(d, dataLen, lines, before + 1, lineFeed, &name))
                return before;
            if (isWanted(name))
                kept.append(d + before, lineFeed - before);
            before = lineFeed;
        }
    }
    return before;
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
    const auto isWanted = [&](std::string_view name) {
        return mayBeWanted[hashOf(name)] && wanted.count(name) != 0;
    };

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
    LineBytes lines;
    lines.classify(buffer.constData(), length);
    bool inVariables = false;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = -1;
    for (;;) {
        const char *const d = buffer.constData();
        if (inVariables && dataPos < length && d[dataPos] == '\n')
            dataPos = takePlainLines(d, length, lines, dataPos, kept, isWanted);
        const int from = dataPos;
        const bool read = readLine(d, length, lines, dataPos, lineStart, lineLen, equalsPos);
        if (dataPos >= length && !atEnd) {
            fill(from);
            dataPos = 0;
            lines.classify(buffer.constData(), length);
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
            keep = name.empty() || isWanted(name);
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
