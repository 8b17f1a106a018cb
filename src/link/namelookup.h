#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

// Looks a host name up without keeping the program from ending.
//
// The system's resolver (getaddrinfo) blocks, cannot be cancelled, and may
// wait ten seconds or more for a name server that does not answer. Qt 6.4's
// own asynchronous lookup runs it on a thread that the application object
// waits for when it is destroyed, so a window closed during such a lookup
// left its process, and its service-request port, behind for seconds.
// Each lookup here runs on a thread of its own that nothing waits for: the
// program may end while it is blocked, and the system ends it with the
// process. That thread is given only values, never touches this object, and
// posts its answer through a shared mailbox that abandon() and the
// destructor empty; so an answer that comes after a lookup was given up
// changes nothing.
class NameLookup : public QObject {
    Q_OBJECT

public:
    explicit NameLookup(QObject *parent = nullptr);
    ~NameLookup() override;

    // Starts looking the name up; one under way is abandoned first. The
    // answer comes as found(), later, from the event loop.
    void start(const QString &name);
    // Gives the lookup under way up: no found() comes for it.
    void abandon();
    bool isRunning() const { return running != nullptr; }

signals:
    // The addresses of the name, in the system's order of preference;
    // none when it has none, or could not be looked up.
    void found(const QList<QHostAddress> &addresses);

private:
    struct Mailbox;

    void deliver(const std::shared_ptr<Mailbox> &from, const QList<QHostAddress> &addresses);

    // The mailbox of the lookup under way, or none.
    std::shared_ptr<Mailbox> running;
};
