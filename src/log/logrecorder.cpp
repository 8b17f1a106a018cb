/*
 * Copies rows from the exchange log to a file, driven by the log's grew signal. start() opens a
 * new file and writes the rows already held; takeRows() then carries on from next, the serial
 * number where the last pass ended. RecordFile does the writing, and its signals are passed on as
 * this class's own.
 */
#include "log/logrecorder.h"

#include "log/exchangelog.h"
#include "log/logtext.h"

#include <QDateTime>

LogRecorder::LogRecorder(const ExchangeLog *observed, const RecordFile::Timing &fileTiming,
                         QObject *parent)
    : QObject(parent)
    , log(observed)
    , timing(fileTiming) {
    connect(log, &ExchangeLog::grew, this, &LogRecorder::takeRows);
}

bool LogRecorder::start(const QString &folder) {
    stop();
    recordFile = std::make_unique<RecordFile>(timing);
    connect(recordFile.get(), &RecordFile::rowsWrittenChanged, this, &LogRecorder::statusChanged);
    connect(recordFile.get(), &RecordFile::failed, this, &LogRecorder::takeFailure);
    if (!recordFile->create(
            folder, RecordFile::stem(QStringLiteral("log"), QDateTime::currentDateTime()))) {
        emit statusChanged();
        emit failed(recordFile->statusText());
        return false;
    }
    // The header goes in with a count of 0, as it is not a log row.
    recordFile->append(LogText::csvHeader().toUtf8(), 0);
    next = log->firstSerial();
    takeRows();
    emit onChanged(true);
    emit statusChanged();
    return true;
}

void LogRecorder::stop() {
    if (!isOn())
        return;
    recordFile->finish();
    emit onChanged(false);
    emit statusChanged();
}

// Called for every row as the log adds it, before the ring can let it go.
void LogRecorder::takeRows() {
    if (!isOn())
        return;
    const quint64 end = log->endSerial();
    QString text;
    qint64 count = 0;
    // With next at 5 and endSerial() at 8, rows 5, 6 and 7 go out in one append with a count of 3.
    for (quint64 serial = std::max(next, log->firstSerial()); serial < end; ++serial, ++count)
        text += LogText::csvRow(log->row(serial));
    next = end;
    if (count > 0)
        recordFile->append(text.toUtf8(), count);
}

void LogRecorder::takeFailure() {
    emit onChanged(false);
    emit statusChanged();
    emit failed(recordFile->statusText());
}
