#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLocalServer;
class QLocalSocket;

// The running planner listens on a local socket; a later start hands it its
// file names there and ends. Each name travels as UTF-8 followed by a zero
// byte, so any file name that a command line can hold arrives intact.
class TInstanceServer : public QObject {
    Q_OBJECT

  public:
    explicit TInstanceServer(QObject* parent = nullptr);
    ~TInstanceServer() override;

    // Starts listening; a socket file left by a crashed run is removed first
    // (only the holder of the instance lock calls this, so none is alive).
    bool Listen(const QString& socketName);

  signals:
    // One name as the later start sent it ("/" alone asks to come to front).
    void argumentReceived(const QString& argument);

  private:
    void AcceptConnection();
    void ReadFrom(QLocalSocket* socket);

    QLocalServer* server = nullptr;
};

// Sends the arguments to the running instance, trying to connect for up to
// waitMs (the first instance may still be starting). False when nobody
// listened; the caller ends anyway.
bool SendToRunningInstance(const QString& socketName, const QStringList& arguments, int waitMs = 10000);
