#pragma once

#include <QApplication>
#include <QPointer>

class QLocalServer;
class QLockFile;

// An application object that lets only one copy run per user and executable.
// Later starts find the running copy and send it a message instead of starting.
class QtSingleApplication : public QApplication
{
    Q_OBJECT
public:
    QtSingleApplication(int &argc, char **argv, bool GUIenabled = true);
    ~QtSingleApplication() override;

    // True when another copy already runs; otherwise this copy becomes the one
    // that later starts reach.
    bool isRunning();
    bool sendMessage(const QString &message, int timeout = 5000);
    // A message from a later start brings this window to the front.
    void setActivationWindow(QWidget *window, bool activateOnMessage = true);
    QWidget *activationWindow() const;

public slots:
    void activateWindow();

signals:
    void messageReceived(const QString &message);

private:
    void receiveConnection();

    QString serverName;
    QString lockPath;
    QLockFile *lock = nullptr;
    QLocalServer *server = nullptr;
    bool primary = false;
    bool checked = false;
    QPointer<QWidget> window;
    bool activateOnMessage = false;
};
