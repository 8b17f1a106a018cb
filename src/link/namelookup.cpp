#include "link/namelookup.h"

#include <QMetaObject>
#include <QUrl>

#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

// getaddrinfo() is the same call on every platform, in other headers.
#if defined(Q_OS_WIN)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <sys/socket.h>
#include <sys/types.h>
#endif

// Where a lookup thread leaves its answer: with the lookup that asked, for
// as long as that one waits for it.
struct NameLookup::Mailbox {
    std::mutex lock;
    NameLookup *receiver = nullptr;
};

namespace {

// Runs on the lookup's own thread: values only, no Qt object. Blocks as
// long as the system's resolver does.
QList<QHostAddress> addressesOf(const QByteArray &asciiName) {
#if defined(Q_OS_WIN)
    // Counted by Winsock; Qt has started it already, this keeps it so.
    WSADATA winsock{};
    if (WSAStartup(MAKEWORD(2, 2), &winsock) != 0)
        return {};
#endif
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *results = nullptr;
    QList<QHostAddress> addresses;
    if (getaddrinfo(asciiName.constData(), nullptr, &hints, &results) == 0) {
        for (const addrinfo *result = results; result; result = result->ai_next) {
            const QHostAddress address(result->ai_addr);
            if (!address.isNull() && !addresses.contains(address))
                addresses.append(address);
        }
        freeaddrinfo(results);
    }
#if defined(Q_OS_WIN)
    WSACleanup();
#endif
    return addresses;
}

} // namespace

NameLookup::NameLookup(QObject *parent)
    : QObject(parent) {}

NameLookup::~NameLookup() {
    abandon();
}

void NameLookup::start(const QString &name) {
    abandon();
    auto mailbox = std::make_shared<Mailbox>();
    mailbox->receiver = this;
    running = mailbox;
    // Internationalised names go out in their ASCII form, as Qt sends them.
    const QByteArray asciiName = QUrl::toAce(name);
    if (asciiName.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this, mailbox] {
                deliver(mailbox, {});
            },
            Qt::QueuedConnection);
        return;
    }
    try {
        // Detached: the program's end must not wait for a resolver that
        // does not answer. It ends the thread with the process.
        std::thread([mailbox, asciiName] {
            const QList<QHostAddress> addresses = addressesOf(asciiName);
            const std::lock_guard<std::mutex> held(mailbox->lock);
            // Posted while the receiver cannot go away; a posted call dies
            // with its receiver.
            if (NameLookup *receiver = mailbox->receiver)
                QMetaObject::invokeMethod(
                    receiver,
                    [receiver, mailbox, addresses] {
                        receiver->deliver(mailbox, addresses);
                    },
                    Qt::QueuedConnection);
        }).detach();
    } catch (const std::system_error &) {
        // No thread to be had: the name is not found, as when the resolver fails.
        QMetaObject::invokeMethod(
            this,
            [this, mailbox] {
                deliver(mailbox, {});
            },
            Qt::QueuedConnection);
    }
}

void NameLookup::abandon() {
    const std::shared_ptr<Mailbox> mailbox = std::exchange(running, nullptr);
    if (!mailbox)
        return;
    // Once this returns, the lookup's thread posts nothing more here.
    const std::lock_guard<std::mutex> held(mailbox->lock);
    mailbox->receiver = nullptr;
}

void NameLookup::deliver(const std::shared_ptr<Mailbox> &from,
                         const QList<QHostAddress> &addresses) {
    // Posted before the lookup was abandoned or replaced: not ours any more.
    if (from != running)
        return;
    running.reset();
    emit found(addresses);
}
