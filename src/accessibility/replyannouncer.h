#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class AnswerBox;
class Announcer;

// Tells screen readers of new replies, paced so that they never flood
// speech: at most once a second, and never within a second of a key, whose
// effects the screen reader is still telling. What it tells is what the
// operator waits for: after a single command, the newest reply line as the
// Answer box gives it, without its "<LF>" mark and with each control
// character's name after its picture; during a measurement run,
// how many replies the run has had so far, since single readings flash by
// faster than speech.
class ReplyAnnouncer : public QObject {
    Q_OBJECT

public:
    ReplyAnnouncer(Announcer *teller, const AnswerBox *answer, QObject *parent = nullptr);

    // What the next replies belong to: a command of its own, or a
    // measurement run, whose replies count until the next command of its own.
    void commandSent();
    void sequenceStarted();
    // An arrival that ended lines replies.
    void repliesArrived(qsizetype lines);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void schedule();
    void announce();
    QString newestLine() const;

    Announcer *announcer;
    const AnswerBox *box;
    bool inSequence = false;
    qsizetype sequenceReplies = 0;
    bool pending = false;
    QElapsedTimer sinceKey;
    QElapsedTimer sinceAnnounced;
    QTimer due;
};
