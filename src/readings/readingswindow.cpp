#include "readings/readingswindow.h"

#include "readings/chartstack.h"
#include "readings/histogramchart.h"
#include "readings/readingsrun.h"
#include "readings/readingstext.h"
#include "readings/statisticstext.h"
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
    , model(observed) {
    setObjectName(QStringLiteral("ReadingsWindow"));
    setWindowTitle(tr("VexaEth readings"));
    resize(1000, 640);

    table.setObjectName(QStringLiteral("statistics"));
    table.setModel(&model);
    table.setAccessibleName(tr("Statistics"));
    // Only the limits' cells are editable.
    table.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    model.setLimits(&limits);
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
        auto *histogram = new HistogramChart(&run->series(query), query, this);
        histogram->setObjectName(QStringLiteral("histogram%1").arg(query));
        chartColumn->addWidget(new ChartStack(chart, histogram, query, this), 1);
        charts[std::size_t(query - 1)] = chart;
        histograms[std::size_t(query - 1)] = histogram;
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
    copyStatisticsAction.setText(tr("Copy Statistics"));
    copyStatisticsAction.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T));
    copyStatisticsAction.setShortcutContext(Qt::WindowShortcut);
    copyStatisticsAction.setToolTip(
        tr("Copy the statistics table as tab-separated text (%1)")
            .arg(copyStatisticsAction.shortcut().toString(QKeySequence::NativeText)));
    clearRowAction.setText(tr("Clear"));
    clearRowAction.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    clearRowAction.setShortcutContext(Qt::WidgetShortcut);
    clearRowAction.setToolTip(
        tr("Clear the current row's limit test: only later readings count (%1)")
            .arg(clearRowAction.shortcut().toString(QKeySequence::NativeText)));
    readoutAction.setText(tr("Show Readout"));
    readoutAction.setCheckable(true);
    readoutAction.setChecked(true);
    readoutAction.setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    readoutAction.setShortcutContext(Qt::WindowShortcut);
    readoutAction.setToolTip(tr("Show or hide the latest readings in large digits (%1)")
                                 .arg(readoutAction.shortcut().toString(QKeySequence::NativeText)));
    addAction(&copyStatisticsAction);
    addAction(&readoutAction);
    table.addActions({&copyStatisticsAction, &clearRowAction, &readoutAction});
    table.setContextMenuPolicy(Qt::ActionsContextMenu);
    readout.addAction(&readoutAction);
    readout.setContextMenuPolicy(Qt::ActionsContextMenu);
    copyButton.setToolTip(copyAction.shortcut().toString(QKeySequence::NativeText));
    saveButton.setToolTip(saveAction.shortcut().toString(QKeySequence::NativeText));

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(&copyButton);
    buttons->addWidget(&saveButton);
    buttons->addWidget(&stopButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&table);
    layout->addWidget(&readout);
    layout->addLayout(chartColumn, 1);
    layout->addWidget(&status);
    layout->addLayout(buttons);
    // The window opens with the table's focus, though the charts' buttons come first in the chain.
    table.setFocus();

    refreshTimer.setSingleShot(true);
    refreshTimer.setInterval(CatchUpInterval);

    connect(&copyButton, &QPushButton::clicked, this, &ReadingsWindow::copyReadings);
    connect(&saveButton, &QPushButton::clicked, this, &ReadingsWindow::saveReadings);
    connect(&stopButton, &QPushButton::clicked, this, &ReadingsWindow::stopRunRequested);
    connect(&copyAction, &QAction::triggered, this, &ReadingsWindow::copyReadings);
    connect(&saveAction, &QAction::triggered, this, &ReadingsWindow::saveReadings);
    connect(&copyStatisticsAction, &QAction::triggered, this, &ReadingsWindow::copyStatistics);
    connect(&clearRowAction, &QAction::triggered, this, &ReadingsWindow::clearRow);
    connect(&readoutAction, &QAction::toggled, &readout, &QWidget::setVisible);
    connect(&limits, &RunLimits::changed, this, &ReadingsWindow::showLimits);
    connect(&model, &StatisticsModel::limitRefused, this, &ReadingsWindow::refuseLimit);
    connect(&refreshTimer, &QTimer::timeout, this, &ReadingsWindow::refresh);
    connect(run, &ReadingsRun::readingAdded, this, &ReadingsWindow::takeReading);
    connect(run, &ReadingsRun::queryHanded, this, &ReadingsWindow::scheduleRefresh);
    connect(run, &ReadingsRun::runStarted, this, &ReadingsWindow::restart);
    connect(run, &ReadingsRun::runningChanged, this, &ReadingsWindow::showRunning);
    showRunning(run->isRunning());
    // The model is new: its views read it all when they are first shown,
    // and showEvent() fits them then.
    shownChanges = run->changes();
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
    limitNote.clear();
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
    limits.update();
    for (HistogramChart *histogram : histograms)
        histogram->refresh();
    readout.refresh();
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
    if (!limitNote.isEmpty())
        text += u' ' + limitNote;
    if (text != status.text())
        status.setText(text);
}

void ReadingsWindow::copyReadings() {
    QGuiApplication::clipboard()->setText(ReadingsText::tabSeparated(*run));
}

void ReadingsWindow::copyStatistics() {
    refresh();
    QGuiApplication::clipboard()->setText(StatisticsText::tabSeparated(model));
}

void ReadingsWindow::clearRow() {
    const int row = table.currentIndex().isValid() ? table.currentIndex().row() : 0;
    limits.clear(row + 1);
}

// The row anew, and the limits drawn where the readings are.
void ReadingsWindow::showLimits(int query) {
    limitNote.clear();
    charts[std::size_t(query - 1)]->setLimits(limits.limits(query));
    histograms[std::size_t(query - 1)]->setLimits(limits.limits(query));
    refresh();
}

void ReadingsWindow::refuseLimit(const QString &reason) {
    limitNote = reason;
    refresh();
}

void ReadingsWindow::saveReadings() {
    if (saveFolder.isEmpty())
        saveFolder = QDir::homePath();
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Save Readings"), QDir(saveFolder).filePath(QStringLiteral("readings.csv")),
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
