/*
 * Answers connections on the planner's local socket, so that a second start of the planner is
 * absorbed and reported through knocked.
 */
#include "UPlannerKnock.h"

#include <QLocalServer>
#include <QLocalSocket>

#include "ULoxelLog.h"

TPlannerKnock::TPlannerKnock(QObject* parent) : QObject(parent), server(new QLocalServer(this)) {
    connect(server, &QLocalServer::newConnection, this, &TPlannerKnock::Accept);
}

bool TPlannerKnock::Listen(const QString& socketName) {
    QLocalServer::removeServer(socketName);
    // Only the same user may connect to the socket.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketName)) {
        AppLog.Add("Cannot listen on " + socketName.toStdString() + ": " +
                   server->errorString().toStdString());
        return false;
    }
    return true;
}

void TPlannerKnock::Accept() {
    // Drains every pending connection. Each one emits knocked once, and each socket deletes itself
    // after its peer disconnects.
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, socket, [socket] { socket->readAll(); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        AppLog.Add("The planner was started while the update assistant runs; it ends.");
        emit knocked();
    }
}
