#include "model/settingssnapshot.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

enum : unsigned char { Space = 1, Special = 2 };

// Qt's classes of the bytes of an INI file: blanks, and the bytes its reader stops at.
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
    }
};
constexpr Traits byteTraits;

inline unsigned char traits(char c)
{
    return byteTraits.of[static_cast<unsigned char>(c)];
}

// One line as Qt's INI reader cuts it (QConfFileSettingsPrivate::readIniLine): from
// `dataPos`, the line's start after blanks and comments, its length, and its first "="
// outside quotes (-1: none). A quote runs on over line ends, a backslash takes the
// character after it, line end included, and a ";" ends the line outside quotes. Each
// line begins with the character that ended the one before, so leaving lines out keeps
// the others cut as they were.
bool readLine(const QByteArray &data, int &dataPos, int &lineStart, int &lineLen, int &equalsPos)
{
    const char *const d = data.constData();
    const int dataLen = data.size();
    bool inQuotes = false;
    equalsPos = -1;

    lineStart = dataPos;
    while (lineStart < dataLen && (traits(d[lineStart]) & Space))
        ++lineStart;

    int i = lineStart;
    while (i < dataLen) {
        char ch = d[i];
        while (!(traits(ch) & Special)) {
            if (++i == dataLen)
                goto end;
            ch = d[i];
        }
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

bool isNameByte(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The variable a line of "[variables]" belongs to, when its key is written plainly:
// name characters up to a "\" or "/", which Qt reads as they stand. Empty otherwise
// (no "=", an escape, any other character), and such a line is kept.
QByteArray plainName(const QByteArray &data, int lineStart, int equalsPos)
{
    if (equalsPos < 0)
        return QByteArray();
    int end = lineStart;
    while (end < equalsPos && isNameByte(data.at(end)))
        ++end;
    if (end == lineStart || end == equalsPos || (data.at(end) != '\\' && data.at(end) != '/'))
        return QByteArray();
    return QByteArray::fromRawData(data.constData() + lineStart, end - lineStart);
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
    const int fd = memfd_create("vutra-settings", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    qint64 done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.constData() + done, size_t(text.size() - done));
        if (n <= 0) {
            ::close(fd);
            return -1;
        }
        done += n;
    }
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

QByteArray startText(const QByteArray &store, const QSet<QString> &names)
{
    static const QByteArray variablesHeader = QByteArrayLiteral("[variables]");
    // A name outside the Latin-1 bytes of a plain key is never matched, nor needed.
    QSet<QByteArray> wanted;
    wanted.reserve(names.size());
    for (const QString &name : names)
        wanted.insert(name.toLatin1());
    QByteArray kept;
    kept.reserve(store.size() / 8);

    // Qt reads past a UTF-8 byte order mark, and keeps it in the first section.
    int dataPos = store.startsWith("\xef\xbb\xbf") ? 3 : 0;
    kept.append(store.constData(), dataPos);
    bool inVariables = false;
    int lineStart = 0;
    int lineLen = 0;
    int equalsPos = -1;
    for (;;) {
        const int from = dataPos;
        if (!readLine(store, dataPos, lineStart, lineLen, equalsPos)) {
            kept.append(store.constData() + from, store.size() - from);
            break;
        }
        bool keep = true;
        if (store.at(lineStart) == '[') {
            // Only the header as QSettings writes it; any other spelling is read as
            // another section, which is kept whole.
            inVariables = lineLen == variablesHeader.size()
                && std::equal(
                    variablesHeader.cbegin(), variablesHeader.cend(), store.cbegin() + lineStart);
        } else if (inVariables) {
            const QByteArray name = plainName(store, lineStart, equalsPos);
            keep = name.isEmpty() || wanted.contains(name);
        }
        if (keep)
            kept.append(store.constData() + from, dataPos - from);
    }
    return kept;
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
    if (!info.isFile() || !store.open(QIODevice::ReadOnly))
        return wholeStore(Path::Unreadable, path);
    const QByteArray data = store.readAll();
    if (store.error() != QFileDevice::NoError)
        return wholeStore(Path::Unreadable, path);
    store.close();

    QString textPath;
    const int fd = privateFile(startText(data, names), &textPath);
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
