#include "answerbox.h"
#include "answerboxaccessible.h"

#include <QAccessible>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>

namespace {
constexpr int FrameInterval = 16;   // ms, one frame at 60 Hz
constexpr int HorizontalMargin = 2; // as QLineEdit
} // namespace

AnswerBox::AnswerBox(QWidget *parent)
    : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    repaintTimer.setSingleShot(true);
    repaintTimer.setInterval(FrameInterval);
    connect(&repaintTimer, &QTimer::timeout, this, &AnswerBox::showChanges);
    AnswerBoxAccessible::installFactory();
}

QString AnswerBox::text() const {
    return newest(held);
}

QString AnswerBox::shownText() const {
    return newest(width());
}

void AnswerBox::append(const QString &piece) {
    if (piece.isEmpty())
        return;
    // Of a piece longer than the ring only its newest characters can stay.
    const QStringView kept =
        piece.size() > Capacity ? QStringView(piece).last(Capacity) : QStringView(piece);
    qsizetype at = (oldest + held) % Capacity;
    for (qsizetype done = 0; done < kept.size();) {
        const qsizetype run = qMin(kept.size() - done, Capacity - at);
        std::copy_n(kept.data() + done, run, ring.begin() + at);
        done += run;
        at = (at + run) % Capacity;
    }
    if (held + kept.size() > Capacity) {
        oldest = at; // full: the oldest character follows the newest
        held = Capacity;
    } else {
        held += kept.size();
    }
    scheduleRepaint();
}

void AnswerBox::clear() {
    oldest = 0;
    held = 0;
    scheduleRepaint();
}

QString AnswerBox::newest(qsizetype count) const {
    count = qBound(qsizetype(0), count, held);
    const qsizetype start = (oldest + held - count) % Capacity;
    const qsizetype firstRun = qMin(count, Capacity - start);
    QString text;
    text.reserve(count);
    text.append(ring.data() + start, firstRun);
    text.append(ring.data(), count - firstRun);
    return text;
}

// The newest characters that fill room pixels, as the box shows them. Only
// these are laid out, which keeps a repaint cheap however much the box
// holds: a first guess from the average character width, doubled while
// it falls short. Control characters show as spaces, as in a QLineEdit,
// so none is narrower than a pixel and room characters always suffice.
QString AnswerBox::tailFilling(const QFontMetrics &metrics, int room, int *advance) const {
    for (qsizetype count = room / qMax(1, metrics.averageCharWidth()) + 16;; count *= 2) {
        QString tail = newest(count);
        for (QChar &c : tail) {
            if (c.unicode() < 0x20 && c != u'\t')
                c = u' ';
        }
        *advance = metrics.horizontalAdvance(tail);
        if (*advance >= room || tail.size() == held || count >= room)
            return tail;
    }
}

QSize AnswerBox::sizeHint() const {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.horizontalAdvance(QLatin1Char('x')) * 17 + 2 * HorizontalMargin,
            metrics.height() + 8};
}

void AnswerBox::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = rect();
    panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
    panel.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    contents.adjust(HorizontalMargin, 0, -HorizontalMargin, 0);
    int advance = 0;
    const QString tail = tailFilling(painter.fontMetrics(), contents.width(), &advance);
    // The newest text stays in view: once it overflows, its start goes.
    const Qt::Alignment alignment = advance > contents.width() ? Qt::AlignRight : Qt::AlignLeft;
    // Display-only, yet the replies must stay readable: draw with the
    // active text colour even while the box is disabled.
    painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    painter.setClipRect(contents);
    painter.drawText(contents, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine), tail);
}

void AnswerBox::scheduleRepaint() {
    if (!repaintTimer.isActive())
        repaintTimer.start();
}

// Screen readers hear of changes as the eye sees them: once a frame.
void AnswerBox::showChanges() {
    update();
    if (!QAccessible::isActive())
        return;
    const QString shown = shownText();
    AnswerBoxAccessible::announceChange(this, announced, shown);
    announced = shown;
}
