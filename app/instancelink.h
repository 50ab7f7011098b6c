#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
struct CommandLine;

// One running copy per user and working directory. A second start hands its command line to
// the copy that runs there, over a local socket, instead of failing on the lexicon file's
// lock; the copy that runs brings its window to the front and searches what it was given.
// The lock stays the guard: a start that reaches no copy goes on and meets the lock.
class InstanceLink : public QObject {
    Q_OBJECT
public:
    explicit InstanceLink(QObject* parent = nullptr);
    ~InstanceLink() override;

    // The socket's path: private to the user, one per working directory.
    static QString serverName();
    // Hands the request to a running copy; true when that copy took it.
    static bool handOver(const CommandLine& request, int waitMs = 2000);

    // Starts taking requests; only the copy that holds the lexicon's lock may, so a socket
    // left by a copy that died is replaced.
    bool listen();

Q_SIGNALS:
    void requested(bool hasText, const QString& text, bool forgiving);

private:
    void take();

    QLocalServer* m_server;
};
