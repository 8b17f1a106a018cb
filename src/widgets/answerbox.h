#pragma once

#include <QElapsedTimer>
#include <QFont>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <vector>

class QStyleOptionFrame;

// The single-line, display-only Answer box. Unlike a QLineEdit, which lays
// out its whole text on every change and keeps at most maxLength()
// characters, it holds the newest Capacity characters and draws only the
// tail that fits, so appending costs the same however much it holds.
//
// Control characters, which have no glyph of their own, are drawn as small
// inverted boxes holding their names, as programmers' editors show them:
// NUL ... HT ... CR ... US and DEL, and x80 ... x9F for the C1 controls.
// A line end of a reply is held as the four characters "<LF>" and drawn as
// one such box, named LF; the same four characters within a reply are text.
class AnswerBox : public QWidget {
    Q_OBJECT

public:
    // The box keeps this many of the newest characters; older ones go first.
    static constexpr qsizetype Capacity = 1 << 18;

    explicit AnswerBox(QWidget *parent = nullptr);

    // The newest characters, at most Capacity of them.
    QString text() const;
    qsizetype length() const { return held; }
    bool isEmpty() const { return held == 0; }
    // The characters from..from+count of text() as screen readers and the
    // clipboard get them, one for one: a C0 control or DEL as its Unicode
    // control picture (CR as U+240D, DEL as U+2421), which survives a paste;
    // every other character, a C1 control too, as it is (Vexa::readableText).
    // Costs what it returns.
    QString drawnText(qsizetype from, qsizetype count) const;
    QString drawnText() const { return drawnText(0, held); }
    // Appends piece as plain text, any "<LF>" in it too.
    void append(const QString &piece);
    // Appends reply bytes as they arrived: each byte as the character of
    // its code (Latin-1), each LF as the line-end marker "<LF>", so that
    // text() reads as the bytes' Latin-1 characters with each LF as "<LF>".
    void appendReply(const QByteArray &bytes);
    // Appends the line-end marker "<LF>".
    void appendLineEnd();
    void clear();

    // Where the character at offset of text() is drawn, in the box's
    // coordinates: empty for one that is not drawn, as the older text that
    // the newest has pushed out of view at the start.
    QRect characterRect(qsizetype offset) const;
    // The offset of the character drawn at point, or -1.
    qsizetype offsetAt(const QPoint &point) const;
    // Where the drawn line begins in text(); it runs to the end.
    qsizetype firstDrawn() const;

    QSize sizeHint() const override;

signals:
    // Goes from empty to holding text or back; both append() and clear()
    // tell at once.
    void hasTextChanged(bool hasText);
    // Once a frame after a change, when the box is repainted: appended is
    // how many of the newest characters arrived since the last report (or
    // since a clear, whichever came later), removed the drawn text that the
    // last report left in the box and a clear has since taken out.
    void changesShown(qsizetype appended, const QString &removed);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // A stretch of the drawn line: a run of plain text, or one control
    // character or line-end marker drawn as a box holding its name.
    struct Piece {
        qsizetype from = 0; // in DrawnLine::text
        qsizetype count = 0;
        QRect area;    // in the box's coordinates, a box's gaps included
        QString label; // the box's name; empty for plain text
    };
    // What the box draws, and where: the one account of its drawing that
    // painting and character geometry both go through.
    struct DrawnLine {
        QRect contents;      // where the text goes
        QString text;        // the newest characters that fill it
        QByteArray marks;    // and their places in line-end markers
        qsizetype first = 0; // where text begins in text()
        int advance = 0;     // its width
        std::vector<Piece> pieces;
        int baseline = 0; // of the plain text
        // The newest text stays in view: once it overflows, its start goes.
        bool overflows() const { return advance > contents.width(); }
        int left() const { return overflows() ? contents.right() + 1 - advance : contents.left(); }
    };
    // The drawn line with the edges of its characters, kept until the text
    // or the looks change, so that a screen reader's many queries about
    // characters cost one layout.
    struct Geometry {
        quint64 revision = 0;
        QSize size;
        QFont font;
        const QStyle *style = nullptr;
        DrawnLine line;
        std::vector<int> edges;    // each character's left edge, then the last one's right
        qsizetype firstInView = 0; // the first character that shows, if only in part
        int top = 0;
        int height = 0;
    };

    // The count characters from..from+count of text(), oldest first.
    QString slice(qsizetype from, qsizetype count) const;
    // The same characters' places in a line-end marker, from markRing.
    QByteArray markSlice(qsizetype from, qsizetype count) const;
    void put(QStringView piece, bool lineEnd);
    QStyleOptionFrame panelOption() const;
    DrawnLine drawnLine(const QStyleOptionFrame &panel) const;
    std::vector<Piece> layOut(const QString &text, const QByteArray &marks) const;
    QFont labelFont() const;
    const Geometry &geometry() const;
    const QPixmap &panelPicture(const QStyleOptionFrame &option);
    void scheduleRepaint();
    void showChanges();

    // A ring of Capacity characters, taken once, with the first text rather
    // than at the program's start: appending costs what is appended, and the
    // box's memory stays the same however long the instrument streams.
    std::vector<QChar> ring;
    // Beside each character, its place in a line-end marker: 1 to 4 for
    // the characters of "<LF>" that appendLineEnd() put there, 0 for text.
    std::vector<char> markRing;
    qsizetype oldest = 0; // where in the ring the oldest character is
    qsizetype held = 0;   // how many characters the ring holds
    quint64 revision = 0; // counts the changes of the text
    mutable std::optional<Geometry> geometryCache;
    // Many arrivals within one frame give one repaint and one report.
    QTimer repaintTimer;
    QElapsedTimer sinceShown;
    // What changed since the last report.
    qsizetype appendedSinceShown = 0;
    bool clearedSinceShown = false;
    QString removedSinceShown;
    // The style's panel, drawn again only when its looks change: drawn
    // afresh, it cost most of each repaint.
    struct PanelLooks {
        QSize size;
        qreal pixelRatio = 0;
        int state = 0;
        qint64 palette = 0;
        const QStyle *style = nullptr;
        bool operator==(const PanelLooks &other) const;
    };
    PanelLooks panelLooks;
    QPixmap panelCache;
};
