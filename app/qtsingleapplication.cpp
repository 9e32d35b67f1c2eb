#include "app/qtsingleapplication.h"

#include "app/instancelock.h"
#include "app/privatedirectory.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint32 maxMessageSize = 64 * 1024;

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

bool peerIsSameUser(QLocalSocket *socket)
{
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &length)
        != 0)
        return false;
    return credentials.uid == getuid();
}

} // namespace

QtSingleApplication::QtSingleApplication(int &argc, char **argv) : QApplication(argc, argv) { }

QtSingleApplication::~QtSingleApplication()
{
    delete server;
}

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

    // A socket file left by a killed copy would make listen() fail.
    QLocalServer::removeServer(serverName);
    server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &QtSingleApplication::receiveConnection);
    if (!server->listen(serverName))
        problems << tr("Cannot listen on %1 (%2): later starts cannot reach this copy.")
                        .arg(serverName, server->errorString());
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
    QLocalSocket socket;
    // The running copy may hold the lock but not listen yet: retry until the deadline.
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(qBound<qint64>(1, deadline.remainingTime(), 1000))))
            break;
        if (deadline.hasExpired())
            return noAnswer(socket.errorString(), timeout);
        QThread::msleep(50);
    }

    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << message.toUtf8();
    socket.write(payload);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return noAnswer(socket.errorString(), timeout);
    // The receiver closes once it has taken the message; a copy that never does (a
    // stopped one, say) did not answer.
    if (socket.state() != QLocalSocket::UnconnectedState
        && !socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime()))))
        return noAnswer(tr("it did not take the message"), timeout);
    return true;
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

void QtSingleApplication::receiveConnection()
{
    while (QLocalSocket *socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!peerIsSameUser(socket)) {
            socket->abort();
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket]() {
            QDataStream in(socket);
            in.startTransaction();
            qint32 size = 0;
            {
                QDataStream peek(socket->peek(sizeof size));
                peek >> size;
            }
            if (size > maxMessageSize) {
                socket->abort();
                return;
            }
            QByteArray bytes;
            in >> bytes;
            if (!in.commitTransaction())
                return;
            socket->disconnectFromServer();
            const QString message = QString::fromUtf8(bytes);
            emit messageReceived(message);
            if (activateOnMessage)
                activateWindow();
        });
    }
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
