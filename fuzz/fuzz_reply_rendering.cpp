// Reply bytes are whatever the instrument, or anything posing as it, sends.
// Each byte must show as its Latin-1 character and each LF as "<LF>"; the
// pieces of a reply must read as the whole does, however the stream split
// it; the Answer box must keep exactly the newest Capacity characters, and
// give screen readers one character for each, a control as its picture.
//
// Input: one byte that shapes the split into arrivals, one that may fill the
// box close to where it trims itself, then the reply bytes.

#include "link/lineframing.h"
#include "property.h"
#include "protocol/protocol.h"
#include "widgets/answerbox.h"

#include <QApplication>
#include <QPixmap>

namespace {

const QString lineEndMark = QStringLiteral("<LF>");

// The reply may itself hold the text "<LF>", so the renderer's marks are
// found by position: the k-th LF of the reply, at byte i, is shown at i + 3k.
void checkRendering(const QByteArray &bytes, const QString &text) {
    QString withoutMarks;
    qsizetype marks = 0;
    qsizetype from = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\n')
            continue;
        const qsizetype at = i + 3 * marks;
        require(text.mid(at, lineEndMark.size()) == lineEndMark, "an LF is shown as <LF>");
        withoutMarks += text.mid(from, at - from);
        from = at + lineEndMark.size();
        ++marks;
    }
    withoutMarks += text.mid(from);
    require(text.size() == bytes.size() + 3 * marks, "nothing but the marks is added");
    QByteArray withoutLineEnds = bytes;
    withoutLineEnds.replace('\n', QByteArray());
    require(withoutMarks == QString::fromLatin1(withoutLineEnds),
            "removing the marks gives back the reply without its LFs");
}

void checkReading(const QString &held, const QString &read) {
    require(read.size() == held.size(), "screen readers get one character for each held");
    for (qsizetype i = 0; i < held.size(); ++i) {
        const char16_t c = held.at(i).unicode();
        const char16_t expected = c < 0x20 ? char16_t(0x2400 + c) : c == 0x7f ? u'\u2421' : c;
        require(read.at(i).unicode() == expected, "a C0 control or DEL reads as its picture");
    }
}

// Arrival sizes from 1 to shape + 1 bytes, in a varying but repeatable order.
QList<QByteArray> arrivals(const QByteArray &bytes, quint8 shape) {
    QList<QByteArray> pieces;
    quint32 state = shape;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype length = 1 + qsizetype((state >> 16) % (quint32(shape) + 1));
        pieces.append(bytes.mid(at, length));
        at += length;
    }
    return pieces;
}

// For one input in four, text that brings the box to within a few
// kilobytes of trimming itself.
// What the box must hold of reply bytes, worked out apart from it: each byte
// its Latin-1 character, each LF the line-end marker.
QString heldText(const QByteArray &bytes) {
    QString text = QString::fromLatin1(bytes);
    text.replace(QChar(Vexa::LineEnd), Vexa::LineEndMark);
    return text;
}

QString filler(quint8 fill) {
    if ((fill & 0xc0) != 0xc0)
        return {};
    return QString(2 * AnswerBox::Capacity - (fill & 0x3f) * 128, QLatin1Char('.'));
}

// Both live to the end of the process: libFuzzer leaves through exit(), and
// Qt torn down by static destructors leaves its font caches unreachable.
AnswerBox &answerBox() {
    static auto *box = new AnswerBox;
    return *box;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto *application = new QApplication(*argc, *argv);
    Q_UNUSED(application)
    answerBox().resize(200, answerBox().sizeHint().height());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 2)
        return 0;
    const quint8 shape = data[0];
    const QString before = filler(data[1]);
    const QByteArray reply(reinterpret_cast<const char *>(data) + 2, qsizetype(size) - 2);

    const QString whole = heldText(reply);
    checkRendering(reply, whole);

    AnswerBox &box = answerBox();
    box.clear();
    box.append(before);
    QString joined;
    for (const QByteArray &piece : arrivals(reply, shape)) {
        const QString text = heldText(piece);
        joined += text;
        box.appendReply(piece);
    }
    require(joined == whole, "the pieces of a reply read as the whole reply");
    require(box.text() == (before + whole).right(AnswerBox::Capacity),
            "the box holds the newest characters");
    checkReading(box.text(), box.drawnText());

    QPixmap frame(box.size());
    box.render(&frame);
    return 0;
}
