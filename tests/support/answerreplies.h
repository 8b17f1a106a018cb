#pragma once

// Replies that the Answer box's accessibility tests send and wait for.

#include <QByteArray>
#include <QString>

class AnswerBox;
class QAccessibleTextInterface;
class ScriptedPeer;
class WindowFixture;

// A reply of about 40,000 characters: readings, now and then a tab or a CR,
// lines of a hundred readings, one word longer than any query's first
// reach, and no stretch that repeats.
QByteArray longReply();

// Appends a marker and waits until it is announced, which shows that the
// frame before it has been announced in full.
bool appendAndAwait(AnswerBox *box, const QString &marker);

// Connects, has the peer send the reply in pieces and waits until the box
// holds all of it; returns the box's text interface, or none.
QAccessibleTextInterface *receiveReply(WindowFixture &fixture, ScriptedPeer &peer,
                                       const QByteArray &reply);
