/*
 * Keeps two charts as pages of a stack and one checkable action that says which is on top. A
 * click, the key and a direct call to showHistogram() all end in the same switch. The button
 * floats over the pages without being one, so it is placed by hand at each resize.
 */
#include "readings/chartstack.h"

#include "readings/histogramchart.h"
#include "readings/stripchart.h"

ChartStack::ChartStack(StripChart *strip, HistogramChart *histogram, int query, QWidget *parent)
    : QStackedWidget(parent)
    , stripChart(strip)
    , histogramChart(histogram) {
    addWidget(stripChart);
    addWidget(histogramChart);
    toggle.setText(tr("Histogram"));
    toggle.setCheckable(true);
    // Counts on from the 0 key, so 'query' has to be a single digit.
    toggle.setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + query)));
    toggle.setShortcutContext(Qt::WindowShortcut);
    toggle.setToolTip(tr("Show query %1's readings as a histogram, or over time again (%2)")
                          .arg(query)
                          .arg(toggle.shortcut().toString(QKeySequence::NativeText)));
    addAction(&toggle);
    button.setDefaultAction(&toggle);
    button.setObjectName(QStringLiteral("histogramButton%1").arg(query));
    button.setAutoRaise(true);
    button.setFocusPolicy(Qt::TabFocus);
    button.raise();
    connect(&toggle, &QAction::toggled, this, &ChartStack::showHistogram);
}

void ChartStack::showHistogram(bool shown) {
    // A change here emits toggled, which calls this method again with the same value; the inner
    // call finds nothing to change, so it goes no deeper.
    toggle.setChecked(shown);
    setCurrentWidget(shown ? static_cast<QWidget *>(histogramChart) : stripChart);
    // Switching pages raises the new page, which would cover the button.
    button.raise();
}

void ChartStack::resizeEvent(QResizeEvent *event) {
    QStackedWidget::resizeEvent(event);
    placeButton();
}

void ChartStack::placeButton() {
    button.adjustSize();
    button.move(width() - button.width() - 2, 0);
    stripChart->setTitleReserve(button.width() + 2);
}
