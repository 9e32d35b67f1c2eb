#pragma once

#include <QApplication>
#include <QPointer>
#include <QStringList>

#include <memory>

class InstanceLock;
namespace LocalMessage {
class Server;
}

// An application object that lets only one copy run per user and executable.
// Later starts find the running copy and send it a message instead of starting.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(int &argc, char **argv);
    ~QtSingleApplication() override;

    // True when another copy already runs; otherwise this copy becomes the one
    // that later starts reach. Where no lock can be had, this copy starts all the
    // same, and warnings() says why.
    bool isRunning();
    bool sendMessage(const QString &message, int timeout = 5000);
    // What went wrong on the way, one sentence each: directories refused, a lock
    // that could not be had, a running copy that did not answer.
    QStringList warnings() const { return problems; }
    // A message from a later start brings this window to the front.
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);

public slots:
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void locate();
    bool noAnswer(const QString &reason, int timeout);
    void receive(const QString &message);

    QString serverName;
    QString lockPath;
    QStringList problems;
    std::unique_ptr<InstanceLock> lock;
    std::unique_ptr<LocalMessage::Server> server;
    bool primary = false;
    bool checked = false;
    bool located = false;
    QPointer<QWidget> window;
    bool activateOnMessage = false;
};
