#include "app/qtsingleapplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>

#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr qint32 maxMessageSize = 64 * 1024;

// The runtime directory is private to the user (mode 0700), so neither the lock
// nor the socket can be reached or replaced by anybody else.
QString runtimeDirectory()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath() + QStringLiteral("/vutra-runtime-") + QString::number(getuid());
    QDir().mkpath(dir);
    QFile::setPermissions(
        dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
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

QtSingleApplication::QtSingleApplication(int &argc, char **argv, bool GUIenabled)
    : QApplication(argc, argv, GUIenabled)
{
    const QByteArray key = QFile::encodeName(applicationFilePath()) + '\0'
        + QByteArray::number(qulonglong(getuid()));
    const QString id = QStringLiteral("vutra-")
        + QString::fromLatin1(
            QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
    const QString dir = runtimeDirectory();
    serverName = dir + QLatin1Char('/') + id + QStringLiteral(".socket");
    lockPath = dir + QLatin1Char('/') + id + QStringLiteral(".lock");
}

QtSingleApplication::~QtSingleApplication()
{
    delete server;
    delete lock;
}

bool QtSingleApplication::isRunning()
{
    if (checked)
        return !primary;
    checked = true;

    lock = new QLockFile(lockPath);
    // A lock whose process is gone (killed with SIGKILL) is stale and taken over by
    // tryLock itself; age alone never makes a lock stale.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0)) {
        delete lock;
        lock = nullptr;
        return true;
    }
    primary = true;

    // A socket file left by a killed copy would make listen() fail.
    QLocalServer::removeServer(serverName);
    server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server, &QLocalServer::newConnection, this, &QtSingleApplication::receiveConnection);
    server->listen(serverName);
    return false;
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    if (primary)
        return false;

    const QDeadlineTimer deadline(timeout);
    QLocalSocket socket;
    // The running copy may hold the lock but not listen yet: retry until the deadline.
    for (;;) {
        socket.connectToServer(serverName);
        if (socket.waitForConnected(int(qBound<qint64>(1, deadline.remainingTime(), 1000))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }

    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << message.toUtf8();
    socket.write(payload);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    // Wait for the receiver to close, so the message is handled before we exit.
    socket.waitForDisconnected(int(qMax<qint64>(1, deadline.remainingTime())));
    return true;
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

QWidget *QtSingleApplication::activationWindow() const
{
    return window;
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
