/*
 * Builds the Log window and joins the exchange log to its table, clipboard, files and recorder.
 * Log rows reach the screen through the table model, whose batches wait while the window is
 * hidden; the recorder listens to the log itself, so hiding the window or filtering does not touch
 * a recording. Copying and saving bring the model up to date first, then read its rows. Two scroll
 * bar signals keep the newest row in sight, and the status line is shared by saving and recording,
 * the latest message replacing the one before.
 */
#include "log/logwindow.h"
#include "log/logtext.h"

#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QSaveFile>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// Entry i belongs to check box kinds[i] and to kindNames[i] in the constructor; a change of order
// has to be made in both lists.
const std::array<LogRow::Kind, 4> AllKinds{LogRow::Kind::Command, LogRow::Kind::Reply,
                                           LogRow::Kind::Link, LogRow::Kind::ServiceRequest};

} // namespace

LogWindow::LogWindow(ExchangeLog *exchangeLog, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , log(exchangeLog)
    , tableModel(exchangeLog)
    , logRecorder(exchangeLog) {
    setWindowTitle(tr("VexaEth log"));
    resize(900, 480);
    // Hidden until shown: the log records, the table waits.
    tableModel.setPaused(true);

    filter.setPlaceholderText(tr("Filter"));
    filter.setAccessibleName(tr("Filter"));
    filter.setToolTip(tr("Show only the rows that contain this text"));
    const std::array<QString, 4> kindNames{tr("Commands"), tr("Replies"), tr("Link"),
                                           tr("Service requests")};
    auto *tools = new QHBoxLayout;
    tools->addWidget(&filter, 1);
    // Each box is checked before its toggled signal is connected: showKinds() reads all four
    // boxes, and the later ones are still null here.
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i] = new QCheckBox(kindNames[i], this);
        kinds[i]->setChecked(true);
        tools->addWidget(kinds[i]);
        connect(kinds[i], &QCheckBox::toggled, this, &LogWindow::showKinds);
    }
    copyButton.setText(tr("&Copy"));
    saveButton.setText(tr("&Save…"));
    clearButton.setText(tr("C&lear"));
    clearButton.setToolTip(tr("Empty the log, and reset the count of dropped rows"));
    tools->addWidget(&copyButton);
    tools->addWidget(&saveButton);
    tools->addWidget(&clearButton);
    // Ctrl+R, as Record Runs… in the Readings window; nothing else here takes it.
    recordButton.setObjectName(QStringLiteral("logRecord"));
    tools->addWidget(&recordButton);

    table.setModel(&tableModel);
    table.setAccessibleName(tr("Exchange log"));
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setWordWrap(false);
    table.setCornerButtonEnabled(false);
    table.verticalHeader()->hide();
    // One fixed height for every row, so that 100,000 of them cost no layout.
    table.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table.verticalHeader()->setDefaultSectionSize(table.fontMetrics().height() + 6);
    QHeaderView *columns = table.horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setStretchLastSection(false);
    const QFontMetrics metrics = table.fontMetrics();
    columns->resizeSection(ExchangeLog::Time,
                           metrics.horizontalAdvance(QStringLiteral("00:00:00.000__")));
    columns->resizeSection(ExchangeLog::Kind,
                           metrics.horizontalAdvance(QStringLiteral("service request__")));
    columns->resizeSection(ExchangeLog::Source,
                           metrics.horizontalAdvance(QStringLiteral("cycle 32768 query 3_")));
    columns->resizeSection(ExchangeLog::Text, metrics.horizontalAdvance(QString(34, u'M')));
    columns->resizeSection(ExchangeLog::Answers, metrics.horizontalAdvance(QString(14, u'M')));
    columns->setSectionResizeMode(ExchangeLog::RoundTrip, QHeaderView::Stretch);

    // Named, so that tests and tools find them.
    filter.setObjectName(QStringLiteral("logFilter"));
    table.setObjectName(QStringLiteral("logTable"));
    status.setObjectName(QStringLiteral("logStatus"));
    counts.setObjectName(QStringLiteral("logCounts"));
    auto *statusLine = new QHBoxLayout;
    status.setTextInteractionFlags(Qt::TextSelectableByMouse);
    statusLine->addWidget(&status, 1);
    statusLine->addWidget(&counts);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addWidget(&table, 1);
    layout->addLayout(statusLine);
    // Wide enough that the last column, which takes what is left, shows its title whole.
    int columnsWidth = columns->sectionSizeHint(ExchangeLog::RoundTrip);
    // Counts on RoundTrip being the last column: the loop adds up those before it.
    for (int column = 0; column < ExchangeLog::RoundTrip; ++column)
        columnsWidth += columns->sectionSize(column);
    const QMargins margins = layout->contentsMargins();
    const int wanted = columnsWidth + table.verticalScrollBar()->sizeHint().width() +
                       2 * table.frameWidth() + margins.left() + margins.right();
    // This can only widen the window: a wanted width of 1040 replaces the 900 set above, one of
    // 850 leaves it.
    resize(std::max(width(), wanted), height());

    copyAction.setShortcut(QKeySequence::Copy);
    copyAction.setShortcutContext(Qt::WindowShortcut);
    // The action sits in no menu, so it has to be added to the window for its shortcut to work.
    addAction(&copyAction);
    saveAction.setShortcut(QKeySequence::Save);
    saveAction.setShortcutContext(Qt::WindowShortcut);
    addAction(&saveAction);
    copyButton.setToolTip(tr("Copy the selected rows, or all, as tab-separated text (%1)")
                              .arg(copyAction.shortcut().toString(QKeySequence::NativeText)));
    saveButton.setToolTip(tr("Save the rows shown as a CSV file (%1)")
                              .arg(saveAction.shortcut().toString(QKeySequence::NativeText)));

    // The rows first, for the keys and for a screen reader.
    table.setFocus();

    connect(&copyAction, &QAction::triggered, this, &LogWindow::copyRows);
    connect(&copyButton, &QPushButton::clicked, this, &LogWindow::copyRows);
    connect(&saveAction, &QAction::triggered, this, &LogWindow::chooseFile);
    connect(&saveButton, &QPushButton::clicked, this, &LogWindow::chooseFile);
    connect(&clearButton, &QPushButton::clicked, this, &LogWindow::clearLog);
    // The button's requests go to the recorder, and its state comes back from onChanged, so a
    // start that creates no file never reports a running recording.
    connect(&recordButton, &RecordButton::folderChosen, &logRecorder, &LogRecorder::start);
    connect(&recordButton, &RecordButton::stopAsked, &logRecorder, &LogRecorder::stop);
    connect(&logRecorder, &LogRecorder::onChanged, &recordButton, &RecordButton::showRecording);
    connect(&logRecorder, &LogRecorder::statusChanged, this, &LogWindow::showRecordingStatus);
    connect(&logRecorder, &LogRecorder::failed, &announcer, &Announcer::announce);
    connect(&filter, &QLineEdit::textChanged, &tableModel, &LogTableModel::setFilterText);
    QScrollBar *scroll = table.verticalScrollBar();
    connect(scroll, &QScrollBar::rangeChanged, this, &LogWindow::keepFollowing);
    connect(scroll, &QScrollBar::valueChanged, this, &LogWindow::noteScroll);
    connect(&tableModel, &QAbstractItemModel::rowsInserted, this, &LogWindow::showCounts);
    connect(&tableModel, &QAbstractItemModel::rowsRemoved, this, &LogWindow::showCounts);
    connect(&tableModel, &QAbstractItemModel::modelReset, this, &LogWindow::showCounts);
    // The model filled itself in its constructor, before these connections, so the first counts
    // are set by hand.
    showCounts();
}

QString LogWindow::copiedText() const {
    QStringList lines;
    lines.append(LogText::columnNames().join(u'\t'));
    for (const int row : rowsToTake()) {
        QStringList cells;
        for (int column = 0; column < ExchangeLog::ColumnCount; ++column)
            cells.append(LogText::exportedCell(tableModel.logRow(row), column));
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n') + u'\n';
}

QByteArray LogWindow::csv() const {
    QString text = LogText::csvHeader();
    for (int row = 0; row < tableModel.rowCount(); ++row)
        text += LogText::csvRow(tableModel.logRow(row));
    return text.toUtf8();
}

bool LogWindow::saveTo(const QString &fileName) {
    // Rows the log has dropped leave the model and waiting ones join it, so csv() asks the log
    // only for serial numbers it still holds.
    tableModel.update();
    QSaveFile file(fileName);
    const QByteArray bytes = csv();
    // The checks run in order and stop at the first failure. QSaveFile writes to a temporary file
    // and replaces the target only in commit(), so a short write leaves an existing file as it
    // was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        // Both texts go into one arg() call, so a file name containing %2 is not taken for a
        // placeholder.
        status.setText(tr("Not saved: %1: %2").arg(fileName, file.errorString()));
        return false;
    }
    status.setText(tr("Saved %1 rows to %2").arg(tableModel.rowCount()).arg(fileName));
    return true;
}

void LogWindow::showEvent(QShowEvent *event) {
    // The clear button's icon costs more time and memory than the rest of
    // the window together: taken when first shown, not at the program's start.
    filter.setClearButtonEnabled(true);
    tableModel.setPaused(false);
    QWidget::showEvent(event);
}

void LogWindow::hideEvent(QHideEvent *event) {
    QWidget::hideEvent(event);
    tableModel.setPaused(true);
}

void LogWindow::copyRows() {
    // Brings in rows still waiting for the batch timer, and drops lost ones before their cells are
    // read.
    tableModel.update();
    QGuiApplication::clipboard()->setText(copiedText());
}

// The dialog of Qt's own, not a nested event loop: the link goes on meanwhile.
void LogWindow::chooseFile() {
    auto *dialog = new QFileDialog(this, tr("Save Log"), QString(), tr("CSV files (*.csv)"));
    // open() returns at once, so the dialog outlives this call and has to delete itself when
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("csv"));
    // The free name is worked out for the folder the dialog opens in; only its last part is
    // suggested, and the operator may still change folder.
    dialog->selectFile(
        QFileInfo(RecordFile::freeName(
                      dialog->directory().absolutePath(),
                      RecordFile::stem(QStringLiteral("log"), QDateTime::currentDateTime())))
            .fileName());
    connect(dialog, &QFileDialog::fileSelected, this, &LogWindow::saveTo);
    dialog->open();
}

void LogWindow::clearLog() {
    log->clear();
    status.clear();
}

// The table grew (or shrank): the end stays in sight while following.
void LogWindow::keepFollowing(int /*minimum*/, int maximum) {
    // Setting the value calls noteScroll() with value equal to the maximum, so following stays
    // true: a range growing from 500 to 520 moves the view to 520.
    if (following)
        table.verticalScrollBar()->setValue(maximum);
}

void LogWindow::noteScroll(int value) {
    // With the maximum at 520, scrolling to 519 ends the following and returning to 520 resumes
    // it.
    following = value == table.verticalScrollBar()->maximum();
}

void LogWindow::showKinds() {
    // All four are passed on at each toggle; setKindShown() returns early for the unchanged ones,
    // so the rows are filtered once.
    for (std::size_t i = 0; i < kinds.size(); ++i)
        tableModel.setKindShown(AllKinds[i], kinds[i]->isChecked());
}

void LogWindow::showCounts() {
    counts.setText(tr("%1 of %2 rows, %3 dropped")
                       .arg(tableModel.rowCount())
                       .arg(log->size())
                       .arg(log->dropped()));
}

std::vector<int> LogWindow::rowsToTake() const {
    std::vector<int> rows;
    if (const QItemSelectionModel *selection = table.selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            rows.push_back(index.row());
    }
    // selectedRows() promises no order, so sorting puts the rows back in table order.
    std::sort(rows.begin(), rows.end());
    // Nothing selected means everything shown: for a table of 3 rows, iota fills in 0, 1, 2.
    if (rows.empty()) {
        rows.resize(std::size_t(tableModel.rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
    }
    return rows;
}

void LogWindow::showRecordingStatus() {
    // statusText() still answers after stop(), since the recorder keeps its finished RecordFile
    // until the next start.
    status.setText(logRecorder.statusText());
}
