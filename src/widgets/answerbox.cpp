#include "widgets/answerbox.h"
#include "link/controlnames.h"
#include "link/lineframing.h"
#include "protocol/protocol.h"

#include <QMetaMethod>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
constexpr int FrameInterval = 16;   // ms, one frame at 60 Hz
constexpr int HorizontalMargin = 2; // as QLineEdit

// A control character's box: its name in the box's font at three quarters
// of its size, with a little padding, and a pixel's gap to its neighbours.
constexpr qreal LabelScale = 0.75;
constexpr qreal SmallestLabel = 6; // pt
constexpr int LabelPadding = 2;    // px, left and right of the name
constexpr int LabelLeading = 1;    // px, above and below it
constexpr int BoxGap = 1;          // px, on either side of the box

// The characters that the box draws as boxes: the C0 controls, DEL and the
// C1 controls, none of which has a glyph of its own.
bool drawnAsBox(QChar c) {
    return c.unicode() < 0x20 || (c.unicode() >= 0x7f && c.unicode() <= 0x9f);
}

// What a box holds: NUL ... US and DEL by name, a C1 control as xNN.
QString boxLabel(QChar c) {
    const QLatin1StringView name = Vexa::controlName(c.unicode());
    if (!name.isEmpty())
        return name;
    return u'x' + QString::number(c.unicode(), 16).toUpper();
}

// The line-end marker, made once.
QStringView lineEndMark() {
    static const QString mark(Vexa::LineEndMark);
    return mark;
}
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

QString AnswerBox::drawnText(qsizetype from, qsizetype count) const {
    return Vexa::readableText(slice(from, count));
}

void AnswerBox::append(const QString &piece) {
    put(piece, false);
}

void AnswerBox::appendLineEnd() {
    put(lineEndMark(), true);
}

void AnswerBox::appendReply(const QByteArray &bytes) {
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf(Vexa::LineEnd); end >= 0;
         end = bytes.indexOf(Vexa::LineEnd, start)) {
        put(QString::fromLatin1(bytes.constData() + start, end - start), false);
        put(lineEndMark(), true);
        start = end + 1;
    }
    put(QString::fromLatin1(bytes.constData() + start, bytes.size() - start), false);
}

void AnswerBox::put(QStringView piece, bool lineEnd) {
    if (piece.isEmpty())
        return;
    if (ring.empty()) {
        ring.resize(Capacity);
        markRing.resize(Capacity);
    }
    // Of a piece longer than the ring only its newest characters can stay.
    const QStringView kept = piece.size() > Capacity ? piece.last(Capacity) : piece;
    qsizetype at = (oldest + held) % Capacity;
    for (qsizetype done = 0; done < kept.size();) {
        const qsizetype run = qMin(kept.size() - done, Capacity - at);
        std::copy_n(kept.data() + done, run, ring.begin() + at);
        if (lineEnd) {
            for (qsizetype i = 0; i < run; ++i)
                markRing[at + i] = char(done + i + 1);
        } else {
            std::fill_n(markRing.begin() + at, run, char(0));
        }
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

QByteArray AnswerBox::markSlice(qsizetype from, qsizetype count) const {
    from = qBound(qsizetype(0), from, held);
    count = qBound(qsizetype(0), count, held - from);
    const qsizetype start = (oldest + from) % Capacity;
    const qsizetype firstRun = qMin(count, Capacity - start);
    QByteArray marks;
    marks.reserve(count);
    marks.append(markRing.data() + start, firstRun);
    marks.append(markRing.data(), count - firstRun);
    return marks;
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

// The newest characters that fill the box, laid out. Only these are laid
// out, which keeps a repaint cheap however much the box holds: a first
// guess from the average character width, doubled while it falls short,
// up to as many characters as the box has pixels, which fill it unless
// some have no width at all (a soft hyphen).
AnswerBox::DrawnLine AnswerBox::drawnLine(const QStyleOptionFrame &panel) const {
    DrawnLine line;
    line.contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    line.contents.adjust(HorizontalMargin, 0, -HorizontalMargin, 0);
    const int room = line.contents.width();
    const QFontMetrics metrics = fontMetrics();
    for (qsizetype count = room / qMax(1, metrics.averageCharWidth()) + 16;; count *= 2) {
        line.text = slice(held - count, count);
        line.marks = markSlice(held - count, count);
        line.pieces = layOut(line.text, line.marks);
        line.advance = line.pieces.empty() ? 0 : line.pieces.back().area.right() + 1;
        if (line.advance >= room || line.text.size() == held || count >= room)
            break;
    }
    line.first = held - line.text.size();
    const QRect &contents = line.contents;
    for (Piece &piece : line.pieces) {
        piece.area.translate(line.left(),
                             contents.top() + (contents.height() - piece.area.height()) / 2);
    }
    line.baseline = contents.top() + (contents.height() - metrics.height()) / 2 + metrics.ascent();
    return line;
}

// How the box draws each character, and so how wide it is: runs of plain
// text as the font has them, and each control character, and each line-end
// marker, as a box holding its name, the gaps on either side included. The
// areas start at 0 and are placed on the line by drawnLine().
std::vector<AnswerBox::Piece> AnswerBox::layOut(const QString &text,
                                                const QByteArray &marks) const {
    const QFontMetrics metrics = fontMetrics();
    std::vector<Piece> pieces;
    int x = 0;
    const auto addText = [&](qsizetype from, qsizetype to) {
        if (to == from)
            return;
        const int width = metrics.horizontalAdvance(text.mid(from, to - from));
        pieces.push_back({from, to - from, QRect(x, 0, width, metrics.height()), QString()});
        x += width;
    };
    std::optional<QFontMetrics> labelMetrics; // made at the first box
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A marker's characters count up from its start; the line may
        // begin within one, whose rest is still drawn as its box.
        qsizetype boxed = 0;
        if (marks.at(i) != 0) {
            boxed = 1;
            while (i + boxed < text.size() && marks.at(i + boxed) == marks.at(i + boxed - 1) + 1)
                ++boxed;
        } else if (drawnAsBox(text.at(i))) {
            boxed = 1;
        } else {
            continue;
        }
        addText(runStart, i);
        runStart = i + boxed;
        if (!labelMetrics)
            labelMetrics.emplace(labelFont());
        const QString label =
            marks.at(i) != 0 ? QString(Vexa::controlName(Vexa::LineEnd)) : boxLabel(text.at(i));
        const int width = labelMetrics->horizontalAdvance(label) + 2 * (LabelPadding + BoxGap);
        const int height = labelMetrics->height() + 2 * LabelLeading;
        pieces.push_back({i, boxed, QRect(x, 0, width, height), label});
        x += width;
        i += boxed - 1;
    }
    addText(runStart, text.size());
    return pieces;
}

QFont AnswerBox::labelFont() const {
    QFont small = font();
    if (small.pointSizeF() > 0)
        small.setPointSizeF(qMax(SmallestLabel, small.pointSizeF() * LabelScale));
    else
        small.setPixelSize(qMax(1, qRound(small.pixelSize() * LabelScale)));
    return small;
}

void AnswerBox::paintEvent(QPaintEvent * /*event*/) {
    QPainter painter(this);
    const QStyleOptionFrame panel = panelOption();
    painter.drawPixmap(0, 0, panelPicture(panel));

    const DrawnLine line = drawnLine(panel);
    painter.setClipRect(line.contents);
    // Display-only, yet the replies must stay readable: draw with the
    // active colours even while the box is disabled.
    const QColor ink = palette().color(QPalette::Active, QPalette::Text);
    painter.setPen(ink);
    bool boxes = false;
    for (const Piece &piece : line.pieces) {
        boxes |= !piece.label.isEmpty();
        if (piece.label.isEmpty())
            painter.drawText(QPoint(piece.area.left(), line.baseline),
                             line.text.mid(piece.from, piece.count));
    }
    if (!boxes)
        return;
    painter.setFont(labelFont());
    painter.setPen(palette().color(QPalette::Active, QPalette::Base));
    for (const Piece &piece : line.pieces) {
        if (piece.label.isEmpty())
            continue;
        const QRect box = piece.area.adjusted(BoxGap, 0, -BoxGap, 0);
        painter.fillRect(box, ink);
        painter.drawText(box, Qt::AlignCenter, piece.label);
    }
}

// The drawn line's character edges: a box's cell as drawnLine() placed it,
// and within each run of plain text the places the painter lays out.
const AnswerBox::Geometry &AnswerBox::geometry() const {
    if (geometryCache && geometryCache->revision == revision && geometryCache->size == size() &&
        geometryCache->font == font() && geometryCache->style == style())
        return *geometryCache;
    Geometry shape;
    shape.revision = revision;
    shape.size = size();
    shape.font = font();
    shape.style = style();
    shape.line = drawnLine(panelOption());
    const QString &text = shape.line.text;
    shape.edges.reserve(text.size() + 1);
    for (const Piece &piece : shape.line.pieces) {
        if (!piece.label.isEmpty()) {
            // A marker's characters share its box, each a part of it.
            for (qsizetype i = 0; i < piece.count; ++i)
                shape.edges.push_back(piece.area.left() +
                                      int(piece.area.width() * i / piece.count));
            continue;
        }
        QTextLayout layout(text.mid(piece.from, piece.count), font());
        layout.beginLayout();
        const QTextLine laidOut = layout.createLine();
        layout.endLayout();
        for (int i = 0; i < piece.count; ++i)
            shape.edges.push_back(piece.area.left() + qRound(laidOut.cursorToX(i)));
    }
    shape.edges.push_back(shape.line.left() + shape.line.advance);
    shape.firstInView = shape.line.first + text.size();
    for (int i = 0; i < text.size(); ++i) {
        if (shape.edges[i + 1] > shape.line.contents.left()) {
            shape.firstInView = shape.line.first + i;
            break;
        }
    }
    shape.height = fontMetrics().height();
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
