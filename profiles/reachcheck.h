#pragma once

#include "profiles/reach.h"

#include <QHash>
#include <QObject>
#include <QStringList>

#include <vector>

class QSocketNotifier;
class QTimer;

// Asks the user's own shells what they see: starts them in a child process as a new
// terminal and a login would (a clean environment, no terminal, stdin from /dev/null
// or, for a csh that reads its command as from a terminal, a pipe holding just that
// command; its own session and process group, in the home directory), which runs
// the user's start-up files, and reads back the environment they hand to programs.
// Each shell is killed with its whole process group once it has answered or after
// the deadline. Nothing of what they print is kept but the values of the asked names.
class ReachCheck : public QObject
{
    Q_OBJECT
public:
    struct Request
    {
        QString home;
        QString user;
        QString shell; // the user's login shell
        QString sh = QStringLiteral("/bin/sh");
        QStringList names;
        int deadlineMs = 5000;
    };

    struct Seen
    {
        enum class Status {
            NotRun,
            Answered,
            Silent, // ended without answering (an exit in a start-up file, say)
            TimedOut,
            Failed, // could not be started
        };
        Status status = Status::NotRun;
        QHash<QString, QString> values; // the asked names it has, with their values
    };

    explicit ReachCheck(QObject *parent = nullptr);
    ~ReachCheck() override;

    // A name that a shell could hold as a variable.
    static bool isValidName(const QString &name);

    // Starts the shells for the contexts it can run (not the desktop session). False,
    // with nothing started, when a name is invalid or a check still runs.
    bool start(const Request &request);
    bool isRunning() const;
    // Waits (running the event loop) until every shell has answered or was killed.
    void waitForFinished();

    Seen seen(Reach::Context context) const;

signals:
    void finished();

private:
    struct Probe
    {
        Reach::Context context = Reach::Context::NewTerminal;
        qint64 pid = -1;
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        QByteArray output;
        Seen seen;
    };

    // `commandAsInput`: the shell reads the command from its input instead of from -c.
    void spawn(Probe &probe, const QString &program, const QStringList &arguments,
        bool commandAsInput = false);
    void readFrom(Probe &probe);
    void end(Probe &probe, Seen::Status status);
    void deadlinePassed();

    Request current;
    QByteArray nonce;
    std::vector<Probe> probes;
    QTimer *deadline;
};
