#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include <vector>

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
    void append(const QString &piece);
    void clear();
    // What the box shows: its newest characters, as many as it is pixels
    // wide, since no character is narrower than a pixel.
    QString shownText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The newest count characters, oldest first.
    QString newest(qsizetype count) const;
    QString tailFilling(const QFontMetrics &metrics, int room, int *advance) const;
    void scheduleRepaint();
    void showChanges();

    // A ring of Capacity characters, taken once when the box is made:
    // appending costs what is appended, and the box's memory stays the same
    // however long the instrument streams.
    std::vector<QChar> ring = std::vector<QChar>(Capacity);
    qsizetype oldest = 0; // where in the ring the oldest character is
    qsizetype held = 0;   // how many characters the ring holds
    // Many arrivals within one frame give one repaint.
    QTimer repaintTimer;
    // What screen readers were last told the box shows.
    QString announced;
};
