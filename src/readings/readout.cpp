/*
 * Shows each query in a column of its own, with a bold caption above a value in large digits.
 * refresh() takes the text from ReadoutText and the failing state from RunLimits::result(), which
 * it does not bring up to date itself: RunLimits::update() has to run first for the colour to
 * match the newest reading. While the widget is hidden refresh() does nothing, and showEvent()
 * catches up. The font size is kept apart from the text: fitDigits() sets it on construction and
 * on each resize.
 */
#include "readings/readout.h"

#include "readings/limitmarks.h"
#include "readings/readingsrun.h"
#include "readings/readouttext.h"
#include "readings/runlimits.h"

#include <QGridLayout>

#include <cmath>

Readout::Readout(const ReadingsRun *observed, const RunLimits *tests, QWidget *parent)
    : QWidget(parent)
    , run(observed)
    , limits(tests) {
    setObjectName(QStringLiteral("readout"));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setVerticalSpacing(0);
    // Queries count from 1, grid columns and array slots from 0. The arrays hold 3 labels, so
    // Queries must not exceed that.
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        auto *caption = new QLabel(this);
        QFont bold = caption->font();
        bold.setBold(true);
        caption->setFont(bold);
        auto *value = new QLabel(this);
        caption->setObjectName(QStringLiteral("readoutCaption%1").arg(query));
        value->setObjectName(QStringLiteral("readout%1").arg(query));
        value->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        value->setTextFormat(Qt::PlainText);
        caption->setTextFormat(Qt::PlainText);
        layout->addWidget(caption, 0, query - 1);
        layout->addWidget(value, 1, query - 1);
        layout->setColumnStretch(query - 1, 1);
        captions[std::size_t(query - 1)] = caption;
        values[std::size_t(query - 1)] = value;
    }
    // digitPixels starts at 0, below any wanted height, so this first call does set a font.
    fitDigits();
    refresh();
}

void Readout::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refresh();
}

void Readout::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    fitDigits();
}

// The pixel size whose digits stand MinDigitPixels high, or their share of the width past that.
void Readout::fitDigits() {
    // A width of 1000 or less gives 48 pixels, 1500 gives 72.
    const int wanted = std::max(MinDigitPixels, int(std::lround(width() * DigitShareOfWidth)));
    if (wanted == digitPixels)
        return;
    digitPixels = wanted;
    QFont font = values.front()->font();
    // A font's pixel size is larger than its digits, so a "0" is measured at size 100 and scaled
    // from there. If it is 70 high, 48 wanted pixels need 4800 / 70, rounded up to 69. Rounding up
    // keeps the digits from falling short, and the floor of 1.0 prevents a division by zero.
    font.setPixelSize(100);
    const double digitHeight = QFontMetricsF(font).tightBoundingRect(QStringLiteral("0")).height();
    font.setPixelSize(int(std::ceil(100 * wanted / std::max(digitHeight, 1.0))));
    for (QLabel *value : values)
        value->setFont(font);
}

void Readout::refresh() {
    if (!isVisible())
        return;
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const ReadingSeries &series = run->series(query);
        // Without limits no query counts as failed.
        const bool failed = limits && limits->result(query).failed();
        QString captionText = tr("Query %1").arg(query);
        if (!series.unit().isEmpty())
            captionText += QStringLiteral(" [%1]").arg(QString::fromLatin1(series.unit()));
        if (failed)
            captionText += tr(": Fail");
        QLabel *caption = captions[std::size_t(query - 1)];
        QLabel *value = values[std::size_t(query - 1)];
        if (caption->text() != captionText)
            caption->setText(captionText);
        QString valueText = ReadoutText::value(series);
        if (!series.unit().isEmpty() && !valueText.isEmpty())
            valueText += u' ' + QString::fromLatin1(series.unit());
        if (value->text() != valueText)
            value->setText(valueText);
        const QString spoken = ReadoutText::spoken(query, series, failed);
        if (value->accessibleName() != spoken)
            value->setAccessibleName(spoken);
        // An unset property reads as false, so a label that has never failed keeps its palette,
        // and later work is done only when the state flips.
        if (value->property("failed").toBool() != failed) {
            value->setProperty("failed", failed);
            // Starting from the readout's own palette gives both labels their normal colour back
            // once the failure is gone.
            QPalette palette = this->palette();
            if (failed) {
                palette.setColor(QPalette::WindowText, LimitMarks::failColour());
            }
            value->setPalette(palette);
            caption->setPalette(palette);
        }
    }
}
