#include "answerbox.h"
#include "answerboxaccessible.h"

#include <QAccessible>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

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
    return held.right(Capacity);
}

QString AnswerBox::shownText() const {
    return held.right(qMax(0, width()));
}

void AnswerBox::append(const QString &piece) {
    if (piece.isEmpty())
        return;
    if (piece.size() >= Capacity) {
        held = piece.right(Capacity);
    } else {
        held += piece;
        if (held.size() > 2 * Capacity)
            held.remove(0, held.size() - Capacity);
    }
    scheduleRepaint();
}

void AnswerBox::clear() {
    held.clear();
    scheduleRepaint();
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
    // No character is narrower than a pixel, so this tail fills the box;
    // drawing only it keeps a repaint cheap however much the box holds.
    const QString tail = held.right(qMax(0, contents.width()));
    const Qt::Alignment alignment = painter.fontMetrics().horizontalAdvance(tail) > contents.width()
                                        ? Qt::AlignRight
                                        : Qt::AlignLeft;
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
