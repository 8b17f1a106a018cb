#include "readings/readingswindow.h"

#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/stripchart.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSaveFile>
#include <QVBoxLayout>

ReadingsWindow::ReadingsWindow(const ReadingsRun *observed, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , run(observed)
    , model(observed)
    , runRecorder(observed) {
    setObjectName(QStringLiteral("ReadingsWindow"));
    setWindowTitle(tr("VexaEth readings"));
    resize(1000, 640);

    table.setObjectName(QStringLiteral("statistics"));
    table.setModel(&model);
    table.setAccessibleName(tr("Statistics"));
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    table.horizontalHeader()->setStretchLastSection(true);
    // The window opens on the first query's row, which a screen reader then reads.
    table.setCurrentIndex(model.index(0, StatisticsModel::Query));

    auto *chartColumn = new QVBoxLayout;
    chartColumn->setSpacing(0);
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        auto *chart = new StripChart(&run->series(query), query, this);
        chart->setObjectName(QStringLiteral("chart%1").arg(query));
        chart->setTimeLabelsShown(query == ReadingsRun::Queries);
        chartColumn->addWidget(chart, 1);
        charts[std::size_t(query - 1)] = chart;
    }

    copyButton.setText(tr("&Copy Readings"));
    saveButton.setText(tr("&Save Readings..."));
    stopButton.setText(tr("S&top run"));
    stopButton.setEnabled(false);
    status.setObjectName(QStringLiteral("status"));
    status.setWordWrap(true);
    status.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    copyAction.setText(tr("Copy Readings"));
    copyAction.setShortcut(QKeySequence::Copy);
    copyAction.setShortcutContext(Qt::WindowShortcut);
    saveAction.setText(tr("Save Readings..."));
    saveAction.setShortcut(QKeySequence::Save);
    saveAction.setShortcutContext(Qt::WindowShortcut);
    addAction(&copyAction);
    addAction(&saveAction);
    copyButton.setToolTip(copyAction.shortcut().toString(QKeySequence::NativeText));
    saveButton.setToolTip(saveAction.shortcut().toString(QKeySequence::NativeText));
    // Ctrl+R: the main window's Ctrl+Shift+R shows this window, and nothing here takes it.
    recordButton.setObjectName(QStringLiteral("recordRuns"));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(&copyButton);
    buttons->addWidget(&saveButton);
    buttons->addWidget(&stopButton);
    buttons->addWidget(&recordButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&table);
    layout->addLayout(chartColumn, 1);
    layout->addWidget(&status);
    layout->addLayout(buttons);

    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(CatchUpInterval);

    connect(&copyButton, &QPushButton::clicked, this, &ReadingsWindow::copyReadings);
    connect(&saveButton, &QPushButton::clicked, this, &ReadingsWindow::saveReadings);
    connect(&stopButton, &QPushButton::clicked, this, &ReadingsWindow::stopRunRequested);
    connect(&copyAction, &QAction::triggered, this, &ReadingsWindow::copyReadings);
    connect(&saveAction, &QAction::triggered, this, &ReadingsWindow::saveReadings);
    connect(&refreshTimer, &QTimer::timeout, this, &ReadingsWindow::refresh);
    connect(&recordButton, &RecordButton::folderChosen, this, &ReadingsWindow::startRecording);
    connect(&recordButton, &RecordButton::stopAsked, &runRecorder, &ReadingsRecorder::stop);
    connect(&runRecorder, &ReadingsRecorder::onChanged, &recordButton,
            &RecordButton::showRecording);
    connect(&runRecorder, &ReadingsRecorder::statusChanged, this, &ReadingsWindow::scheduleRefresh);
    connect(&runRecorder, &ReadingsRecorder::failed, &announcer, &Announcer::announce);
    connect(run, &ReadingsRun::readingAdded, this, &ReadingsWindow::takeReading);
    connect(run, &ReadingsRun::queryHanded, this, &ReadingsWindow::scheduleRefresh);
    connect(run, &ReadingsRun::runStarted, this, &ReadingsWindow::restart);
    connect(run, &ReadingsRun::runningChanged, this, &ReadingsWindow::showRunning);
    showRunning(run->isRunning());
    // The model is new: its views read it all when they are first shown.
    shownChanges = run->changes();
    refresh();
}

void ReadingsWindow::takeReading(int query) {
    if (!isVisible())
        return;
    if (query == ReadingsRun::Queries && sinceRefresh.isValid() &&
        sinceRefresh.elapsed() >= RefreshInterval) {
        refresh();
        return;
    }
    scheduleRefresh();
}

void ReadingsWindow::scheduleRefresh() {
    if (isVisible() && !refreshTimer.isActive())
        refreshTimer.start();
}

void ReadingsWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refresh();
}

void ReadingsWindow::restart() {
    saveNote.clear();
    columnsFitted = Fit::None;
    scheduleRefresh();
}

void ReadingsWindow::showRunning(bool running) {
    stopButton.setEnabled(running);
    scheduleRefresh();
}

void ReadingsWindow::refresh() {
    refreshTimer.stop();
    sinceRefresh.start();
    if (run->changes() != shownChanges) {
        shownChanges = run->changes();
        model.refresh();
    }
    // Fitted to the first readings and again at the run's end, not while the numbers change.
    const Fit fit =
        run->isRunning() ? (run->readings() > 0 ? Fit::Running : Fit::None) : Fit::Ended;
    if (fit != columnsFitted) {
        table.resizeColumnsToContents();
        columnsFitted = fit;
    }
    for (StripChart *chart : charts) {
        chart->setTimeSpan(run->lastSeconds());
        chart->refresh();
    }
    const QLocale locale;
    QString text;
    if (!run->hasStarted()) {
        text = tr("No run yet: Send Multiple starts one.");
    } else if (run->isRunning()) {
        text =
            tr("Run going: cycle %1, %2 readings.")
                .arg(locale.toString(run->cycles()), locale.toString(qulonglong(run->readings())));
    } else {
        text =
            tr("Run of %1 cycles: %2 readings.")
                .arg(locale.toString(run->cycles()), locale.toString(qulonglong(run->readings())));
        const QString note = ReadingsText::unansweredNote(run->unanswered());
        if (!note.isEmpty())
            text += u' ' + note;
    }
    if (!saveNote.isEmpty())
        text += u' ' + saveNote;
    const QString recording = runRecorder.statusText();
    if (!recording.isEmpty())
        text += u' ' + recording;
    if (text != status.text())
        status.setText(text);
}

void ReadingsWindow::copyReadings() {
    QGuiApplication::clipboard()->setText(ReadingsText::tabSeparated(*run));
}

void ReadingsWindow::saveReadings() {
    if (saveFolder.isEmpty())
        saveFolder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Readings"),
        RecordFile::freeName(saveFolder,
                             RecordFile::stem(QStringLiteral("readings"),
                                              run->hasStarted() ? run->wallClockAt(0)
                                                                : QDateTime::currentDateTime())),
        tr("CSV files (*.csv);;All files (*)"));
    if (path.isEmpty())
        return;
    saveFolder = QFileInfo(path).absolutePath();
    saveTo(path);
}

// QSaveFile: a save that fails leaves the file that was there whole.
bool ReadingsWindow::saveTo(const QString &path) {
    QSaveFile file(path);
    const bool saved = file.open(QIODevice::WriteOnly) &&
                       file.write(ReadingsText::commaSeparated(*run).toUtf8()) >= 0 &&
                       file.commit();
    const QString shownPath = QDir::toNativeSeparators(path);
    saveNote = saved ? tr("Saved to %1.").arg(shownPath)
                     : tr("Could not save %1: %2").arg(shownPath, file.errorString());
    refresh();
    return saved;
}

void ReadingsWindow::startRecording(const QString &folder) {
    recordButton.setStartFolder(folder);
    runRecorder.start(folder);
}
