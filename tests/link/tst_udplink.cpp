// The service-request receiver on its own: what the window cannot see of
// it, the exact datagrams and how a burst of them is reported.

#include "link/udplink.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

class TestUdpLink : public QObject {
    Q_OBJECT

private slots:
    void pendingDatagramsAreReadInOneGo();
    void bindFailureSaysWhy();
};

void TestUdpLink::pendingDatagramsAreReadInOneGo() {
    UdpLink link(0);
    QVERIFY2(link.bind(), qPrintable(link.errorString()));
    QVERIFY(link.localPort() != 0);

    QList<QByteArray> taken;
    connect(&link, &UdpLink::dataArrival, this, [&taken, &link] {
        taken.append(link.getData());
    });
    QSignalSpy arrivals(&link, &UdpLink::dataArrival);

    QByteArray large(65507, '\x05');
    large.front() = '\x01';
    const QList<QByteArray> sent{QByteArray("\x01\x44"), QByteArray(), large,
                                 QByteArray("\x00\x09", 2)};
    QUdpSocket instrument;
    for (const QByteArray &datagram : sent) {
        QCOMPARE(instrument.writeDatagram(
                     QNetworkDatagram(datagram, QHostAddress::LocalHost, link.localPort())),
                 qint64(datagram.size()));
    }

    // All are pending before the first notification, and all must be
    // reported from it, each with its own bytes.
    QVERIFY(arrivals.wait(10000));
    QCOMPARE(arrivals.size(), sent.size());
    QCOMPARE(taken, sent);
    for (qsizetype i = 0; i < sent.size(); ++i)
        QCOMPARE(arrivals.at(i).first().toLongLong(), qint64(sent.at(i).size()));
}

void TestUdpLink::bindFailureSaysWhy() {
    QUdpSocket occupant;
    QVERIFY2(occupant.bind(QHostAddress::Any, 0), qPrintable(occupant.errorString()));

    UdpLink link(occupant.localPort());
    QVERIFY(!link.bind());
    QVERIFY(!link.isBound());
    QCOMPARE(link.localPort(), occupant.localPort());
    QVERIFY2(link.errorString().contains(QLatin1String("in use")), qPrintable(link.errorString()));
}

QTEST_MAIN(TestUdpLink)
#include "tst_udplink.moc"
