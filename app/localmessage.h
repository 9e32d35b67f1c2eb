#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHash>
#include <QString>

#include <functional>

class QSocketNotifier;

// One message from a later start to the running copy, over a Unix domain socket:
// a 32-bit big-endian length and the bytes (the layout QDataStream gives a
// QByteArray). The receiver closes the connection once it has the whole message.
// Plain sockets rather than QtNetwork: loading that library and those it pulls in
// cost more than everything else the editor does at start.
namespace LocalMessage {

constexpr qint32 maxSize = 64 * 1024;

// Listens at `path` and hands every whole message from a process of this user to
// `receive`; connections of other users, and messages above maxSize, are dropped.
class Server
{
public:
    explicit Server(std::function<void(const QByteArray &)> receive);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    // Removes a socket file left at `path` by a copy that ended without closing it;
    // call it only while holding the lock. False, with the reason, when it cannot.
    bool listen(const QString &path, QString *error);

private:
    void acceptAll();
    void read(int fd);
    void drop(int fd);

    std::function<void(const QByteArray &)> receive;
    QString path;
    int listener = -1;
    QSocketNotifier *listening = nullptr;
    struct Connection
    {
        QSocketNotifier *notifier = nullptr;
        QByteArray bytes;
    };
    QHash<int, Connection> connections;
};

// How a send ended.
enum class Sent {
    Taken, // the receiver read it and closed
    NoConnection, // nobody listens at the path (yet)
    Failed, // the connection broke, or was reset with the message unread
    NotTaken, // the deadline passed before the receiver closed
};

// Connects to `path` once, writes `message` and waits for the receiver to close,
// until `deadline`. `error` gets the reason of NoConnection and Failed.
Sent send(
    const QString &path, const QByteArray &message, const QDeadlineTimer &deadline, QString *error);

} // namespace LocalMessage
