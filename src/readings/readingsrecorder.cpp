/*
 * Follows a run through its signals and appends the rows of finished cycles to a RecordFile.
 * openRun() sets up the file and the row source; noteHanded() and noteReading() work out which
 * cycles are final and pass that bound to writeRowsBefore(); endRun() writes the rest. The
 * handlers do nothing while rows is empty, and stopping, ending or failing empties it. When a run
 * stops with lines unanswered, the lateReplies timer puts off endRun().
 */
#include "readings/readingsrecorder.h"

#include "readings/readingsrun.h"
#include "readings/readingstext.h"

#include <QDir>

ReadingsRecorder::ReadingsRecorder(const ReadingsRun *observed,
                                   const RecordFile::Timing &fileTiming,
                                   std::chrono::milliseconds lateReplyWait, QObject *parent)
    : QObject(parent)
    , run(observed)
    , timing(fileTiming) {
    lateReplies.setSingleShot(true);
    lateReplies.setInterval(lateReplyWait);
    connect(&lateReplies, &QTimer::timeout, this, &ReadingsRecorder::endRun);
    connect(run, &ReadingsRun::runStarted, this, &ReadingsRecorder::openRun);
    connect(run, &ReadingsRun::queryHanded, this, &ReadingsRecorder::noteHanded);
    connect(run, &ReadingsRun::readingAdded, this, &ReadingsRecorder::noteReading);
    connect(run, &ReadingsRun::runningChanged, this, &ReadingsRecorder::noteRunning);
}

// endRun() reads the run, so the run must still exist if a file is under way here. After an
// earlier close() this does nothing more.
ReadingsRecorder::~ReadingsRecorder() {
    close();
}

void ReadingsRecorder::start(const QString &folder) {
    if (on)
        stop();
    chosenFolder = folder;
    on = true;
    emit onChanged(true);
    // A run already under way has sent its runStarted signal, so its file is opened here.
    if (run->isRunning())
        openRun();
    emit statusChanged();
}

void ReadingsRecorder::stop() {
    if (runFile && runFile->isRecording()) {
        // The cycle of the newest reply may still get more replies, so it is left out: with the
        // newest reply in cycle 7, rows up to cycle 6 are written.
        if (rows)
            writeRowsBefore(newestReplyCycle);
        runFile->finish();
    }
    lateReplies.stop();
    rows.reset();
    switchOff();
}

void ReadingsRecorder::close() {
    endRun();
    switchOff();
}

QString ReadingsRecorder::statusText() const {
    // The file speaks for itself while it records, after it failed and once recording is off;
    // otherwise the wait for the next run is told as well.
    if (runFile && (runFile->isRecording() || runFile->hasFailed() || !on))
        return runFile->statusText();
    if (!on)
        return {};
    if (runFile)
        return tr("%1 Recording the next run into %2.")
            .arg(runFile->statusText(), QDir::toNativeSeparators(chosenFolder));
    return tr("Recording the next run into %1.").arg(QDir::toNativeSeparators(chosenFolder));
}

void ReadingsRecorder::openRun() {
    endRun();
    if (!on)
        return;
    runFile = std::make_unique<RecordFile>(timing);
    connect(runFile.get(), &RecordFile::rowsWrittenChanged, this, &ReadingsRecorder::statusChanged);
    connect(runFile.get(), &RecordFile::failed, this, &ReadingsRecorder::takeFailure);
    if (!runFile->create(chosenFolder,
                         RecordFile::stem(QStringLiteral("readings"), run->wallClockAt(0)))) {
        takeFailure();
        return;
    }
    rows.emplace(*run);
    writtenHeader.clear();
    handedCycle = handedQuery = newestReplyCycle = 0;
    // Turned on during a run: what it has so far.
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const ReadingSeries &series = run->series(query);
        if (series.size() > 0)
            newestReplyCycle = std::max(newestReplyCycle, series.at(series.size() - 1).cycle);
    }
    // handedQuery is still 0, so the present cycle counts as unfinished until another query is
    // handed over.
    handedCycle = run->cycles();
    // With nothing unanswered, the cycles before the present one are final: at cycle 5 the rows up
    // to 4 are written. Otherwise only those before the newest reply's cycle are.
    writeRowsBefore(run->unanswered() == 0 ? run->cycles() : newestReplyCycle);
    emit statusChanged();
}

// The run's end: every row, and the note on unanswered lines, as Save writes them.
void ReadingsRecorder::endRun() {
    lateReplies.stop();
    if (!runFile || !runFile->isRecording() || !rows)
        return;
    // The bound is exclusive, so the + 1 takes in the last cycle even if it is incomplete.
    writeRowsBefore(run->cycles() + 1);
    const QStringList note = CycleRows::note(run->unanswered());
    // The note is passed with a count of 0, as it is no cycle's row.
    if (!note.isEmpty())
        runFile->append(CycleRows::csvLine(note).toUtf8(), 0);
    if (CycleRows::header(*run) != writtenHeader)
        runFile->finishWith(ReadingsText::commaSeparated(*run).toUtf8(), run->cycles());
    else
        runFile->finish();
    rows.reset();
    emit statusChanged();
}

void ReadingsRecorder::noteHanded(int query) {
    if (!rows)
        return;
    handedCycle = run->cycles();
    handedQuery = query;
    // With nothing unanswered, handing over the last query of cycle 4 gives the bound 5 and so
    // writes row 4; an earlier query gives 4, since later ones may still add to that row.
    if (run->unanswered() == 0)
        writeRowsBefore(handedQuery == ReadingsRun::Queries ? handedCycle + 1 : handedCycle);
}

void ReadingsRecorder::noteReading(int query) {
    if (!rows)
        return;
    const ReadingSeries &series = run->series(query);
    newestReplyCycle = std::max(newestReplyCycle, series.at(series.size() - 1).cycle);
    if (run->unanswered() == 0) {
        // The last late reply of a stopped run ends the file at once, without waiting for the
        // timer.
        if (!run->isRunning()) {
            endRun();
            return;
        }
        writeRowsBefore(handedQuery == ReadingsRun::Queries ? handedCycle + 1 : handedCycle);
    } else {
        // Replies come in the order of their lines, so one for this cycle means that earlier
        // cycles get no more.
        writeRowsBefore(newestReplyCycle);
    }
}

void ReadingsRecorder::noteRunning(bool running) {
    if (running || !rows)
        return;
    if (run->unanswered() == 0)
        endRun();
    else
        lateReplies.start();
}

// The rows of the cycles before 'cycle', in one write.
void ReadingsRecorder::writeRowsBefore(int cycle) {
    // Lets callers pass the same or a lower bound again without writing a row twice.
    if (!rows || rows->nextCycle() >= cycle || !runFile->isRecording())
        return;
    QString text;
    // The header waits for the first rows, so that it can take in what the replies so far have
    // told.
    if (writtenHeader.isEmpty()) {
        writtenHeader = CycleRows::header(*run);
        text = CycleRows::csvLine(writtenHeader);
    }
    qint64 count = 0;
    while (rows->nextCycle() < cycle) {
        text += CycleRows::csvLine(rows->next());
        ++count;
    }
    // Comes last because a failure leads to takeFailure(), which empties rows.
    runFile->append(text.toUtf8(), count);
}

// The message is copied before the signals go out, as a slot that calls start() could replace
// runFile. rows and the timer are cleared first too, so that no handler goes on with the failed
// file.
void ReadingsRecorder::takeFailure() {
    const QString message = runFile->statusText();
    rows.reset();
    lateReplies.stop();
    switchOff();
    emit statusChanged();
    emit failed(message);
}

// Signals a real change alone, so close() after stop() stays silent.
void ReadingsRecorder::switchOff() {
    if (!on)
        return;
    on = false;
    emit onChanged(false);
}
