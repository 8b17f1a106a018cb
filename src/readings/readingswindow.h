#pragma once

// "VexaEth readings": the run's statistics, a strip chart per query on one time axis, and
// the readings copied or saved on request. A window of its own, opened from the main window;
// closing it only hides it.
//
// It follows the run at most every RefreshInterval, so that a fast run pays for one repaint
// a frame however many readings it brings; and, while a run goes, when the reply to a cycle's
// last query comes. That reply arrives just after the main window has restarted its resend
// timer, so the work falls into the timer's wait, which costs the run nothing as long as it
// ends before the next tick. Readings that bring no such reply are caught up after
// CatchUpInterval. Hidden, it follows nothing, and catches up when shown.

#include "accessibility/announcer.h"
#include "readings/cursorpair.h"
#include "readings/readingsrecorder.h"
#include "readings/readout.h"
#include "readings/runlimits.h"
#include "readings/statisticsmodel.h"
#include "readings/timeview.h"
#include "widgets/recordbutton.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QWidget>

#include <array>

class HistogramChart;
class ReadingsRun;
class StripChart;

class ReadingsWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int RefreshInterval = 40;  // ms
    static constexpr int CatchUpInterval = 100; // ms

    explicit ReadingsWindow(const ReadingsRun *observed, QWidget *parent = nullptr);

    // What Save Readings... does once its dialog has given a file name.
    bool saveTo(const QString &path);
    // What Save Charts... does once its dialog has given a file name.
    bool saveChartsTo(const QString &path);
    QString statusText() const { return status.text(); }
    // The limit tests of the three query boxes, kept for the program's life.
    RunLimits &limitTests() { return limits; }
    // Records every run into a folder as it comes (Record Runs…).
    ReadingsRecorder *recorder() { return &runRecorder; }
    // The program ends: the run under way gets the rows it has in its file.
    void endRecording() { runRecorder.close(); }

signals:
    // The Stop run button: the run should send no more cycles.
    void stopRunRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void takeReading(int query);
    void scheduleRefresh();
    void refresh();
    void restart();
    void showRunning(bool running);
    void copyReadings();
    void saveReadings();
    void copyStatistics();
    void clearRow();
    void showLimits(int query);
    void refuseLimit(const QString &reason);
    void saveCharts();
    void showExplored();
    void showBetweenCursors(bool between);
    void announceSoon(const QString &message);
    QString betweenSummary() const;
    void coverHistograms();
    void startRecording(const QString &folder);

    const ReadingsRun *run = nullptr;
    StatisticsModel model;
    RunLimits limits{run};
    QTableView table;
    Readout readout{run, &limits};
    std::array<StripChart *, 3> charts{};
    std::array<HistogramChart *, 3> histograms{};
    QLabel status;
    QPushButton copyButton;
    QPushButton saveButton;
    QPushButton stopButton;
    QAction copyAction{this};
    QAction saveAction{this};
    QAction copyStatisticsAction{this};
    QAction clearRowAction{this};
    QAction readoutAction{this};
    // Exploring the run: the charts' span and cursors, and what they show.
    TimeView timeView{this};
    CursorPair cursorPair{this};
    QWidget chartArea;
    QLabel viewNote;
    QPushButton followButton;
    QPushButton betweenButton;
    QPushButton saveChartsButton;
    QAction saveChartsAction{this};
    Announcer announcer{this};
    QTimer announceTimer{this};
    QString pendingAnnouncement;
    bool viewRestarts = false;
    QString chartsFolder;
    RecordButton recordButton{
        tr("&Record Runs…"),
        tr("Write every run to a file of its own, as it comes, in a folder you choose (%1)"),
        tr("Record Runs into Folder"), this};
    ReadingsRecorder runRecorder;
    QTimer refreshTimer{this};
    QElapsedTimer sinceRefresh;
    // The run's changes() when last shown: a view told of no change has nothing to redo.
    quint64 shownChanges = 0;
    enum class Fit : quint8 { None, Running, Ended };
    Fit columnsFitted = Fit::None;
    // How the last save went, until the next save or run.
    QString saveNote;
    // Why the last limit typed was refused, until the next edit or run.
    QString limitNote;
    QString saveFolder;
};
