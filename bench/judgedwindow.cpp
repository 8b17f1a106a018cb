/*
 * Enters limit texts through the window's limit tests and switches its charts to histograms;
 * findChildren() sees only charts that exist by then, so they must be built first.
 */
#include "judgedwindow.h"

#include "readings/chartstack.h"
#include "readings/readingswindow.h"

void judgeRun(ReadingsWindow *window) {
    RunLimits &limits = window->limitTests();
    limits.setLimitText(1, ReadingLimits::Side::High, QStringLiteral("230.4"));
    limits.setLimitText(2, ReadingLimits::Side::Low, QStringLiteral("4.9"));
    limits.setLimitText(2, ReadingLimits::Side::High, QStringLiteral("5.1"));
    limits.setLimitText(3, ReadingLimits::Side::High, QStringLiteral("1200"));
    for (ChartStack *chart : window->findChildren<ChartStack *>())
        chart->showHistogram(true);
}
