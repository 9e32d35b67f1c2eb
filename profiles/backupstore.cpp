/*
 * Stores successive copies of files in one folder per file, lists them and reads them back. All
 * three operations walk the same chain: the parent of the store, the store, then the file's
 * folder, with the last two opened relative to the descriptor before them. A version is two files
 * written in order, content first and metadata second; scan() accepts a pair only when the sizes
 * agree, and content() checks the hash once the bytes are wanted. Between calls only the root path
 * is remembered, so each call works from what is on disk at that moment.
 */
#include "profiles/backupstore.h"

#include "profiles/systempaths.h"
#include "profiles/version.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>

#include <algorithm>
#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// The store holds one folder per file, named after the file and a hash of its path
// ("bashrc-1f3a..."), and in it the versions as numbered pairs: "00000007" (the
// content) and "00000007.json" (its metadata). Numbers only grow; the newest version
// has the highest.

namespace {

// The store's own directory below the data home. Locals of the same name in keep(), versions() and
// content() hide it and mean the folder of one file.
const QLatin1String folderName("vutra-env-editor");
const QLatin1String metadataSuffix(".json");
// Names of any other length are ignored, so a change here would make the versions already stored
// invisible. The largest number, 99999999, fits an int.
constexpr int numberDigits = 8;
// fromJson() refuses metadata with another value, so raising this hides older versions unless the
// old value is still accepted there.
constexpr int metadataFormat = 1;
// Bigger metadata than this was not written by the store.
constexpr qint64 metadataLimit = 1 << 20;

// Sole owner of one file descriptor, with -1 for none. It moves but does not copy: two owners
// would close the same number twice, and by the second time it may belong to another open file.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1) : fd(fd) { }
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        // The descriptor held until now passes to the source and is closed when that is destroyed.
        std::swap(fd, other.fd);
        return *this;
    }

    int get() const { return fd; }
    bool valid() const { return fd >= 0; }
    // Closes it, reporting the error a late write-back may show only now.
    bool close()
    {
        // The member is cleared before the call, so the destructor does not close the number again
        // even when close() reports an error.
        const int closing = fd;
        fd = -1;
        return ::close(closing) == 0;
    }

private:
    int fd;
};

QString systemError(const QString &path, int error)
{
    return QStringLiteral("%1: %2").arg(path, qt_error_string(error));
}

QByteArray native(const QString &name)
{
    return QFile::encodeName(name);
}

QString homeOf(uid_t uid)
{
    // A later getpwuid() may overwrite this entry, so the path is converted to a QString at once.
    // A user with no entry or no home directory gets an empty string, except root.
    const passwd *entry = ::getpwuid(uid);
    if (entry && entry->pw_dir && *entry->pw_dir)
        return QFile::decodeName(entry->pw_dir);
    return uid == 0 ? QStringLiteral("/root") : QString();
}

QString dataHome()
{
    // The environment is not consulted for root, since sudo can leave another user's HOME in it.
    if (::geteuid() == 0)
        return QDir::cleanPath(SystemPaths::root() + homeOf(0) + QLatin1String("/.local/share"));
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    // XDG base directory rules: a relative path is to be ignored.
    if (QDir::isAbsolutePath(xdg))
        return QDir::cleanPath(xdg);
    // Reached when XDG_DATA_HOME is unset or relative. A relative HOME is passed over in the same
    // way, in favour of the password database.
    QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(home))
        home = homeOf(::geteuid());
    return QDir::cleanPath(home + QLatin1String("/.local/share"));
}

QString numberName(int number)
{
    return QStringLiteral("%1").arg(number, numberDigits, 10, QLatin1Char('0'));
}

// The number of a version's content file or metadata file, else -1.
int numberOf(const QString &name, bool *metadata)
{
    *metadata = name.endsWith(metadataSuffix);
    // "00000007.json" loses its five-character suffix and yields 7 with *metadata true; "00000007"
    // yields 7 with it false.
    const QString digits = *metadata ? name.chopped(metadataSuffix.size()) : name;
    if (digits.size() != numberDigits)
        return -1;
    // toInt() alone would also take a sign: "+0000007" has eight characters and would pass as 7.
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
    }
    return digits.toInt();
}

// The folder of one file's versions: the file's name for the reader, and a hash of
// its whole path so that two files of the same name never share one.
QString folderOf(const QString &path)
{
    // Leading dots go, so "/home/u/.bashrc" gives "bashrc-" and 16 hex digits. content() relies on
    // this, as it refuses folder names that start with a dot. The hash is taken of the path as
    // given, so callers clean it first; otherwise "/etc//profile" and "/etc/profile" would get
    // different folders.
    QString name = QFileInfo(path).fileName();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    const QByteArray hash = QCryptographicHash::hash(native(path), QCryptographicHash::Sha256);
    return (name.isEmpty() ? QStringLiteral("file") : name) + QLatin1Char('-')
        + QString::fromLatin1(hash.toHex().left(16));
}

// Creates (when asked) and opens a directory of the store: never through a link,
// owned by this user, and closed to everyone else.
Descriptor privateDirectory(
    int parent, const QString &name, const QString &shown, bool create, QString *error)
{
    // Remembered because a new directory and one found there get different treatment of their mode
    // below.
    bool created = false;
    if (create) {
        created = ::mkdirat(parent, native(name).constData(), 0700) == 0;
        if (!created && errno != EEXIST) {
            *error = systemError(shown, errno);
            return Descriptor();
        }
    }
    // The open decides, not mkdirat(): EEXIST above may also stand for a file or a link, and those
    // fail here with ENOTDIR or ELOOP.
    Descriptor fd(::openat(
        parent, native(name).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        *error = errno == ELOOP || errno == ENOTDIR
            ? BackupStore::tr("%1 is not a directory.").arg(shown)
            : systemError(shown, errno);
        return Descriptor();
    }
    // The checks run on the open descriptor, so they concern the very directory that is returned,
    // even if the name is pointed elsewhere meanwhile.
    struct stat status;
    if (::fstat(fd.get(), &status) != 0) {
        *error = systemError(shown, errno);
        return Descriptor();
    }
    if (status.st_uid != ::geteuid()) {
        *error = BackupStore::tr("%1 belongs to another user.").arg(shown);
        return Descriptor();
    }
    // One made just now gets its mode whatever the umask; an older one is only closed
    // to others, never opened wider.
    const mode_t mode = created ? 0700 : status.st_mode & 0700;
    // An old directory with 0755 becomes 0700, while one with 0500 stays 0500. This also happens
    // when the store is only being read.
    if ((status.st_mode & 0777) != mode && ::fchmod(fd.get(), mode) != 0) {
        *error = systemError(shown, errno);
        return Descriptor();
    }
    return fd;
}

// Creates the directories of `path` that are missing, private (0700) as the XDG base
// directory rules ask, and opens it.
Descriptor openCreatingPath(const QString &path, QString *error)
{
    // Grows by one component per round: "/home", "/home/u", "/home/u/.local" and so on. The path
    // must be absolute, as each round puts a slash in front.
    QString built;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        built += QLatin1Char('/') + part;
        // Only a directory made here has its mode set; one that exists keeps its own. EEXIST is no
        // error, and if a plain file bears the name, a later step fails.
        if (::mkdir(native(built).constData(), 0700) == 0) {
            ::chmod(native(built).constData(), 0700); // whatever the umask
        } else if (errno != EEXIST) {
            *error = systemError(built, errno);
            return Descriptor();
        }
    }
    // Links are followed here, unlike in privateDirectory(), so a data home reached through a link
    // works.
    Descriptor fd(::open(native(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        *error = systemError(path, errno);
    return fd;
}

QStringList namesIn(int directory)
{
    QStringList names;
    // closedir() closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. Both share one read position, hence the rewind: a second listing would otherwise begin
    // at the end.
    const int copy = ::fcntl(directory, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return names;
    DIR *dir = ::fdopendir(copy);
    // Only a successful fdopendir() takes over the copy. The empty list returned looks the same to
    // the caller as an empty directory.
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            names << name;
    }
    ::closedir(dir);
    return names;
}

// Reads a regular file of this user in `directory`, never through a link.
bool readFile(int directory, const QString &name, qint64 limit, QByteArray *content)
{
    // Without O_NONBLOCK, opening a FIFO with no writer would hang before the type check could
    // refuse it.
    Descriptor fd(::openat(
        directory, native(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_uid != ::geteuid() || status.st_size > limit)
        return false;
    content->clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            return true;
        // The size was checked above, but the file may grow while it is read, so the limit is
        // applied again to the bytes received. Exactly `limit` bytes are still accepted. After a
        // failure *content may hold a part.
        if (content->size() + got > limit)
            return false;
        content->append(buffer, int(got));
    }
}

// Writes a new file of the store: created here and now (never an existing name or a
// link), 0600 whatever the umask, synced. EEXIST in *errorNumber: the name is taken.
bool writeNewFile(int directory, const QString &name, const QByteArray &content, int *errorNumber)
{
    Descriptor fd(::openat(directory, native(name).constData(),
        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
        *errorNumber = errno;
        return false;
    }
    struct stat status;
    if (::fchmod(fd.get(), 0600) != 0 || ::fstat(fd.get(), &status) != 0) {
        *errorNumber = errno;
        return false;
    }
    // A file system without Unix modes can accept fchmod() and still show other bits, so the
    // result is compared and reported as EPERM.
    if (status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0600) {
        *errorNumber = EPERM;
        return false;
    }
    qint64 done = 0;
    // write() may take fewer bytes than offered, so the loop goes on from where it stopped. Empty
    // content skips it and still leaves a synced, empty file.
    while (done < content.size()) {
        const ssize_t written
            = ::write(fd.get(), content.constData() + done, size_t(content.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes sets no errno, so it is reported as a full disk rather than with a
        // stale code.
        if (written <= 0) {
            *errorNumber = written < 0 ? errno : ENOSPC;
            return false;
        }
        done += written;
    }
    // If fsync() fails, close() is skipped and the destructor closes the file. The unfinished file
    // stays on disk; removing it is up to the caller.
    if (::fsync(fd.get()) != 0 || !fd.close()) {
        *errorNumber = errno;
        return false;
    }
    return true;
}

// The id is left out because scan() derives it from where the files lie. Names and types here must
// match what fromJson() reads.
QJsonObject toJson(const BackupStore::Version &version)
{
    QJsonArray settings;
    for (const BackupStore::Setting &setting : version.settings) {
        settings.append(QJsonObject {{QStringLiteral("variable"), setting.variable},
            {QStringLiteral("hadDescription"), setting.hadDescription},
            {QStringLiteral("hadVip"), setting.hadVip},
            {QStringLiteral("description"), setting.description},
            {QStringLiteral("vip"), setting.vip},
            {QStringLiteral("newDescription"), setting.newDescription},
            {QStringLiteral("newVip"), setting.newVip}});
    }
    return QJsonObject {{QStringLiteral("format"), metadataFormat},
        {QStringLiteral("path"), version.path}, {QStringLiteral("existed"), version.existed},
        {QStringLiteral("time"), version.time.toString(Qt::ISODateWithMs)},
        {QStringLiteral("programVersion"), version.programVersion},
        {QStringLiteral("size"), version.size},
        {QStringLiteral("sha256"), QString::fromLatin1(version.sha256.toHex())},
        {QStringLiteral("variables"), QJsonArray::fromStringList(version.variables)},
        {QStringLiteral("settings"), settings}};
}

bool fromJson(const QByteArray &text, BackupStore::Version *version)
{
    QJsonParseError parsed;
    // Malformed text gives an empty object. A missing "format" reads as 0, which is not the
    // expected 1, so it is refused as well.
    const QJsonObject object = QJsonDocument::fromJson(text, &parsed).object();
    if (parsed.error != QJsonParseError::NoError
        || object.value(QLatin1String("format")).toInt() != metadataFormat)
        return false;
    version->path = object.value(QLatin1String("path")).toString();
    version->existed = object.value(QLatin1String("existed")).toBool(true);
    version->time
        = QDateTime::fromString(object.value(QLatin1String("time")).toString(), Qt::ISODateWithMs);
    version->programVersion = object.value(QLatin1String("programVersion")).toString();
    // The default of -1 makes a missing size fail the check at the end instead of passing for an
    // empty file.
    version->size = qint64(object.value(QLatin1String("size")).toDouble(-1));
    version->sha256
        = QByteArray::fromHex(object.value(QLatin1String("sha256")).toString().toLatin1());
    version->variables.clear();
    for (const QJsonValue &name : object.value(QLatin1String("variables")).toArray())
        version->variables << name.toString();
    version->settings.clear();
    for (const QJsonValue &value : object.value(QLatin1String("settings")).toArray()) {
        const QJsonObject entry = value.toObject();
        BackupStore::Setting setting;
        setting.variable = entry.value(QLatin1String("variable")).toString();
        setting.hadDescription = entry.value(QLatin1String("hadDescription")).toBool();
        setting.hadVip = entry.value(QLatin1String("hadVip")).toBool();
        setting.description = entry.value(QLatin1String("description")).toString();
        setting.vip = entry.value(QLatin1String("vip")).toString();
        setting.newDescription = entry.value(QLatin1String("newDescription")).toString();
        setting.newVip = entry.value(QLatin1String("newVip")).toString();
        version->settings << setting;
    }
    // A SHA-256 is 32 bytes, written as 64 hex digits, so a shortened hash is refused. On false
    // *version may be half filled and must be dropped.
    return !version->path.isEmpty() && version->time.isValid() && version->size >= 0
        && version->sha256.size() == 32;
}

// What one file's folder holds.
struct Folder
{
    QMap<int, BackupStore::Version> complete; // by number, oldest first
    QList<int> numbers; // every number in use, complete or not
};

// Sorts a folder's names into numbers in use and versions fit to offer. The content is not read
// here: a listing would otherwise have to hash every file.
Folder scan(int directory, const QString &folder)
{
    Folder result;
    for (const QString &name : namesIn(directory)) {
        bool metadata = false;
        const int number = numberOf(name, &metadata);
        if (number < 0)
            continue;
        // A whole pair adds its number twice. That does no harm, as the list serves only to find
        // the highest number and leftovers to delete.
        result.numbers << number;
        if (!metadata)
            continue;
        QByteArray text;
        BackupStore::Version version;
        struct stat status;
        const QByteArray contentName = native(numberName(number));
        // All of this must hold, or the number stays in use without being offered. A pair whose
        // metadata says 120 bytes and whose content has 80 was cut short.
        if (!readFile(directory, name, metadataLimit, &text) || !fromJson(text, &version)
            || ::fstatat(directory, contentName.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
            || !S_ISREG(status.st_mode) || status.st_size != version.size)
            continue;
        version.id = folder + QLatin1Char('/') + numberName(number);
        result.complete.insert(number, version);
    }
    return result;
}

void removeVersion(int directory, int number)
{
    // Metadata first: what remains of a version cut short is never offered.
    ::unlinkat(directory, native(numberName(number) + metadataSuffix).constData(), 0);
    ::unlinkat(directory, native(numberName(number)).constData(), 0);
}

// Drops the oldest versions beyond the ones kept, and what is left of versions cut
// short before the oldest one kept.
void prune(int directory, const Folder &folder)
{
    const QList<int> complete = folder.complete.keys();
    // With 23 versions the surplus is 3, so indexes 0 to 2 go and index 3 is the oldest kept. With
    // 5 it is -15: the loop does not run and index 0 is the oldest kept.
    const int surplus = complete.size() - BackupStore::keptVersions;
    for (int i = 0; i < surplus; ++i)
        removeVersion(directory, complete.at(i));
    if (complete.isEmpty())
        return;
    // Incomplete numbers above this one are left alone, since content without metadata is also
    // what a version looks like while another process is writing it.
    const int oldestKept = complete.at(std::max(surplus, 0));
    for (const int number : folder.numbers) {
        if (number < oldestKept && !folder.complete.contains(number))
            removeVersion(directory, number);
    }
}

} // namespace

// The had flags take part, so a description stored as empty text differs from one that was not
// stored.
bool BackupStore::Setting::operator==(const Setting &other) const
{
    return variable == other.variable && hadDescription == other.hadDescription
        && hadVip == other.hadVip && description == other.description && vip == other.vip
        && newDescription == other.newDescription && newVip == other.newVip;
}

BackupStore::BackupStore() : BackupStore(defaultDirectory()) { }

// Cleaning drops a trailing slash, without which QFileInfo would give an empty file name for the
// store when it is split into parent and name.
BackupStore::BackupStore(const QString &directory) : root(QDir::cleanPath(directory)) { }

// Computed without touching the disk, so the folder need not exist. The path is cleaned as in
// keep(), so both arrive at the same name.
QString BackupStore::folderFor(const QString &path) const
{
    return root + QLatin1Char('/') + folderOf(QDir::cleanPath(path));
}

QString BackupStore::defaultDirectory()
{
    return dataHome() + QLatin1Char('/') + folderName;
}

bool BackupStore::keep(Version version, const QByteArray &content, QString *error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    version.path = QDir::cleanPath(version.path);
    // For a file that did not exist, any content passed in is dropped, and size and hash describe
    // empty bytes.
    const QByteArray kept = version.existed ? content : QByteArray();
    version.time = QDateTime::currentDateTimeUtc();
    version.programVersion = QStringLiteral(VUTRA_VERSION);
    version.size = kept.size();
    version.sha256 = QCryptographicHash::hash(kept, QCryptographicHash::Sha256);

    const QFileInfo rootInfo(root);
    const Descriptor parent = openCreatingPath(rootInfo.absolutePath(), error);
    if (!parent.valid())
        return false;
    const Descriptor store = privateDirectory(parent.get(), rootInfo.fileName(), root, true, error);
    if (!store.valid())
        return false;
    const QString folderName = folderOf(version.path);
    const QString folderPath = root + QLatin1Char('/') + folderName;
    const Descriptor folder = privateDirectory(store.get(), folderName, folderPath, true, error);
    if (!folder.valid())
        return false;

    Folder before = scan(folder.get(), folderName);
    // Only the newest version is compared, so content that goes from A to B and back to A is kept
    // three times.
    if (!before.complete.isEmpty()) {
        const Version &newest = before.complete.last();
        if (newest.path == version.path && newest.existed == version.existed
            && newest.size == version.size && newest.sha256 == version.sha256)
            return true;
    }

    // Incomplete numbers count too: with 5 and 6 whole and only the content of 7 left, the next is
    // 8. Counting whole ones alone would run into the leftover.
    int number = before.numbers.isEmpty()
        ? 1
        : *std::max_element(before.numbers.cbegin(), before.numbers.cend()) + 1;
    // Built once, before the loop, as the metadata does not contain the number that may still
    // change.
    const QByteArray metadata = QJsonDocument(toJson(version)).toJson();
    for (int attempt = 0;; ++attempt, ++number) {
        const QString name = numberName(number);
        int errorNumber = 0;
        if (!writeNewFile(folder.get(), name, kept, &errorNumber)) {
            if (errorNumber == EEXIST && attempt < 100)
                continue; // taken meanwhile
            // A partly written file is this call's own and is removed; with EEXIST the file
            // belongs to someone else and must stay.
            if (errorNumber != EEXIST)
                ::unlinkat(folder.get(), native(name).constData(), 0);
            *error = systemError(folderPath + QLatin1Char('/') + name, errorNumber);
            return false;
        }
        if (!writeNewFile(folder.get(), name + metadataSuffix, metadata, &errorNumber)
            || ::fsync(folder.get()) != 0) {
            // Zero means both files were written and the fsync() of the folder failed, so the
            // reason is in errno. It has to be saved before removeVersion(), whose calls may
            // change it.
            if (errorNumber == 0)
                errorNumber = errno;
            removeVersion(folder.get(), number);
            *error = systemError(folderPath + QLatin1Char('/') + name + metadataSuffix,
                errorNumber == EEXIST ? EIO : errorNumber);
            return false;
        }
        break;
    }
    version.id = folderName + QLatin1Char('/') + numberName(number);
    // prune() works from this snapshot, so the new version must be added first: 20 old ones and
    // the new one make 21, and one is dropped.
    before.complete.insert(number, version);
    before.numbers << number;
    prune(folder.get(), before);
    return true;
}

// Creates nothing: a store that is absent or cannot be opened gives an empty list, with no reason
// passed on.
QList<BackupStore::Version> BackupStore::versions(const QString &path) const
{
    QList<Version> result;
    QString error;
    const QFileInfo rootInfo(root);
    const Descriptor parent(
        ::open(native(rootInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid())
        return result;
    const Descriptor store
        = privateDirectory(parent.get(), rootInfo.fileName(), root, false, &error);
    if (!store.valid())
        return result;
    const QString wanted = path.isEmpty() ? QString() : folderOf(QDir::cleanPath(path));
    for (const QString &folderName : namesIn(store.get())) {
        if (!wanted.isEmpty() && folderName != wanted)
            continue;
        const Descriptor folder = privateDirectory(
            store.get(), folderName, root + QLatin1Char('/') + folderName, false, &error);
        // A stray file or another user's directory in the store is skipped and does not end the
        // listing.
        if (!folder.valid())
            continue;
        for (const Version &version : scan(folder.get(), folderName).complete) {
            // The folder name holds only part of the hash, so the path recorded in the metadata
            // has the last word.
            if (path.isEmpty() || version.path == QDir::cleanPath(path))
                result << version;
        }
    }
    // Versions with the same time are ordered by id. Within one folder the padding makes text
    // order equal number order: "00000010" comes before "00000009".
    std::sort(result.begin(), result.end(), [](const Version &a, const Version &b) {
        return a.time != b.time ? a.time > b.time : a.id > b.id;
    });
    return result;
}

bool BackupStore::content(const Version &version, QByteArray *content, QString *error) const
{
    const QString folderName = version.id.section(QLatin1Char('/'), 0, 0);
    const QString name = version.id.section(QLatin1Char('/'), 1);
    const QString shown = root + QLatin1Char('/') + version.id;
    bool metadata = false;
    // The id becomes names to open, so its form is checked first: a folder such as ".." is
    // refused, and so are "../x" and "00000007.json" as the version. Unlike keep(), this method
    // needs a valid error pointer.
    if (folderName.isEmpty() || folderName.startsWith(QLatin1Char('.'))
        || numberOf(name, &metadata) < 0 || metadata) {
        *error = tr("The kept version %1 is damaged or gone.").arg(shown);
        return false;
    }
    const QFileInfo rootInfo(root);
    const Descriptor parent(
        ::open(native(rootInfo.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!parent.valid()) {
        *error = systemError(rootInfo.absolutePath(), errno);
        return false;
    }
    const Descriptor store
        = privateDirectory(parent.get(), rootInfo.fileName(), root, false, error);
    if (!store.valid())
        return false;
    const Descriptor folder = privateDirectory(
        store.get(), folderName, root + QLatin1Char('/') + folderName, false, error);
    if (!folder.valid())
        return false;
    // The recorded size serves as the limit, so a longer file is refused by readFile(), a shorter
    // one by the size comparison, and a changed one of equal length by the hash.
    if (!readFile(folder.get(), name, version.size, content) || content->size() != version.size
        || QCryptographicHash::hash(*content, QCryptographicHash::Sha256) != version.sha256) {
        // Bytes that failed the check are not left for the caller to use by mistake.
        content->clear();
        *error = tr("The kept version %1 is damaged or gone.").arg(shown);
        return false;
    }
    return true;
}
