#pragma once

#include <QCoreApplication>
#include <QString>

// Directories that only this user can enter, for the lock and the socket of the
// running copy. Nothing here changes the mode of anything: a directory that is not
// right belongs to somebody else's set-up, or to an attack.
class PrivateDirectory
{
    Q_DECLARE_TR_FUNCTIONS(PrivateDirectory)

public:
    // True when `path` is a real directory (not a link) owned by this user with mode
    // 0700, in a parent that nobody else can rename it out of; otherwise false with the
    // reason, one sentence, in `problem`.
    static bool check(const QString &path, QString *problem);

    // Creates `path` with mode 0700 unless it exists, then checks it as above. mkdir
    // either makes the directory or fails, so there is no moment in which another user's
    // directory could take its place unseen.
    static bool make(const QString &path, QString *problem);
};
