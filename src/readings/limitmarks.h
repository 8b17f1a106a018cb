#pragma once

// A chart's limit marks: the limits as dashed lines, and each reading past them as a triangle
// in the failing colour (pointing up above the high limit, down below the low one), where the
// chart's own readings are round dots in its own colour. An overload's mark sits at the plot's
// edge on its side. At most one mark a pixel column and side, so that what is drawn is bounded
// by the chart's width; finding them is one pass over the readings in view. Drawn over
// whatever the chart drew.

#include "readings/readinglimits.h"

#include <QColor>
#include <QPointF>
#include <QRect>

#include <vector>

class QPainter;
class ReadingSeries;

class LimitMarks {
public:
    // What a chart shows: the plot's rectangle, the seconds at its left and right edges and the
    // values at its bottom and top.
    struct View {
        QRect plot;
        double firstSeconds = 0;
        double lastSeconds = 0;
        double lowValue = 0;
        double highValue = 1;
        // Where 'value' falls on the plot, as the chart draws its readings.
        double yOf(double value) const {
            return plot.bottom() -
                   (value - lowValue) * ((plot.height() - 1) / (highValue - lowValue));
        }
    };
    struct Mark {
        QPointF at;
        bool above = false;
    };

    explicit LimitMarks(const ReadingSeries *marked);

    void setLimits(const ReadingLimits &set) { shownLimits = set; }
    const ReadingLimits &limits() const { return shownLimits; }

    std::vector<Mark> marks(const View &view) const;
    void paint(QPainter &painter, const View &view) const;

    static QColor failColour() { return {0xc0, 0x10, 0x10}; }

private:
    const ReadingSeries *series = nullptr;
    ReadingLimits shownLimits;
};
