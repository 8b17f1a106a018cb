#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

#include <chrono>

// A name server for tests that look names up, on 127.0.0.1:53 of the test's
// own namespace (tests/support/ownresolver.py puts a resolv.conf there that
// names it). It reads every query; a name it was told of gets its address
// after the delay given, and every other name no answer at all, as from a
// name server that is down.
class ScriptedNameServer : public QObject {
    Q_OBJECT

public:
    explicit ScriptedNameServer(QObject *parent = nullptr);

    // False when 127.0.0.1:53 cannot be had here.
    bool isListening() const { return socket.state() == QAbstractSocket::BoundState; }
    QString errorString() const { return socket.errorString(); }

    // name answers with address, each query delay after it came.
    void answer(const QString &name, const QHostAddress &address, std::chrono::milliseconds delay);

    int queries() const { return queryCount; }
    int answers() const { return answerCount; }

signals:
    void answered();

private:
    struct Answer {
        QHostAddress address;
        std::chrono::milliseconds delay{0};
    };

    void readQueries();
    void reply(const QByteArray &query, const QHostAddress &to, quint16 port, const Answer &answer);

    QUdpSocket socket{this};
    QHash<QString, Answer> table;
    int queryCount = 0;
    int answerCount = 0;
};
