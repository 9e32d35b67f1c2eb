#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

#include <sys/types.h>

class QSaveFile;

// Replaces a file as a whole or not at all. The new content goes into a temporary
// file in the same directory, is flushed and synced, gets the original's permission
// bits (and owner and group where the process may set them), and is renamed over
// the original. A start-up file that is a symbolic link stays one: its target is
// replaced. Nothing is left behind when any step fails.
//
// Usage: open() reads the current content and prepares the temporary file; stage()
// writes the new content; commit() puts it in place. Several files can be staged
// before any is committed.
class SafeFile
{
public:
    enum class Naming {
        Own, // a file of the user: symbolic links are followed
        // A fixed name in a directory everyone may write (the /tmp fallbacks): only a
        // regular file of this user with a single link is used, never a link.
        Shared,
    };

    explicit SafeFile(const QString &fileName, Naming naming = Naming::Own);
    ~SafeFile();
    SafeFile(const SafeFile &) = delete;
    SafeFile &operator=(const SafeFile &) = delete;

    // Shared for the fixed fallback names of SystemPaths, Own for any other file.
    static Naming namingFor(const QString &fileName);
    // The path that is replaced: for Own the target of any symbolic links, followed
    // as the kernel follows them, so that one file reached under two names gives one
    // path.
    static QString resolvedPath(const QString &fileName, Naming naming = Naming::Own);
    // Whether open() could succeed for a file of the user (Own): it is a regular file
    // of at most 16 MB that may be read and written, or it is missing and may be
    // created, and its directory takes the temporary file. Creates nothing.
    static bool isUsable(const QString &fileName);

    // Reads the file (a missing one counts as empty) and creates the temporary file.
    // False when the file cannot be read or replaced.
    bool open();
    // Reads the file as open() does and checks what can be checked beforehand of
    // replacing it, but creates nothing: for a save that is only planned.
    bool inspect();
    bool existed() const { return fileExisted; }
    const QByteArray &content() const { return original; }
    // The file had other hard links: replacing it leaves them with the old content.
    bool hadOtherLinks() const { return otherLinks; }
    // Why the last step failed, as the system says it; empty while nothing failed.
    const QString &errorString() const { return error; }

    // Writes, flushes and syncs the new content into the temporary file.
    bool stage(const QByteArray &content);
    // Renames the staged file over the original.
    bool commit();
    // Drops the temporary file; the original stays as it was.
    void cancel();

private:
    bool openOwn();
    bool openShared(bool create);
    bool fail(const QString &reason);
    bool failWithErrno();

    Naming naming;
    QString target;
    std::unique_ptr<QSaveFile> replacement;
    QByteArray original;
    bool fileExisted = false;
    bool otherLinks = false;
    QString error;
    bool staged = false;
    bool committed = false;
    int sharedDescriptor = -1; // Shared: the checked original, kept open
    bool createdShared = false;
    uid_t ownerId = 0;
    gid_t groupId = 0;
    mode_t mode = 0;
};
