#include "app/qtsingleapplication.h"

#include "app/instancelock.h"
#include "app/localmessage.h"
#include "app/privatedirectory.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace {

// Where the lock and the socket live: the session's runtime directory, else one of
// the program's own in the temporary directory, else one in the user's cache. Each
// is taken only when it is private to this user, so that nobody else can hold the
// lock, reach the socket or stop a start; the reason a directory is refused is noted.
QString runtimeDirectory(QStringList *problems)
{
    QString problem;
    // Made by whoever set the variable: used or refused, never created or mended.
    const QString session = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!session.isEmpty()) {
        if (PrivateDirectory::check(session, &problem))
            return session;
        problems->append(problem);
    }
    const QString temporary
        = QDir::tempPath() + QStringLiteral("/vutra-runtime-") + QString::number(::geteuid());
    if (PrivateDirectory::make(temporary, &problem))
        return temporary;
    problems->append(problem);
    // Another user can plant a directory in the temporary directory, not in the home.
    // A home may be shared by several machines: one directory for each.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache))
        return QString();
    const QString own = cache + QStringLiteral("/vutra-runtime-") + QSysInfo::machineHostName();
    if (PrivateDirectory::make(own, &problem))
        return own;
    problems->append(problem);
    return QString();
}

} // namespace

QtSingleApplication::QtSingleApplication(int &argc, char **argv) : QApplication(argc, argv) { }

QtSingleApplication::~QtSingleApplication() = default;

void QtSingleApplication::locate()
{
    if (located)
        return;
    located = true;
    const QByteArray key = QFile::encodeName(applicationFilePath()) + '\0'
        + QByteArray::number(qulonglong(getuid()));
    const QString id = QStringLiteral("vutra-")
        + QString::fromLatin1(
            QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    const QString dir = runtimeDirectory(&problems);
    if (dir.isEmpty())
        return;
    serverName = dir + QLatin1Char('/') + id + QStringLiteral(".socket");
    lockPath = dir + QLatin1Char('/') + id + QStringLiteral(".lock");
}

bool QtSingleApplication::isRunning()
{
    if (checked)
        return !primary;
    checked = true;

    // Without a lock this copy cannot tell whether it is the only one. It starts all
    // the same: a start that nothing can block matters more than a second window.
    locate();
    if (lockPath.isEmpty()) {
        problems << tr("There is no private directory for the lock of the running copy.");
        primary = true;
        return false;
    }
    lock = std::make_unique<InstanceLock>(lockPath);
    switch (lock->tryLock()) {
    case InstanceLock::HeldByOther:
        return true;
    case InstanceLock::Failed:
        problems << lock->errorString()
                 << tr("This copy starts without making sure that it is the only one.");
        lock.reset();
        primary = true;
        return false;
    case InstanceLock::Acquired:
        break;
    }
    primary = true;

    // The socket file a killed copy left goes, now that this copy holds the lock.
    server = std::make_unique<LocalMessage::Server>(
        [this](const QByteArray &message) { receive(QString::fromUtf8(message)); });
    QString error;
    if (!server->listen(serverName, &error))
        problems << tr("Cannot listen on %1 (%2): later starts cannot reach this copy.")
                        .arg(serverName, error);
    return false;
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    if (primary)
        return false;
    locate();
    if (serverName.isEmpty())
        return false;

    const QDeadlineTimer deadline(timeout);
    // The running copy may hold the lock but not listen yet: retry until the deadline.
    for (;;) {
        QString error;
        switch (LocalMessage::send(serverName, message.toUtf8(), deadline, &error)) {
        case LocalMessage::Sent::Taken:
            return true;
        case LocalMessage::Sent::Failed:
            return noAnswer(error, timeout);
        case LocalMessage::Sent::NotTaken:
            // A copy that never closes (a stopped one, say) did not answer.
            return noAnswer(tr("it did not take the message"), timeout);
        case LocalMessage::Sent::NoConnection:
            if (deadline.hasExpired())
                return noAnswer(error, timeout);
            QThread::msleep(50);
            break;
        }
    }
}

bool QtSingleApplication::noAnswer(const QString &reason, int timeout)
{
    problems << tr("Another copy holds %1 but did not answer within %2 seconds (%3).")
                    .arg(lockPath, QString::number(timeout / 1000.0), reason);
    const qint64 holder = lock ? lock->holder() : 0;
    if (holder > 0)
        problems << tr("That copy is process %1; end it to start afresh.").arg(holder);
    return false;
}

void QtSingleApplication::receive(const QString &message)
{
    emit messageReceived(message);
    if (activateOnMessage)
        activateWindow();
}

void QtSingleApplication::setActivationWindow(QWidget *w, bool activate)
{
    window = w;
    activateOnMessage = activate;
}

void QtSingleApplication::activateWindow()
{
    if (!window)
        return;
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}
