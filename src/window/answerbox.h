#pragma once

#include <QElapsedTimer>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

class QStyleOptionFrame;

// The single-line, display-only Answer box. Unlike a QLineEdit, which lays
// out its whole text on every change and keeps at most maxLength()
// characters, it holds the newest Capacity characters and draws only the
// tail that fits, so appending costs the same however much it holds.
class AnswerBox : public QWidget {
    Q_OBJECT

public:
    // The box keeps this many of the newest characters; older ones go first.
    static constexpr qsizetype Capacity = 1 << 18;

    explicit AnswerBox(QWidget *parent = nullptr);

    // The newest characters, at most Capacity of them.
    QString text() const;
    // How many characters the box holds.
    qsizetype length() const { return held; }
    bool isEmpty() const { return held == 0; }
    // The characters from..from+count of text() as the box draws them:
    // control characters as spaces. Costs what it returns.
    QString drawnText(qsizetype from, qsizetype count) const;
    QString drawnText() const { return drawnText(0, held); }
    void append(const QString &piece);
    void clear();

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
    // The count characters from..from+count of text(), oldest first.
    QString slice(qsizetype from, qsizetype count) const;
    QString tailFilling(const QFontMetrics &metrics, int room, int *advance) const;
    const QPixmap &panelPicture(const QStyleOptionFrame &option);
    void scheduleRepaint();
    void showChanges();

    // A ring of Capacity characters, taken once when the box is made:
    // appending costs what is appended, and the box's memory stays the same
    // however long the instrument streams.
    std::vector<QChar> ring = std::vector<QChar>(Capacity);
    qsizetype oldest = 0; // where in the ring the oldest character is
    qsizetype held = 0;   // how many characters the ring holds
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
