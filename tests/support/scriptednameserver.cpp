#include "scriptednameserver.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QtEndian>

namespace {

constexpr int HeaderSize = 12;
constexpr quint16 TypeA = 1;
constexpr quint16 TypeAaaa = 28;

// The question's name, lower case, and where the question ends; an
// empty name for a query that cannot be read.
struct Question {
    QString name;
    quint16 type = 0;
    int end = 0;
};

Question questionOf(const QByteArray &query) {
    Question question;
    int at = HeaderSize;
    QStringList labels;
    while (at < query.size()) {
        const int length = quint8(query[at]);
        if (length == 0) {
            ++at;
            break;
        }
        // Compression never occurs in a question that comes first.
        if (length > 63 || at + 1 + length > query.size())
            return {};
        labels.append(QString::fromLatin1(query.mid(at + 1, length)).toLower());
        at += 1 + length;
    }
    if (at + 4 > query.size())
        return {};
    question.name = labels.join(QLatin1Char('.'));
    question.type = qFromBigEndian<quint16>(query.constData() + at);
    question.end = at + 4;
    return question;
}

void appendBigEndian(QByteArray &to, quint16 value) {
    to.append(char(value >> 8));
    to.append(char(value & 0xff));
}

} // namespace

ScriptedNameServer::ScriptedNameServer(QObject *parent)
    : QObject(parent) {
    socket.bind(QHostAddress::LocalHost, 53);
    connect(&socket, &QUdpSocket::readyRead, this, &ScriptedNameServer::readQueries);
}

void ScriptedNameServer::answer(const QString &name, const QHostAddress &address,
                                std::chrono::milliseconds delay) {
    table.insert(name.toLower(), Answer{address, delay});
}

void ScriptedNameServer::readQueries() {
    while (socket.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket.receiveDatagram();
        ++queryCount;
        const QByteArray query = datagram.data();
        const Question question = questionOf(query);
        const auto known = table.constFind(question.name);
        if (known == table.constEnd())
            continue;
        const Answer answer = *known;
        const QHostAddress to = datagram.senderAddress();
        const auto port = quint16(datagram.senderPort());
        QTimer::singleShot(answer.delay, this, [this, query, to, port, answer] {
            reply(query, to, port, answer);
        });
    }
}

// The query's header and question, flagged as an answer, with the address
// for a question of its family and no record for the other.
void ScriptedNameServer::reply(const QByteArray &query, const QHostAddress &to, quint16 port,
                               const Answer &answer) {
    const Question question = questionOf(query);
    const bool v4 = answer.address.protocol() == QAbstractSocket::IPv4Protocol;
    const bool matches = (question.type == TypeA && v4) || (question.type == TypeAaaa && !v4);
    QByteArray response = query.left(question.end);
    response[2] = char(0x81); // a response to a recursive query
    response[3] = char(0x80); // recursion available, no error
    response[6] = 0;
    response[7] = char(matches ? 1 : 0); // answers
    response[8] = response[9] = response[10] = response[11] = 0;
    if (matches) {
        appendBigEndian(response, 0xc00c); // the question's name
        appendBigEndian(response, question.type);
        appendBigEndian(response, 1); // class IN
        appendBigEndian(response, 0);
        appendBigEndian(response, 60); // seconds to keep it
        if (v4) {
            appendBigEndian(response, 4);
            const quint32 address = answer.address.toIPv4Address();
            appendBigEndian(response, quint16(address >> 16));
            appendBigEndian(response, quint16(address & 0xffff));
        } else {
            appendBigEndian(response, 16);
            const Q_IPV6ADDR address = answer.address.toIPv6Address();
            response.append(reinterpret_cast<const char *>(address.c), 16);
        }
    }
    socket.writeDatagram(response, to, port);
    ++answerCount;
    emit answered();
}
