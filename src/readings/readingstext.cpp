#include "readings/readingstext.h"

#include "readings/cyclerows.h"
#include "readings/readingsrun.h"

#include <QCoreApplication>

namespace {

QString table(const ReadingsRun &run, QString (*line)(const QStringList &)) {
    QString text = line(CycleRows::header(run));
    CycleRows rows(run);
    while (rows.nextCycle() <= run.cycles())
        text += line(rows.next());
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
