#include "accessibility/replyannouncer.h"
#include "accessibility/announcer.h"
#include "link/controlnames.h"
#include "widgets/answerbox.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QEvent>

namespace {
constexpr qint64 Pause = 1000; // ms after a key or an announcement
// A line longer than this is cut, with "…": speech is for the gist.
constexpr qsizetype LongestSpoken = 100;
// How far back the newest line is looked for.
constexpr qsizetype LookBack = 4096;
constexpr QLatin1StringView LineEnd("<LF>");

// The box gives a control character as its picture (U+2400 + code, DEL
// U+2421), which speech synthesizers skip (espeak-ng does, and Orca 43
// names none): each is followed by its name, so that it is heard.
QString withSpokenNames(const QString &line) {
    QString spoken;
    for (const QChar c : line) {
        spoken += c;
        if (const int code = Vexa::picturedControl(c.unicode()); code >= 0)
            spoken += u' ' + Vexa::controlFullName(uint(code)) + u' ';
    }
    return spoken.simplified();
}
} // namespace

ReplyAnnouncer::ReplyAnnouncer(Announcer *teller, const AnswerBox *answer, QObject *parent)
    : QObject(parent)
    , announcer(teller)
    , box(answer) {
    due.setSingleShot(true);
    connect(&due, &QTimer::timeout, this, &ReplyAnnouncer::announce);
    QCoreApplication::instance()->installEventFilter(this);
}

void ReplyAnnouncer::commandSent() {
    inSequence = false;
}

void ReplyAnnouncer::sequenceStarted() {
    inSequence = true;
    sequenceReplies = 0;
}

void ReplyAnnouncer::repliesArrived(qsizetype lines) {
    if (lines == 0 || !QAccessible::isActive())
        return;
    sequenceReplies += lines;
    pending = true;
    schedule();
}

bool ReplyAnnouncer::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        sinceKey.start();
        if (pending)
            schedule();
    }
    return QObject::eventFilter(watched, event);
}

void ReplyAnnouncer::schedule() {
    const auto wait = [](const QElapsedTimer &since) {
        return since.isValid() ? qMax(qint64(0), Pause - since.elapsed()) : qint64(0);
    };
    due.start(int(qMax(wait(sinceKey), wait(sinceAnnounced))));
}

void ReplyAnnouncer::announce() {
    pending = false;
    sinceAnnounced.start();
    if (inSequence)
        announcer->announce(sequenceReplies == 1 ? tr("1 reply")
                                                 : tr("%1 replies").arg(sequenceReplies));
    else
        announcer->announce(newestLine());
}

// The last reply line in the box, or, while its end has yet to come, what
// has come of it.
QString ReplyAnnouncer::newestLine() const {
    const qsizetype from = qMax(qsizetype(0), box->length() - LookBack);
    QString tail = box->drawnText(from, box->length() - from);
    if (tail.endsWith(LineEnd))
        tail.chop(LineEnd.size());
    const qsizetype lastEnd = tail.lastIndexOf(LineEnd);
    QString line = lastEnd < 0 ? tail : tail.mid(lastEnd + LineEnd.size());
    line = line.trimmed();
    if (line.size() > LongestSpoken)
        line = line.left(LongestSpoken) + QChar(0x2026);
    return withSpokenNames(line);
}
