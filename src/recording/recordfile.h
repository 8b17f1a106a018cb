#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>

class FileSink;
class QThread;

// One recording's file, written as its rows come: created in the chosen
// folder under a name of its own, never over another file, and fed whole
// rows only, so that at every moment it holds whole rows.
//
// Rows wait here at most FlushInterval, then go to the file's thread in one
// write; what reached the system is made durable at least every
// SyncInterval, and at finish(). A failure of any kind stops the recording
// with the system's reason; the rows already in the file stay.
struct RecordTiming {
    std::chrono::milliseconds flush{250};
    std::chrono::milliseconds sync{2000};
    // How long the destructor waits for the last rows to be made durable:
    // the program's close takes at most 1 s, and two files may wait in turn.
    std::chrono::milliseconds closeWait{400};
};

class RecordFile : public QObject {
    Q_OBJECT

public:
    using Timing = RecordTiming;

    // "vexa-readings-20270104-142711": the stem of a file named for its start.
    static QString stem(const QString &kind, const QDateTime &start);
    // The first free name of stem in folder: stem.csv, stem-2.csv, stem-3.csv ...
    static QString freeName(const QString &folder, const QString &stem);

    explicit RecordFile(const Timing &fileTiming = {}, QObject *parent = nullptr);
    ~RecordFile() override;

    // Creates stem.csv in folder, or stem-2.csv ... where a name is taken.
    // False, with failure() saying why, where no file could be created.
    bool create(const QString &folder, const QString &fileStem);
    // Whole rows, count of them (a header is no row); nothing once the recording has stopped.
    void append(const QByteArray &rows, qint64 count);
    // Hands on what is left, makes it durable and closes the file, off this thread.
    void finish();
    // Ends the file as finish() does, but with these bytes in place of all
    // that it holds: for a file whose first row has to change at the end.
    // The file is replaced whole, or stays as it was.
    void finishWith(const QByteArray &whole, qint64 count);
    // Waits for finish() to be done, at most until deadline.
    bool waitFinished(std::chrono::milliseconds wait) const;

    // Created, not failed and not finished.
    bool isRecording() const { return recording; }
    bool hasFailed() const { return !failureText.isEmpty(); }
    QString path() const { return filePath; }
    // Rows appended, and those that reached the system.
    qint64 rowsAppended() const { return appended; }
    qint64 rowsWritten() const;
    QString failure() const { return failureText; }
    // What the window's status line says of it: the file and its rows, and
    // what stopped it and why, with the rows that reached the file.
    QString statusText() const;

signals:
    void rowsWrittenChanged(qint64 rows);
    // Once, the first time anything fails: the system's reason.
    void failed(const QString &reason);

private:
    void handOn();
    void takeNoMore();
    void syncNow();
    void takeFailure(const QString &reason);

    Timing timing;
    QString filePath;
    QByteArray pending;
    qint64 pendingRows = 0;
    qint64 appended = 0;
    bool recording = false;
    bool unsynced = false;
    QString failureText;
    QTimer flushTimer{this};
    QTimer syncTimer{this};
    QElapsedTimer sinceSync;
    std::unique_ptr<QThread> thread;
    std::unique_ptr<FileSink> sink;
};
