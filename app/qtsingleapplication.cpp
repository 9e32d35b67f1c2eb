#include "app/qtsingleapplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QWidget>
#include <QtEndian>

#include <functional>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

bool socketAddress(const QString &name, sockaddr_un *address)
{
    const QByteArray path = QFile::encodeName(name);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    if (path.size() >= int(sizeof address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()));
    return true;
}

bool peerIsSameUser(int socket)
{
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

// Waits until `socket` is ready for `events` or the deadline has passed.
bool waitFor(int socket, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry = {socket, events, 0};
        const int result = poll(&entry, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// One connection from a later start: reads a single message, a big-endian length
// followed by that many bytes of UTF-8 (what QDataStream writes for a QByteArray),
// and closes the connection, which tells the sender that it was handled.
class Connection : public QObject
{
public:
    Connection(int socket, std::function<void(const QString &)> deliver, QObject *parent)
        : QObject(parent),
          socket(socket),
          deliver(std::move(deliver)),
          notifier(socket, QSocketNotifier::Read)
    {
        connect(&notifier, &QSocketNotifier::activated, this, &Connection::read);
    }
    ~Connection() override
    {
        notifier.setEnabled(false);
        ::close(socket);
    }

private:
    void read()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::recv(socket, chunk, sizeof chunk, 0);
            if (n > 0) {
                received.append(chunk, int(n));
                if (received.size() > int(sizeof(qint32)) + maxMessageSize)
                    break;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!complete())
                    return; // more to come
            }
            break; // complete, closed by the sender, or failed
        }
        notifier.setEnabled(false);
        deleteLater();
        if (!complete())
            return;
        const qint32 size = qFromBigEndian<qint32>(received.constData());
        const QByteArray bytes = received.mid(sizeof size, qMax(0, size));
        // Closed before the message is handled, as the sender waits for that.
        ::shutdown(socket, SHUT_RDWR);
        deliver(QString::fromUtf8(bytes));
    }

    // The whole message is there; an oversized or malformed one never is.
    bool complete() const
    {
        if (received.size() < int(sizeof(qint32)))
            return false;
        const qint32 size = qFromBigEndian<qint32>(received.constData());
        // A null QByteArray is written as the length -1 and no bytes.
        if (size > maxMessageSize || size < -1)
            return false;
        return received.size() >= int(sizeof size) + qMax(0, size);
    }

    const int socket;
    const std::function<void(const QString &)> deliver;
    QSocketNotifier notifier;
    QByteArray received;
};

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
    if (server >= 0) {
        delete serverNotifier;
        ::close(server);
        QFile::remove(serverName);
    }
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

    // Without a server this copy still runs; later starts then fail to reach it and
    // end all the same.
    sockaddr_un address;
    if (!socketAddress(serverName, &address))
        return false;
    server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0)
        return false;
    // A socket file left by a killed copy would make bind() fail.
    QFile::remove(serverName);
    if (::bind(server, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::chmod(address.sun_path, S_IRUSR | S_IWUSR) != 0 || ::listen(server, 16) != 0) {
        ::close(server);
        server = -1;
        return false;
    }
    serverNotifier = new QSocketNotifier(server, QSocketNotifier::Read, this);
    connect(
        serverNotifier, &QSocketNotifier::activated, this, &QtSingleApplication::receiveConnection);
    return false;
}

bool QtSingleApplication::sendMessage(const QString &message, int timeout)
{
    if (primary)
        return false;
    sockaddr_un address;
    if (!socketAddress(serverName, &address))
        return false;

    const QDeadlineTimer deadline(timeout);
    int socket = -1;
    // The running copy may hold the lock but not listen yet: retry until the deadline.
    for (;;) {
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (socket < 0)
            return false;
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
        ::close(socket);
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }

    QByteArray payload;
    QDataStream out(&payload, QIODevice::WriteOnly);
    out << message.toUtf8();
    bool sent = true;
    for (int written = 0; sent && written < payload.size();) {
        const ssize_t n = ::send(
            socket, payload.constData() + written, size_t(payload.size() - written), MSG_NOSIGNAL);
        if (n > 0)
            written += int(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else if (n < 0 && errno == EAGAIN)
            sent = waitFor(socket, POLLOUT, deadline);
        else
            sent = false;
    }
    // Wait for the receiver to close, so the message is handled before we exit.
    while (sent && waitFor(socket, POLLIN, deadline)) {
        char ignored[64];
        const ssize_t n = ::recv(socket, ignored, sizeof ignored, 0);
        if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN))
            break;
    }
    ::close(socket);
    return sent;
}

void QtSingleApplication::receiveConnection()
{
    for (;;) {
        const int peer = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            return; // nothing more pending
        }
        if (!peerIsSameUser(peer)) {
            ::close(peer);
            continue;
        }
        new Connection(
            peer,
            [this](const QString &message) {
                emit messageReceived(message);
                if (activateOnMessage)
                    activateWindow();
            },
            this);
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
