#pragma once

// Every run written to a file of its own as it comes, in a folder the
// operator chose: vexa-readings-<the run's start>.csv, the bytes that Save
// Readings… writes for that run once it has ended.
//
// A cycle's row is written once no later reply can change it: a reply of a
// later cycle has come (replies come in the order their lines were sent), or
// every line sent is answered and the cycle's last query, or the next cycle,
// has been sent, or the run has ended. A run that ends with lines unanswered
// waits LateReplies for them before its file ends, as Save's would then.
//
// The header row is written with the first rows; should a query's text or
// unit change after it, the file is replaced at the run's end by what Save
// writes, so that it still equals Save's.

#include "readings/cyclerows.h"
#include "recording/recordfile.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>

class ReadingsRun;

class ReadingsRecorder : public QObject {
    Q_OBJECT

public:
    explicit ReadingsRecorder(const ReadingsRun *observed,
                              const RecordFile::Timing &fileTiming = {},
                              std::chrono::milliseconds lateReplyWait = std::chrono::seconds(1),
                              QObject *parent = nullptr);
    ~ReadingsRecorder() override;

    // Records into folder from now on: the run under way from its first
    // cycle, then every run. The folder is kept in memory only.
    void start(const QString &folder);
    // Ends the file under way with the rows that are final.
    void stop();
    // The program ends: the file under way gets all the rows it has, as at a run's end.
    void close();

    bool isOn() const { return on; }
    QString folder() const { return chosenFolder; }
    // The file of the run recorded last, or none.
    const RecordFile *file() const { return runFile.get(); }
    // For the status line; empty while there is nothing to say.
    QString statusText() const;

signals:
    void onChanged(bool on);
    void statusChanged();
    // Once per failure, in the words of the status line.
    void failed(const QString &message);

private:
    void openRun();
    void endRun();
    void noteHanded(int query);
    void noteReading(int query);
    void noteRunning(bool running);
    void writeRowsBefore(int cycle);
    void takeFailure();
    void switchOff();

    const ReadingsRun *run;
    RecordFile::Timing timing;
    QString chosenFolder;
    bool on = false;
    std::unique_ptr<RecordFile> runFile;
    std::optional<CycleRows> rows;
    QStringList writtenHeader;
    int handedCycle = 0;
    int handedQuery = 0;
    int newestReplyCycle = 0;
    QTimer lateReplies{this};
};
