#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// While the updater runs it holds the planner's instance lock, so a planner
// started meanwhile hands its file names to the planner's local socket and
// ends. The updater listens there in the planner's place: it reads and drops
// what arrives, so that planner ends at once, and tells its window to come to
// the front, so the user sees why no planner opened.
class TPlannerKnock : public QObject {
    Q_OBJECT

  public:
    explicit TPlannerKnock(QObject* parent = nullptr);

    // Only the holder of the planner's lock may call this: a socket file left
    // by a crashed planner is removed first.
    bool Listen(const QString& socketName);

  signals:
    void knocked();

  private:
    void Accept();

    QLocalServer* server = nullptr;
};
