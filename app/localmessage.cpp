/*
 * Passes single length-prefixed messages between processes, with an event-driven receiver and a
 * blocking sender. A notifier on the listening socket runs acceptAll, which gives each accepted
 * connection its own notifier and buffer in a table keyed by descriptor. Read fills that buffer
 * over as many activations as it takes, then drops the connection and hands the message to the
 * callback, so the server needs a running Qt event loop. The sender needs none: it polls against
 * its deadline and takes the receiver's close as the acknowledgement.
 */
#include "app/localmessage.h"

#include <QFile>
#include <QSocketNotifier>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace LocalMessage {
namespace {

// Reads errno, so it has to run before close or another call can overwrite it. Where a path is too
// long no system call has failed, and the callers set errno themselves first.
QString lastError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// False when the path does not fit into an address.
bool addressOf(const QString &path, sockaddr_un *address)
{
    const QByteArray native = QFile::encodeName(path);
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // The >= keeps room for the terminating zero left by memset: with the 108 bytes Linux gives
    // sun_path, a path of 107 bytes fits and one of 108 is refused.
    if (native.isEmpty() || size_t(native.size()) >= sizeof address->sun_path)
        return false;
    std::memcpy(address->sun_path, native.constData(), size_t(native.size()));
    return true;
}

bool peerIsSameUser(int fd)
{
    struct ucred credentials = {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == ::getuid();
}

// Waits until `fd` is ready for `events` or the deadline passes.
bool waitFor(int fd, short events, const QDeadlineTimer &deadline)
{
    for (;;) {
        pollfd entry {fd, events, 0};
        // The remaining time is worked out anew each round, so interrupted polls do not extend the
        // wait. A deadline already passed gives 0, which still checks once.
        const int ready = ::poll(&entry, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

} // namespace

Server::Server(std::function<void(const QByteArray &)> receive) : receive(std::move(receive)) { }

Server::~Server()
{
    for (auto connection = connections.begin(); connection != connections.end(); ++connection) {
        // The notifier goes before the descriptor it watches is closed. Calling drop here would
        // erase from the table during the loop over it.
        delete connection->notifier;
        ::close(connection.key());
    }
    delete listening;
    if (listener >= 0) {
        ::close(listener);
        // Still under the lock: no later copy listens there yet.
        ::unlink(QFile::encodeName(path).constData());
    }
}

bool Server::listen(const QString &path, QString *error)
{
    sockaddr_un address;
    if (!addressOf(path, &address)) {
        errno = ENAMETOOLONG;
        *error = lastError();
        return false;
    }
    listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listener < 0) {
        *error = lastError();
        return false;
    }
    ::unlink(address.sun_path);
    // Only this user may connect; the directory is private as well.
    const mode_t mask = ::umask(0177);
    // The mask applies to the whole process, so it is restored right after bind has created the
    // socket file; 0177 leaves mode 0600.
    const bool bound
        = ::bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    ::umask(mask);
    if (!bound || ::listen(listener, 16) != 0) {
        *error = lastError();
        ::close(listener);
        // With -1 the destructor neither closes the descriptor again nor unlinks a path.
        listener = -1;
        return false;
    }
    this->path = path;
    listening = new QSocketNotifier(listener, QSocketNotifier::Read);
    QObject::connect(listening, &QSocketNotifier::activated, [this]() { acceptAll(); });
    return true;
}

void Server::acceptAll()
{
    for (;;) {
        const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR)
                continue;
            return; // EAGAIN: none left
        }
        if (!peerIsSameUser(fd)) {
            ::close(fd);
            continue;
        }
        Connection &connection = connections[fd];
        connection.notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        // Captures the number, not the Connection reference, which a later insertion into the hash
        // may invalidate.
        QObject::connect(
            connection.notifier, &QSocketNotifier::activated, [this, fd]() { read(fd); });
    }
}

void Server::read(int fd)
{
    const auto found = connections.find(fd);
    if (found == connections.end())
        return;
    Connection &connection = *found;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            connection.bytes.append(chunk, int(got));
            // Bounds what a peer can make the server hold: 4 + 65536 bytes, exceeded by at most
            // one chunk before the drop.
            if (connection.bytes.size() > int(sizeof(qint32)) + maxSize)
                return drop(fd);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        // End of stream drops the connection without looking at the buffer, so a sender must keep
        // its side open until the server closes.
        return drop(fd); // closed or broken before a whole message
    }
    if (connection.bytes.size() < int(sizeof(qint32)))
        return;
    const qint32 size = qFromBigEndian<qint32>(connection.bytes.constData());
    // QDataStream writes a null array as 0xffffffff.
    const qint32 length = size == -1 ? 0 : size;
    if (length < 0 || length > maxSize)
        return drop(fd);
    // A 5-byte message needs 9 bytes here; with fewer, the buffer waits for the next activation.
    if (connection.bytes.size() < int(sizeof(qint32)) + length)
        return;
    const QByteArray message = connection.bytes.mid(int(sizeof(qint32)), length);
    // The message is copied out first, because this ends the life of `connection`. The sender is
    // released before the callback runs, so Taken does not mean handled.
    drop(fd);
    receive(message);
}

void Server::drop(int fd)
{
    const auto connection = connections.find(fd);
    if (connection == connections.end())
        return;
    // Deleted later: this may run inside the notifier's own signal.
    connection->notifier->setEnabled(false);
    connection->notifier->deleteLater();
    // Erased before the close, since the next accept may return the same number.
    connections.erase(connection);
    ::close(fd);
}

Sent send(
    const QString &path, const QByteArray &message, const QDeadlineTimer &deadline, QString *error)
{
    sockaddr_un address;
    if (!addressOf(path, &address)) {
        errno = ENAMETOOLONG;
        *error = lastError();
        return Sent::NoConnection;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = lastError();
        return Sent::NoConnection;
    }
    if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        *error = lastError();
        ::close(fd);
        return Sent::NoConnection;
    }

    QByteArray payload(int(sizeof(qint32)), '\0');
    qToBigEndian<qint32>(qint32(message.size()), payload.data());
    payload += message;
    int written = 0;
    while (written < payload.size()) {
        if (!waitFor(fd, POLLOUT, deadline)) {
            ::close(fd);
            return Sent::NotTaken;
        }
        // MSG_NOSIGNAL turns a vanished receiver into an EPIPE error instead of a SIGPIPE that
        // would end the process.
        const ssize_t done = ::send(
            fd, payload.constData() + written, size_t(payload.size() - written), MSG_NOSIGNAL);
        if (done < 0 && errno != EINTR && errno != EAGAIN) {
            *error = lastError();
            ::close(fd);
            return Sent::Failed;
        }
        written += int(qMax<ssize_t>(0, done));
    }
    // The receiver closes once it has taken the message. A reset is no answer: the
    // receiver closed with the message unread, or ended before it accepted.
    for (;;) {
        if (!waitFor(fd, POLLIN, deadline)) {
            ::close(fd);
            return Sent::NotTaken;
        }
        char byte;
        const ssize_t got = ::read(fd, &byte, 1);
        if (got == 0)
            break;
        if (got < 0 && errno != EINTR) {
            *error = lastError();
            ::close(fd);
            return Sent::Failed;
        }
    }
    ::close(fd);
    return Sent::Taken;
}

} // namespace LocalMessage
