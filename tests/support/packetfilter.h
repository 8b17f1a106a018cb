#pragma once

#include <QString>
#include <QtGlobal>

// Makes a loopback port's link dead, or its attempts unanswered, with an
// nftables table of its own, inside the private network namespace that
// scripts/in-loopback-namespace runs the suite in; never on the host.
//
// Rules go on the input hook, which sees loopback traffic both ways, and
// name only this port, so that tests running side by side in the same
// namespace do not touch each other. The table goes with the object.
class PacketFilter {
public:
    explicit PacketFilter(quint16 port);
    ~PacketFilter();
    PacketFilter(const PacketFilter &) = delete;
    PacketFilter &operator=(const PacketFilter &) = delete;

    // Why no rule may or can be added here, or empty when one can.
    static QString unavailable();
    // Why this process is not known to be in a namespace with only
    // loopback, or empty when it is. Names are looked up only there.
    static QString notPrivate();
    // Why a failed attempt of this kind cannot be made here, or empty: an
    // "unanswered" one needs rules (dropAttempts()), and one to a "no such
    // name" a lookup that stays in the private namespace. Others always can.
    static QString whyNoAttempt(const QString &kind);

    // Every packet to or from the port is dropped: the instrument is gone.
    bool dropAll();
    // Only connection requests (SYN) to the port are dropped: nothing answers
    // an attempt, while an established link goes on.
    bool dropAttempts();
    // Each packet to or from the port is dropped with this chance, in
    // percent, on its own: a busy or wireless LAN. For benchmarks; a test
    // that depends on chance is not exact.
    bool dropAtRandom(int percent);
    // Takes the rules away again.
    bool clear();

    QString error() const { return failure; }

private:
    bool load(const QString &rules);

    quint16 port;
    QString table;
    bool loaded = false;
    QString failure;
};
