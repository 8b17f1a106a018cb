/*
 * Builds a long reply, sends it through a ScriptedPeer to the Answer box and waits by polling
 * until box or announcements have caught up.
 */
#include "answerreplies.h"
#include "announcements.h"
#include "patience.h"
#include "scriptedpeer.h"
#include "widgets/answerbox.h"
#include "windowfixture.h"

#include <QAccessible>
#include <QTest>

#include <vector>

QByteArray longReply() {
    QByteArray reply;
    for (int n = 0; reply.size() < 40000; ++n) {
        if (n == 700)
            reply += "VEXA" + QByteArray(3000, 'A') + ",";
        reply += "+" + QByteArray::number(n) + ".25E+00";
        // The first match wins: 36 ends in a tab, 40 in a CR and comma, 99 in a line end, and
        // 1516, which fits both tab and CR, in a tab.
        reply += n % 100 == 99 ? "\n" : n % 37 == 36 ? "\t" : n % 41 == 40 ? "\r," : ",";
    }
    return reply + "\n";
}

bool appendAndAwait(AnswerBox *box, const QString &marker) {
    box->append(marker);
    return QTest::qWaitFor(
        [box, &marker] {
            const std::vector<Announcement> changes = textChangesOf(box);
            return !changes.empty() && changes.back().inserted.endsWith(marker);
        },
        Patience);
}

QAccessibleTextInterface *receiveReply(WindowFixture &fixture, ScriptedPeer &peer,
                                       const QByteArray &reply) {
    // The peer must have accepted its client before the first piece, as send() fails the test
    // without one.
    if (!fixture.connectToLoopback() || !QTest::qWaitFor([&peer] {
            return peer.hasClient();
        }))
        return nullptr;
    for (qsizetype at = 0; at < reply.size(); at += 1000)
        peer.send(reply.mid(at, 1000));
    // The box shows the converted reply, so its length is compared with that text and not with the
    // raw bytes.
    const qsizetype expected = answerWithPictures(reply).size();
    AnswerBox *box = fixture.answer();
    if (!QTest::qWaitFor(
            [box, expected] {
                return box->length() == expected;
            },
            Patience))
        return nullptr;
    return QAccessible::queryAccessibleInterface(box)->textInterface();
}
