/*
 * Carries rows from the caller's thread to a file written on another. append() gathers them in
 * pending, handOn() posts them to the sink as one write, and the sink's signals bring row counts
 * and the first failure back. Posted calls run in the order they were posted, so the close or
 * replacement that ends a recording comes after the rows handed on before it. The recording flag
 * gates all this: create() sets it, finishing or a failure clears it, and from then on rows are
 * dropped and the timers' slots do nothing.
 */
#include "recording/recordfile.h"

#include "recording/filecalls.h"
#include "recording/filesink.h"

#include <QDir>
#include <QThread>

#include <cerrno>

namespace {
// Past this many taken names the folder is not one to record in.
constexpr int MostTries = 10000;

// stem.csv, then stem-2.csv, stem-3.csv ...
QString numberedName(const QString &stem, int n) {
    return n == 1 ? stem + QLatin1String(".csv") : QStringLiteral("%1-%2.csv").arg(stem).arg(n);
}
} // namespace

QString RecordFile::stem(const QString &kind, const QDateTime &start) {
    return QStringLiteral("vexa-%1-%2").arg(kind, start.toLocalTime().toString(u"yyyyMMdd-HHmmss"));
}

// This looks but reserves nothing: the name may be taken before a file is made, so create() tries
// the numbers itself. With all of them taken it returns the first name, though that file exists.
QString RecordFile::freeName(const QString &folder, const QString &stem) {
    const QDir dir(folder);
    for (int n = 1; n <= MostTries; ++n) {
        QString name = dir.filePath(numberedName(stem, n));
        if (!QFileInfo::exists(name))
            return name;
    }
    return dir.filePath(numberedName(stem, 1));
}

RecordFile::RecordFile(const Timing &fileTiming, QObject *parent)
    : QObject(parent)
    , timing(fileTiming) {
    flushTimer.setSingleShot(true);
    flushTimer.setTimerType(Qt::PreciseTimer);
    flushTimer.setInterval(timing.flush);
    syncTimer.setSingleShot(true);
    syncTimer.setTimerType(Qt::PreciseTimer);
    connect(&flushTimer, &QTimer::timeout, this, &RecordFile::handOn);
    connect(&syncTimer, &QTimer::timeout, this, &RecordFile::syncNow);
}

RecordFile::~RecordFile() {
    if (!thread)
        return;
    // Does nothing where the recording has already finished or failed, as the sink's close is then
    // posted already.
    finish();
    // When the wait succeeds the thread has ended, and the sink is destroyed before it, being
    // declared after it. Qt aborts the program if a QThread is destroyed while running, so after a
    // timeout neither may be deleted.
    if (!waitFinished(timing.closeWait)) {
        // The disk does not answer: the program's close does not wait for it.
        // The thread ends with the process; its objects are let go of.
        qWarning("vexa-eth: %s not yet on the disk when closing", qPrintable(filePath));
        (void)thread.release();
        (void)sink.release();
    }
}

bool RecordFile::create(const QString &folder, const QString &fileStem) {
    const QDir dir(folder);
    FileCalls::Opened opened;
    // Exclusive: of two programs, or two runs, taking one name, one gets it.
    for (int n = 1; n <= MostTries; ++n) {
        filePath = QDir::toNativeSeparators(dir.filePath(numberedName(fileStem, n)));
        opened = FileCalls::createNew(filePath);
        // Just a taken name is worth another number; a missing folder or a refused permission
        // would fail the same way for each.
        if (opened.error != EEXIST)
            break;
    }
    // The thread stays null here, which is how statusText() tells a file never created from one
    // that failed later.
    if (opened.descriptor < 0) {
        failureText = FileCalls::reason(opened.error);
        return false;
    }
    thread = std::make_unique<QThread>();
    thread->setObjectName(QStringLiteral("recording"));
    sink = std::make_unique<FileSink>(opened.descriptor, filePath);
    // From here the sink's signals arrive queued on this object's thread, so the slots below share
    // pending and the flags with append() without a lock.
    sink->moveToThread(thread.get());
    connect(sink.get(), &FileSink::wrote, this, &RecordFile::rowsWrittenChanged);
    connect(sink.get(), &FileSink::failed, this, &RecordFile::takeFailure);
    thread->start();
    recording = true;
    sinceSync.start();
    return true;
}

void RecordFile::append(const QByteArray &rows, qint64 count) {
    if (!recording || rows.isEmpty())
        return;
    pending += rows;
    pendingRows += count;
    appended += count;
    // Later rows do not restart the timer, so the oldest one waits no longer than the flush
    // interval, however fast rows come.
    if (!flushTimer.isActive())
        flushTimer.start();
}

void RecordFile::finish() {
    if (!recording)
        return;
    takeNoMore();
    QMetaObject::invokeMethod(sink.get(), &FileSink::close, Qt::QueuedConnection);
}

void RecordFile::finishWith(const QByteArray &whole, qint64 count) {
    if (!recording)
        return;
    // The rows first, so that a replacement that fails leaves them all.
    takeNoMore();
    // The new contents may hold another number of rows, and statusText() reports this one at the
    // end.
    appended = count;
    QMetaObject::invokeMethod(
        sink.get(),
        [target = sink.get(), whole, count] {
            target->replace(whole, count);
        },
        Qt::QueuedConnection);
}

// The rows that wait go on to the file, and nothing more is taken.
void RecordFile::takeNoMore() {
    // Must come before the flag is cleared, because handOn() does nothing once recording is false
    // and the last rows would be lost.
    handOn();
    recording = false;
    flushTimer.stop();
    syncTimer.stop();
}

bool RecordFile::waitFinished(std::chrono::milliseconds wait) const {
    if (!thread)
        return true;
    return thread->wait(QDeadlineTimer(wait));
}

qint64 RecordFile::rowsWritten() const {
    return sink ? sink->rowsReached() : 0;
}

// One write for every row that waited: the file's thread never sees part of one.
void RecordFile::handOn() {
    if (!recording || pending.isEmpty())
        return;
    // With a sync interval of 2000 ms, rows handed on 2100 ms after the last sync carry one with
    // them. At 1900 ms they do not, and the timer is set for the remaining 100 ms in case no later
    // write brings a sync.
    const bool syncDue = sinceSync.hasExpired(timing.sync.count());
    QMetaObject::invokeMethod(
        sink.get(),
        [target = sink.get(), rows = std::exchange(pending, {}),
         count = std::exchange(pendingRows, 0), syncDue] {
            target->write(rows, count, syncDue);
        },
        Qt::QueuedConnection);
    if (syncDue) {
        sinceSync.restart();
        syncTimer.stop();
        unsynced = false;
    } else if (!syncTimer.isActive()) {
        unsynced = true;
        syncTimer.start(int(std::max<qint64>(0, timing.sync.count() - sinceSync.elapsed())));
    }
}

// Rows handed on since the last sync and nothing more came to carry one.
void RecordFile::syncNow() {
    if (!recording || !unsynced)
        return;
    if (!pending.isEmpty()) {
        handOn();
        // The write just posted carried the sync itself. If it was not yet due by the clock, the
        // sync is posted separately below, behind that write.
        if (!unsynced)
            return;
    }
    QMetaObject::invokeMethod(sink.get(), &FileSink::sync, Qt::QueuedConnection);
    sinceSync.restart();
    unsynced = false;
}

void RecordFile::takeFailure(const QString &reason) {
    // The first reason is kept and reported; a later one, such as from closing, is dropped.
    if (!failureText.isEmpty())
        return;
    failureText = reason;
    // After a failure while recording, the sink has closed its descriptor but its thread still
    // runs: the posted close ends that thread's event loop, without which waitFinished() would
    // time out. A failure that arrives after finishing needs no second close.
    if (recording) {
        recording = false;
        flushTimer.stop();
        syncTimer.stop();
        pending.clear();
        pendingRows = 0;
        QMetaObject::invokeMethod(sink.get(), &FileSink::close, Qt::QueuedConnection);
    }
    emit failed(reason);
}

QString RecordFile::statusText() const {
    const qint64 rows = rowsWritten();
    if (!thread) {
        if (failureText.isEmpty())
            return {};
        return tr("Recording stopped: could not create %1: %2. No rows were written.")
            .arg(filePath, failureText);
    }
    // Tested before the recording flag, since a failure clears that too and would otherwise read
    // as a normal end.
    if (!failureText.isEmpty())
        return tr("Recording stopped: could not write %1: %2. %n rows reached the file.", nullptr,
                  int(rows))
            .arg(filePath, failureText);
    if (recording)
        return tr("Recording to %1: %n rows.", nullptr, int(rows)).arg(filePath);
    // Counts the rows appended, not those written, as the last ones may still be on their way to
    // the sink.
    return tr("Recorded %n rows to %1.", nullptr, int(appended)).arg(filePath);
}
