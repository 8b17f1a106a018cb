#include "readings/readingstext.h"

#include "readings/cyclerows.h"
#include "readings/readingsrun.h"

#include <QCoreApplication>

#include <algorithm>
#include <limits>

namespace {

// Seconds from 'first' to 'last' inclusive: the cycles whose rows are written.
struct Within {
    double first = -std::numeric_limits<double>::infinity();
    double last = std::numeric_limits<double>::infinity();
    bool everything = true;
    bool holds(double seconds) const { return everything || (seconds >= first && seconds <= last); }
};

Within between(double a, double b) {
    return {std::min(a, b), std::max(a, b), false};
}

QString table(const ReadingsRun &run, QString (*line)(const QStringList &), Within within = {}) {
    QString text = line(CycleRows::header(run));
    CycleRows rows(run);
    while (rows.nextCycle() <= run.cycles()) {
        const QStringList cells = rows.next();
        if (within.holds(rows.lastSeconds()))
            text += line(cells);
    }
    const QStringList note = CycleRows::note(run.unanswered());
    if (!note.isEmpty())
        text += line(note);
    return text;
}

} // namespace

namespace ReadingsText {

QString tabSeparated(const ReadingsRun &run) {
    return table(run, CycleRows::tsvLine);
}

QString commaSeparated(const ReadingsRun &run) {
    return table(run, CycleRows::csvLine);
}

QString tabSeparated(const ReadingsRun &run, double a, double b) {
    return table(run, CycleRows::tsvLine, between(a, b));
}

QString commaSeparated(const ReadingsRun &run, double a, double b) {
    return table(run, CycleRows::csvLine, between(a, b));
}

QString unansweredNote(int unanswered) {
    if (unanswered <= 0)
        return {};
    return QCoreApplication::translate("ReadingsText",
                                       "Query lines of the run still unanswered: %1. A query "
                                       "that fails gets no reply, so later readings may belong "
                                       "to the wrong query.")
        .arg(unanswered);
}

} // namespace ReadingsText
