#include "answerbox.h"

#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <utility>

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
}

QString AnswerBox::text() const {
    return slice(0, held);
}

// Control characters show as spaces, as in a QLineEdit, so none is
// narrower than a pixel; a tab too, since QPainter draws a single line's
// tab as a space.
QString AnswerBox::drawnText(qsizetype from, qsizetype count) const {
    QString text = slice(from, count);
    for (QChar &c : text) {
        if (c.unicode() < 0x20)
            c = u' ';
    }
    return text;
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
    const bool wasEmpty = held == 0;
    if (held + kept.size() > Capacity) {
        oldest = at; // full: the oldest character follows the newest
        held = Capacity;
    } else {
        held += kept.size();
    }
    appendedSinceShown = qMin(Capacity, appendedSinceShown + kept.size());
    ++revision;
    scheduleRepaint();
    if (wasEmpty)
        emit hasTextChanged(true);
}

void AnswerBox::clear() {
    // What waits to be shown is shown now, if a frame has passed, rather
    // than the box empty: a reply mostly follows a clear at once. Then the
    // frame starts afresh, so that a run of clears and replies, as a
    // measurement run gives, paints at its clears and never in between.
    if (repaintTimer.isActive() &&
        (!sinceShown.isValid() || sinceShown.hasExpired(FrameInterval))) {
        showChanges();
        repaint();
    }
    // Only the first clear since the last report takes out text that was
    // reported; it is read now, before new text overwrites it, and only if
    // anyone listens.
    if (!clearedSinceShown) {
        clearedSinceShown = true;
        if (isSignalConnected(QMetaMethod::fromSignal(&AnswerBox::changesShown)))
            removedSinceShown = drawnText(0, held - qMin(held, appendedSinceShown));
    }
    appendedSinceShown = 0;
    const bool hadText = held != 0;
    oldest = 0;
    held = 0;
    ++revision;
    repaintTimer.start();
    if (hadText)
        emit hasTextChanged(false);
}

QString AnswerBox::slice(qsizetype from, qsizetype count) const {
    from = qBound(qsizetype(0), from, held);
    count = qBound(qsizetype(0), count, held - from);
    const qsizetype start = (oldest + from) % Capacity;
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
        QString tail = slice(held - count, count);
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

QStyleOptionFrame AnswerBox::panelOption() const {
    QStyleOptionFrame panel;
    panel.initFrom(this);
    panel.rect = rect();
    panel.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &panel, this);
    panel.state |= QStyle::State_Sunken;
    return panel;
}

AnswerBox::DrawnLine AnswerBox::drawnLine(const QFontMetrics &metrics,
                                          const QStyleOptionFrame &panel) const {
    DrawnLine line;
    line.contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    line.contents.adjust(HorizontalMargin, 0, -HorizontalMargin, 0);
    line.text = tailFilling(metrics, line.contents.width(), &line.advance);
    line.first = held - line.text.size();
    return line;
}

void AnswerBox::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    const QStyleOptionFrame panel = panelOption();
    painter.drawPixmap(0, 0, panelPicture(panel));

    const DrawnLine line = drawnLine(painter.fontMetrics(), panel);
    const Qt::Alignment alignment = line.overflows() ? Qt::AlignRight : Qt::AlignLeft;
    // Display-only, yet the replies must stay readable: draw with the
    // active text colour even while the box is disabled.
    painter.setPen(palette().color(QPalette::Active, QPalette::Text));
    painter.setClipRect(line.contents);
    painter.drawText(line.contents, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
                     line.text);
}

// The drawn line laid out as the painter lays it out, its tabs as the
// spaces that a single line shows.
const AnswerBox::Geometry &AnswerBox::geometry() const {
    if (geometryCache && geometryCache->revision == revision && geometryCache->size == size() &&
        geometryCache->font == font() && geometryCache->style == style())
        return *geometryCache;
    Geometry shape;
    shape.revision = revision;
    shape.size = size();
    shape.font = font();
    shape.style = style();
    const QFontMetrics metrics = fontMetrics();
    shape.line = drawnLine(metrics, panelOption());
    QString text = shape.line.text;
    text.replace(u'\t', u' ');
    QTextLayout layout(text, font());
    layout.beginLayout();
    const QTextLine laidOut = layout.createLine();
    layout.endLayout();
    shape.edges.reserve(text.size() + 1);
    for (int i = 0; i <= text.size(); ++i)
        shape.edges.push_back(shape.line.left() + qRound(laidOut.cursorToX(i)));
    shape.firstInView = shape.line.first + text.size();
    for (int i = 0; i < text.size(); ++i) {
        if (shape.edges[i + 1] > shape.line.contents.left()) {
            shape.firstInView = shape.line.first + i;
            break;
        }
    }
    shape.height = metrics.height();
    shape.top = shape.line.contents.top() + (shape.line.contents.height() - shape.height) / 2;
    geometryCache = std::move(shape);
    return *geometryCache;
}

QRect AnswerBox::characterRect(qsizetype offset) const {
    const Geometry &shape = geometry();
    const qsizetype at = offset - shape.line.first;
    if (offset < 0 || at < 0 || at >= shape.line.text.size())
        return {};
    const QRect drawn(shape.edges[at], shape.top, shape.edges[at + 1] - shape.edges[at],
                      shape.height);
    return drawn & shape.line.contents;
}

qsizetype AnswerBox::offsetAt(const QPoint &point) const {
    const Geometry &shape = geometry();
    if (!shape.line.contents.contains(point) || point.y() < shape.top ||
        point.y() >= shape.top + shape.height)
        return -1;
    for (qsizetype at = 0; at < shape.line.text.size(); ++at) {
        if (point.x() >= shape.edges[at] && point.x() < shape.edges[at + 1])
            return shape.line.first + at;
    }
    return -1;
}

qsizetype AnswerBox::firstDrawn() const {
    return geometry().firstInView;
}

const QPixmap &AnswerBox::panelPicture(const QStyleOptionFrame &option) {
    const PanelLooks looks{option.rect.size(), devicePixelRatioF(), int(option.state),
                           option.palette.cacheKey(), style()};
    if (looks == panelLooks && !panelCache.isNull())
        return panelCache;
    panelLooks = looks;
    panelCache = QPixmap(option.rect.size() * looks.pixelRatio);
    panelCache.setDevicePixelRatio(looks.pixelRatio);
    panelCache.fill(Qt::transparent);
    QPainter painter(&panelCache);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    return panelCache;
}

bool AnswerBox::PanelLooks::operator==(const PanelLooks &other) const {
    return size == other.size && qFuzzyCompare(pixelRatio, other.pixelRatio) &&
           state == other.state && palette == other.palette && style == other.style;
}

void AnswerBox::scheduleRepaint() {
    if (!repaintTimer.isActive())
        repaintTimer.start();
}

// Listeners hear of changes as the eye sees them: once a frame.
void AnswerBox::showChanges() {
    repaintTimer.stop();
    sinceShown.start();
    update();
    const qsizetype appended = qMin(appendedSinceShown, held);
    const QString removed = std::exchange(removedSinceShown, QString());
    appendedSinceShown = 0;
    clearedSinceShown = false;
    emit changesShown(appended, removed);
}
