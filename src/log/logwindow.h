#pragma once

#include "accessibility/announcer.h"
#include "log/exchangelog.h"
#include "log/logrecorder.h"
#include "log/logtablemodel.h"
#include "widgets/recordbutton.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QWidget>

#include <array>

// The Log window, "VexaEth log": the exchange log in a table that follows
// the newest row unless the operator has scrolled away from the end, as a
// terminal does; a filter, the kinds as toggles, Copy, Save… and Clear.
// Non-modal; closing it hides it, and it goes with the window it belongs to.
class LogWindow : public QWidget {
    Q_OBJECT

public:
    explicit LogWindow(ExchangeLog *log, QWidget *parent = nullptr);

    // The shown rows (the selected ones, or all) as tab-separated text with a header.
    QString copiedText() const;
    // The shown rows as CSV (RFC 4180, UTF-8) with the header
    // time,kind,source,text,answers,round_trip_ms.
    QByteArray csv() const;
    // Writes csv() to the file, whole or not at all; a failure is said in the
    // status line. Returns whether it was written.
    bool saveTo(const QString &fileName);

    // Whether the view keeps the newest row in sight.
    bool isFollowing() const { return following; }

    // Writes every row to a file as it is added (Record…).
    LogRecorder *recorder() { return &logRecorder; }
    // The program ends: the file gets its rows, made durable.
    void endRecording() { logRecorder.stop(); }

    LogTableModel *model() { return &tableModel; }
    QTableView *view() { return &table; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void copyRows();
    void chooseFile();
    void clearLog();
    void showRecordingStatus();
    void keepFollowing(int minimum, int maximum);
    void noteScroll(int value);
    void showKinds();
    void showCounts();
    std::vector<int> rowsToTake() const;

    ExchangeLog *log;
    LogTableModel tableModel;
    QLineEdit filter{this};
    std::array<QCheckBox *, 4> kinds{};
    QPushButton copyButton{this};
    QPushButton saveButton{this};
    QPushButton clearButton{this};
    QTableView table{this};
    QLabel counts{this};
    QLabel status{this};
    QAction copyAction{this};
    QAction saveAction{this};
    RecordButton recordButton{
        tr("&Record…"), tr("Write every row to a file as it is added, in a folder you choose (%1)"),
        tr("Record Log into Folder"), this};
    LogRecorder logRecorder;
    Announcer announcer{this};
    bool following = true;
};
