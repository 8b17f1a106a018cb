#pragma once

#include "recording/recordfile.h"

#include <QObject>

#include <memory>

class ExchangeLog;

// The exchange log written to a file as it grows, one file per recording,
// vexa-log-<its start>.csv in a folder the operator chose, in the columns
// and format of the Log window's Save…: it starts with the rows the log
// holds, then takes every row as it is added, so that it keeps all of them
// when the ring lets the oldest go, and when the log is cleared.
class LogRecorder : public QObject {
    Q_OBJECT

public:
    explicit LogRecorder(const ExchangeLog *observed, const RecordFile::Timing &fileTiming = {},
                         QObject *parent = nullptr);

    // False, with the reason in statusText(), where no file could be created.
    bool start(const QString &folder);
    // Ends the file, its rows made durable.
    void stop();

    bool isOn() const { return recordFile && recordFile->isRecording(); }
    const RecordFile *file() const { return recordFile.get(); }
    QString statusText() const { return recordFile ? recordFile->statusText() : QString(); }

signals:
    void onChanged(bool on);
    void statusChanged();
    // Once per failure, in the words of the status line.
    void failed(const QString &message);

private:
    void takeRows();
    void takeFailure();

    const ExchangeLog *log;
    RecordFile::Timing timing;
    std::unique_ptr<RecordFile> recordFile;
    // The log's serial number of the next row to write.
    quint64 next = 0;
};
