#pragma once

#include <QCoreApplication>
#include <QString>

// The lock of the running copy: an flock on a file in a private directory. The kernel
// drops it when its holder ends, however it ends, so the file's content never decides
// anything: an empty, half-written or stale file is simply locked again. The holder
// writes its process id into it, for people and for tests.
class InstanceLock
{
    Q_DECLARE_TR_FUNCTIONS(InstanceLock)

public:
    enum Result { Acquired, HeldByOther, Failed };

    explicit InstanceLock(const QString &path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result tryLock();
    // Why tryLock failed, one sentence.
    QString errorString() const { return error; }
    // The process id the holder wrote, or 0 while it has written none.
    qint64 holder() const;

private:
    bool removeBroken();
    Result fail(const QString &reason);

    QString path;
    QByteArray native;
    QString error;
    int descriptor = -1;
};
