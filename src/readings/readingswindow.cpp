/*
 * Shows a run through a const pointer and lets the operator copy, save and record it. While the
 * window is visible, the run's signals lead to refresh(), at once or through refreshTimer, and
 * refresh() updates table, time view, charts, limits, histograms, readout and status line in that
 * order. Moves of the time view or the cursors go to showExplored() instead, which keeps the table
 * and the histograms on the same span. Notes about saves and refused limits are kept as strings,
 * and refresh() joins them into the status line.
 */
#include "readings/readingswindow.h"

#include "readings/chartpicture.h"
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

// The header declares run before limits and readout, whose initialisers there use it; declared
// later, it would be read before it is set. The widgets held as members get a parent from the
// layouts, but are destroyed before the QWidget base, so the base does not delete them again.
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
    // Only the limits' cells are editable.
    table.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                          QAbstractItemView::AnyKeyPressed);
    model.setLimits(&limits);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the table for the charts; the arrows move between its cells.
    table.setTabKeyNavigation(false);
    // With the Maximum policy below, the table grows no taller than its rows, and the spare height
    // goes to the chart area, which has the stretch.
    table.setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    table.horizontalHeader()->setStretchLastSection(true);
    // The window opens on the first query's row, which a screen reader then reads.
    table.setCurrentIndex(model.index(0, StatisticsModel::Query));

    chartArea.setObjectName(QStringLiteral("charts"));
    auto *chartColumn = new QVBoxLayout(&chartArea);
    chartColumn->setSpacing(0);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        auto *chart = new StripChart(&run->series(query), query, this);
        chart->setObjectName(QStringLiteral("chart%1").arg(query));
        // The charts stand above each other on one time axis, so the lowest alone carries its
        // labels.
        chart->setTimeLabelsShown(query == ReadingsRun::Queries);
        // All charts get the same view and cursor pair, so a zoom or a cursor set on one holds for
        // the others.
        chart->share(&timeView, &cursorPair);
        auto *histogram = new HistogramChart(&run->series(query), query, this);
        histogram->setObjectName(QStringLiteral("histogram%1").arg(query));
        chartColumn->addWidget(new ChartStack(chart, histogram, query, this), 1);
        charts[std::size_t(query - 1)] = chart;
        histograms[std::size_t(query - 1)] = histogram;
    }

    copyButton.setText(tr("&Copy Readings"));
    saveButton.setText(tr("&Save Readings…"));
    stopButton.setText(tr("S&top run"));
    stopButton.setEnabled(false);
    status.setObjectName(QStringLiteral("status"));
    status.setWordWrap(true);
    status.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    copyAction.setText(tr("Copy Readings"));
    copyAction.setShortcut(QKeySequence::Copy);
    copyAction.setShortcutContext(Qt::WindowShortcut);
    saveAction.setText(tr("Save Readings…"));
    saveAction.setShortcut(QKeySequence::Save);
    saveAction.setShortcutContext(Qt::WindowShortcut);
    // A shortcut works only once its action belongs to a widget; added to the window, it is found
    // from any focus inside it.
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
    // Clear acts on the table's current row, so its shortcut works just while the table itself has
    // the focus, unlike the window-wide ones.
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
    // The table's context menu is made of its actions, so adding them here also fills the menu.
    table.addActions({&copyStatisticsAction, &clearRowAction, &readoutAction});
    table.setContextMenuPolicy(Qt::ActionsContextMenu);
    readout.addAction(&readoutAction);
    readout.setContextMenuPolicy(Qt::ActionsContextMenu);
    copyButton.setToolTip(copyAction.shortcut().toString(QKeySequence::NativeText));
    saveButton.setToolTip(saveAction.shortcut().toString(QKeySequence::NativeText));
    // Ctrl+R: the main window's Ctrl+Shift+R shows this window, and nothing here takes it.
    recordButton.setObjectName(QStringLiteral("recordRuns"));

    viewNote.setObjectName(QStringLiteral("viewNote"));
    followButton.setText(tr("&Follow"));
    followButton.setToolTip(tr("Home on a chart, or Alt+F"));
    betweenButton.setObjectName(QStringLiteral("betweenCursors"));
    betweenButton.setText(tr("&Between cursors"));
    betweenButton.setCheckable(true);
    betweenButton.setToolTip(
        tr("The statistics, Copy and Save of the cycles between cursors A and B (keys A and B "
           "on a chart place them); Alt+B"));
    saveChartsButton.setText(tr("Save C&harts…"));
    saveChartsAction.setText(tr("Save Charts…"));
    saveChartsAction.setShortcut(Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_S);
    saveChartsAction.setShortcutContext(Qt::WindowShortcut);
    addAction(&saveChartsAction);
    saveChartsButton.setToolTip(saveChartsAction.shortcut().toString(QKeySequence::NativeText));
    stopButton.setToolTip(tr("Alt+T"));
    auto *viewRow = new QHBoxLayout;
    viewRow->addWidget(&viewNote, 1);
    viewRow->addWidget(&followButton);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(&copyButton);
    buttons->addWidget(&saveButton);
    buttons->addWidget(&stopButton);
    buttons->addWidget(&betweenButton);
    buttons->addWidget(&saveChartsButton);
    buttons->addWidget(&recordButton);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(&table);
    layout->addWidget(&readout);
    layout->addLayout(viewRow);
    layout->addWidget(&chartArea, 1);
    layout->addWidget(&status);
    layout->addLayout(buttons);
    // From the table to the charts, then the buttons.
    QWidget::setTabOrder(&table, charts[0]);
    QWidget::setTabOrder(charts[0], charts[1]);
    QWidget::setTabOrder(charts[1], charts[2]);
    QWidget::setTabOrder(charts[2], &followButton);
    // The window opens with the table's focus, though the charts' buttons come first in the chain.
    table.setFocus();

    // Single shot, and scheduleRefresh() leaves it alone while it runs: one timeout covers all
    // changes since it was started.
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
    connect(&saveChartsButton, &QPushButton::clicked, this, &ReadingsWindow::saveCharts);
    connect(&saveChartsAction, &QAction::triggered, this, &ReadingsWindow::saveCharts);
    // The button only changes the view; its text and its own enabled state follow from the view's
    // changed signal, through showExplored().
    connect(&followButton, &QPushButton::clicked, &timeView, &TimeView::fit);
    connect(&betweenButton, &QPushButton::toggled, this, &ReadingsWindow::showBetweenCursors);
    connect(&timeView, &TimeView::changed, this, &ReadingsWindow::showExplored);
    connect(&cursorPair, &CursorPair::changed, this, &ReadingsWindow::showExplored);
    // A view or the cursors moved by a held key: told once, when they stop.
    announceTimer.setSingleShot(true);
    announceTimer.setInterval(500);
    // Moves of the view are announced from this signal, those of the cursors from showExplored().
    // Both share one pending text and one timer.
    connect(&timeView, &TimeView::moved, this, [this] {
        announceSoon(timeView.spanText());
    });
    connect(&announceTimer, &QTimer::timeout, this, [this] {
        announcer.announce(pendingAnnouncement);
    });
    connect(&recordButton, &RecordButton::folderChosen, this, &ReadingsWindow::startRecording);
    connect(&recordButton, &RecordButton::stopAsked, &runRecorder, &ReadingsRecorder::stop);
    // The button follows the recorder's signal rather than its own click, so it shows what the
    // recorder does and not what was asked of it.
    connect(&runRecorder, &ReadingsRecorder::onChanged, &recordButton,
            &RecordButton::showRecording);
    connect(&runRecorder, &ReadingsRecorder::statusChanged, this, &ReadingsWindow::scheduleRefresh);
    connect(&runRecorder, &ReadingsRecorder::failed, &announcer, &Announcer::announce);
    connect(run, &ReadingsRun::readingAdded, this, &ReadingsWindow::takeReading);
    connect(run, &ReadingsRun::queryHanded, this, &ReadingsWindow::scheduleRefresh);
    connect(run, &ReadingsRun::runStarted, this, &ReadingsWindow::restart);
    connect(run, &ReadingsRun::runningChanged, this, &ReadingsWindow::showRunning);
    // The signals tell of later changes only, and a run may be going already, so the first state
    // is fetched by hand. Called directly, showExplored() has no sender and announces nothing.
    showRunning(run->isRunning());
    showExplored();
    // The model is new: its views read it all when they are first shown,
    // and showEvent() fits them then.
    shownChanges = run->changes();
}

// The reply to the last query refreshes at once if 40 ms have passed since the last refresh began;
// other replies wait for the timer. With cycles of 15 ms and a refresh at 0, the replies at 15 and
// 30 ms start or keep the timer and the one at 45 ms refreshes. A hidden window may drop the
// signal, as showEvent() reads the run anew.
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
    // A timer already running is not started again: a steady stream of readings would otherwise
    // put the timeout off for ever.
    if (isVisible() && !refreshTimer.isActive())
        refreshTimer.start();
}

void ReadingsWindow::showEvent(QShowEvent *event) {
    QWidget::showEvent(event);
    refresh();
}

// Leaves the work to refresh(), so a run started while the window is hidden still resets the view
// when it is next shown. The run emits this signal before isRunning() turns true.
void ReadingsWindow::restart() {
    saveNote.clear();
    limitNote.clear();
    viewRestarts = true;
    // Makes the columns fit again at the new run's first reading, even when it replaces a run that
    // was still going.
    columnsFitted = Fit::None;
    scheduleRefresh();
}

void ReadingsWindow::showRunning(bool running) {
    stopButton.setEnabled(running);
    scheduleRefresh();
}

void ReadingsWindow::refresh() {
    // A refresh that came by another way also does the timer's work, so the pending timeout is
    // dropped.
    refreshTimer.stop();
    sinceRefresh.start();
    // A refresh may come from a limit, a save note or the recorder; the model is then left as it
    // is.
    if (run->changes() != shownChanges) {
        shownChanges = run->changes();
        model.refresh();
    }
    // Fitted to the first readings and again at the run's end, not while the numbers change.
    const Fit fit =
        run->isRunning() ? (run->readings() > 0 ? Fit::Running : Fit::None) : Fit::Ended;
    // The columns are fitted when the phase changes: from None to Running at the first reading,
    // then to Ended when the run stops. Before any run the phase is Ended, so the first refresh
    // fits the headers too.
    if (fit != columnsFitted) {
        table.resizeColumnsToContents();
        columnsFitted = fit;
    }
    // A new run follows from its start; in this refresh, so that the charts paint once.
    if (std::exchange(viewRestarts, false))
        timeView.restart();
    // Set before the charts refresh, because they draw the span that this view holds.
    timeView.setRunEnd(run->lastSeconds());
    for (StripChart *chart : charts)
        chart->refresh();
    // Comes before the readout, which reads the limits through its pointer to them.
    limits.update();
    // Needs the model refreshed above: between the cursors, new readings can widen the span that
    // the histograms are given.
    coverHistograms();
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
        // Told only once the run has ended; while it goes, the queries just sent are naturally
        // still waiting for their replies.
        const QString note = ReadingsText::unansweredNote(run->unanswered());
        if (!note.isEmpty())
            text += u' ' + note;
    }
    if (!saveNote.isEmpty())
        text += u' ' + saveNote;
    if (!limitNote.isEmpty())
        text += u' ' + limitNote;
    const QString recording = runRecorder.statusText();
    if (!recording.isEmpty())
        text += u' ' + recording;
    // A fast run refreshes about every 40 ms, mostly with other parts of the window changed, so an
    // equal text is not set again.
    if (text != status.text())
        status.setText(text);
}

// Reads the run itself and not the model, so readings that the window does not show yet are copied
// too.
void ReadingsWindow::copyReadings() {
    QGuiApplication::clipboard()->setText(
        betweenButton.isChecked()
            ? ReadingsText::tabSeparated(*run, cursorPair.low(), cursorPair.high())
            : ReadingsText::tabSeparated(*run));
}

void ReadingsWindow::copyStatistics() {
    // The statistics come from the model, which may lag behind the run by the timer's wait, so it
    // is brought up to date first.
    refresh();
    QGuiApplication::clipboard()->setText(StatisticsText::tabSeparated(model));
}

void ReadingsWindow::clearRow() {
    // Rows count from 0 and queries from 1: row 2 clears query 3. Without a current cell, query 1
    // is cleared.
    const int row = table.currentIndex().isValid() ? table.currentIndex().row() : 0;
    limits.clear(row + 1);
}

// The row anew, and the limits drawn where the readings are.
void ReadingsWindow::showLimits(int query) {
    // A limit that was accepted makes the reason for an earlier refusal out of date.
    limitNote.clear();
    charts[std::size_t(query - 1)]->setLimits(limits.limits(query));
    histograms[std::size_t(query - 1)]->setLimits(limits.limits(query));
    refresh();
}

void ReadingsWindow::refuseLimit(const QString &reason) {
    // Kept in a member because refresh() builds the status text anew; written to the label
    // directly, it would be gone at the next refresh.
    limitNote = reason;
    refresh();
}

void ReadingsWindow::saveReadings() {
    // The first save of the session offers the home folder, later ones the folder of the last file
    // chosen.
    if (saveFolder.isEmpty())
        saveFolder = QDir::homePath();
    // The suggested name carries the run's start time. Before any run that time is an invalid
    // QDateTime, so the present time stands in.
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
    // The steps stop at the first failure. Without commit(), QSaveFile discards its temporary file
    // and the target keeps its old content; write() reports an error as -1.
    const bool saved =
        file.open(QIODevice::WriteOnly) &&
        file.write((betweenButton.isChecked()
                        ? ReadingsText::commaSeparated(*run, cursorPair.low(), cursorPair.high())
                        : ReadingsText::commaSeparated(*run))
                       .toUtf8()) >= 0 &&
        file.commit();
    const QString shownPath = QDir::toNativeSeparators(path);
    saveNote = saved ? tr("Saved to %1.").arg(shownPath)
                     : tr("Could not save %1: %2").arg(shownPath, file.errorString());
    refresh();
    return saved;
}

// The span in view and the cursors: the note above the charts, the controls that act on them,
// and the table's statistics between the cursors.
void ReadingsWindow::showExplored() {
    QString note = timeView.isFollowing() ? tr("Following the run") : timeView.holdingNote();
    const QString placed = cursorPair.readout();
    if (!placed.isEmpty())
        note += QStringLiteral(". ") + tr("Cursors: %1").arg(placed);
    if (note != viewNote.text())
        viewNote.setText(note);
    followButton.setEnabled(!timeView.isFollowing());
    betweenButton.setEnabled(cursorPair.bothPlaced());
    // Unchecking emits toggled, so showBetweenCursors(false) has put the table back on the whole
    // run before the next test reads the button.
    if (!cursorPair.bothPlaced() && betweenButton.isChecked())
        betweenButton.setChecked(false);
    if (betweenButton.isChecked()) {
        model.showBetween(cursorPair.low(), cursorPair.high());
        // Both the view and the cursors call this slot. Only a moved cursor is announced here,
        // since a view that moves is announced from its own signal.
        if (sender() == &cursorPair)
            announceSoon(betweenSummary());
    } else if (sender() == &cursorPair && !placed.isEmpty()) {
        announceSoon(placed);
    }
    coverHistograms();
}

// The histograms cover what the table sums up: the whole run, or the span between the cursors.
void ReadingsWindow::coverHistograms() {
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        HistogramChart *histogram = histograms[std::size_t(query - 1)];
        if (model.showsWholeRun()) {
            histogram->setWholeRun();
        } else {
            // The span is taken from the model and not worked out from the cursors again, so that
            // a histogram counts the same readings as its row in the table.
            const ReadingSpan span = model.readingsSummed(query);
            histogram->setRange(span.from, span.to);
        }
    }
}

// What a screen reader is told of the span: each query's count and mean.
QString ReadingsWindow::betweenSummary() const {
    QLocale locale;
    // Group separators are left out of the spoken mean: in an English locale, 12345.67 and not
    // 12,345.67.
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    QStringList counts;
    for (int query = 1; query <= ReadingsRun::Queries; ++query) {
        const SpanStatistics &stats = model.statistics(query);
        // The count passed to tr() fills %Ln and picks the plural form; arg() then fills in the
        // query number.
        QString text = tr("query %1: %Ln readings", nullptr, int(stats.count())).arg(query);
        // A span without readings has no mean to tell, so its count of 0 stands alone.
        if (stats.count() > 0)
            text += tr(", mean %1").arg(locale.toString(stats.mean(), 'g', 7));
        counts << text;
    }
    return tr("Between cursors, %1").arg(counts.join(QStringLiteral("; ")));
}

// Runs when the operator presses the button and also when showExplored() unchecks it because a
// cursor is gone.
void ReadingsWindow::showBetweenCursors(bool between) {
    if (between && cursorPair.bothPlaced()) {
        model.showBetween(cursorPair.low(), cursorPair.high());
        table.setAccessibleName(tr("Statistics between cursors"));
        announceSoon(betweenSummary());
    } else {
        model.showWholeRun();
        table.setAccessibleName(tr("Statistics"));
    }
    // The model has just changed its span, and the histograms have to follow in both cases.
    coverHistograms();
}

// Each call replaces the text and starts the 500 ms again. A key that repeats every 30 ms thus
// gives one announcement, half a second after its last step, with the final position.
void ReadingsWindow::announceSoon(const QString &message) {
    pendingAnnouncement = message;
    announceTimer.start();
}

void ReadingsWindow::saveCharts() {
    // The first time, charts go where readings were last saved; after that they keep a folder of
    // their own.
    if (chartsFolder.isEmpty())
        chartsFolder = saveFolder.isEmpty() ? QDir::homePath() : saveFolder;
    const QStringList filters = ChartPicture::filters();
    const QString name =
        ChartPicture::svgAvailable() ? QStringLiteral("charts.svg") : QStringLiteral("charts.png");
    const QString path =
        QFileDialog::getSaveFileName(this, tr("Save Charts"), QDir(chartsFolder).filePath(name),
                                     filters.join(QStringLiteral(";;")));
    if (path.isEmpty())
        return;
    chartsFolder = QFileInfo(path).absolutePath();
    saveChartsTo(path);
}

bool ReadingsWindow::saveChartsTo(const QString &path) {
    QString error;
    // The chart area alone is passed, so the picture leaves out the table, the readout and the
    // buttons.
    const bool saved = ChartPicture::save(&chartArea, path, &error);
    const QString shownPath = QDir::toNativeSeparators(path);
    // Shares its note with saveTo(), so the status line tells of the latest save of either kind.
    saveNote = saved ? tr("Saved the charts to %1.").arg(shownPath)
                     : tr("Could not save %1: %2").arg(shownPath, error);
    refresh();
    return saved;
}

void ReadingsWindow::startRecording(const QString &folder) {
    recordButton.setStartFolder(folder);
    // The outcome comes back by signals: the button and the status line follow the recorder's
    // state, and a failure is announced.
    runRecorder.start(folder);
}
