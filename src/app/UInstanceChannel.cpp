/*
 * Carries a later start's arguments to the running instance over a QLocalSocket. The server splits
 * each connection's bytes at zero bytes and emits one signal per name, keeping an incomplete tail
 * on the socket as a property between reads. The client retries connecting until a deadline,
 * writes all names in one message and waits for it to leave before disconnecting.
 */
#include "UInstanceChannel.h"

#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QVariant>

#include "ULoxelLog.h"

namespace {
// A file name longer than this is not a file name; the connection is dropped
// instead of growing a buffer without bound.
constexpr qsizetype kMaxPendingBytes = 64 * 1024;
const char* const kPendingProperty = "loxelPending";
}  // namespace

TInstanceServer::TInstanceServer(QObject* parent) : QObject(parent), server(new QLocalServer(this)) {
    connect(server, &QLocalServer::newConnection, this, &TInstanceServer::AcceptConnection);
}

TInstanceServer::~TInstanceServer() = default;

bool TInstanceServer::Listen(const QString& socketName) {
    // removeServer clears a stale socket name so that listen does not fail on it; UserAccessOption
    // limits the socket to the current user.
    QLocalServer::removeServer(socketName);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketName)) {
        AppLog.Add("Cannot listen for later starts on " + socketName.toStdString() + ": " +
                   server->errorString().toStdString());
        return false;
    }
    return true;
}

void TInstanceServer::AcceptConnection() {
    // Drains every queued connection; the direct ReadFrom call also handles data that arrived
    // before readyRead was connected.
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        ReadFrom(socket);
    }
}

void TInstanceServer::ReadFrom(QLocalSocket* socket) {
    // Bytes left from the previous read are prepended, so a name split across reads is joined:
    // "a.arf\0b.a" emits "a.arf" and keeps "b.a" until "rf\0" arrives.
    QByteArray pending = socket->property(kPendingProperty).toByteArray() + socket->readAll();
    qsizetype end = pending.indexOf('\0');
    while (end >= 0) {
        const QString argument = QString::fromUtf8(pending.left(end));
        pending.remove(0, end + 1);
        emit argumentReceived(argument);
        end = pending.indexOf('\0');
    }
    // Checked after complete names have been taken out, so only an unterminated tail over 64 KiB
    // aborts the connection.
    if (pending.size() > kMaxPendingBytes) {
        AppLog.Add("A later start sent an over-long file name; ignored.");
        pending.clear();
        socket->abort();
    }
    socket->setProperty(kPendingProperty, pending);
}

bool SendToRunningInstance(const QString& socketName, const QStringList& arguments, int waitMs) {
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(socketName);
        // Each attempt waits up to 500 ms, with a 100 ms pause between attempts; the deadline is
        // checked only after a failed attempt, so even waitMs 0 makes one try.
        if (socket.waitForConnected(500)) {
            break;
        }
        if (clock.elapsed() >= waitMs) {
            AppLog.Add("The running planner did not answer on " + socketName.toStdString());
            return false;
        }
        QThread::msleep(100);
    }
    QByteArray message;
    for (const QString& argument : arguments) {
        message += argument.toUtf8();
        message += '\0';
    }
    socket.write(message);
    // A timeout still counts as written when nothing is left in the write buffer.
    const bool written = socket.waitForBytesWritten(5000) || socket.bytesToWrite() == 0;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState) {
        socket.waitForDisconnected(1000);
    }
    return written;
}
