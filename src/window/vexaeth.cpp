#include "window/vexaeth.h"
#include "accessibility/answerboxaccessible.h"
#include "accessibility/lineeditaccessible.h"
#include "link/lineframing.h"
#include "readings/readingswindow.h"
#include "ui_vexaeth.h"

#include "log/logwindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QIntValidator>
#include <QKeyEvent>
#include <QTimer>

#include "vexaeth.xpm"

VexaEth::VexaEth(quint16 instrumentPort, std::optional<quint16> serviceRequestPort,
                 const Vexa::LinkTiming &linkTiming, std::chrono::milliseconds serviceRequestWait,
                 QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::VexaEth>())
    , vexa_eth_tcp(instrumentPort, linkTiming, this)
    // Without a port the socket is never bound.
    , vexa_eth_udp(serviceRequestPort.value_or(0), this)
    , session(
          &vexa_eth_tcp,
          [this](int query) {
              return queryText(query);
          },
          this) {
    setUpForm();
    nameChildren();
    setUpServiceRequestWatch(serviceRequestWait);
    setUpActions();
    setUpCommandBox();
    wireControls();
    setUpScreenReaders();
    wireLinks();
    if (serviceRequestPort)
        listenForServiceRequests();
    else
        declineServiceRequests();
    ui->Connect->setFocus();
}

// The form as drawn, and what the drawing cannot say.
void VexaEth::setUpForm() {
    // Before the boxes are made: Qt keeps the first interface it makes for
    // a widget, and setupUi makes one when it names a box.
    AnswerBoxAccessible::installFactory();
    LineEditAccessible::installFactory(staticMetaObject);
    ui->setupUi(this);
#ifdef Q_OS_WIN
    // The form was drawn in "MS Sans Serif", which Windows maps to its
    // Microsoft Sans Serif. Elsewhere (Linux, macOS) the form's Liberation
    // Sans stays: it has Arial's metrics and is there on every Debian desktop.
    QFont formFont = font();
    formFont.setFamily(QStringLiteral("MS Sans Serif"));
    setFont(formFont);
#endif
    // A main window, not a transient dialog: it can be minimised, and its
    // fixed layout keeps it at one size.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // From the XPM built in, read as it stands: a file name would make Qt
    // load every image plugin to find one that reads it.
    setWindowIcon(QIcon(QPixmap(vexaeth_xpm)));
    setFixedSize(size());
    takeDigitsOnlyInRepeat();
    // A line edit reports its first caret position when it first gets the
    // focus, just before the focus itself, and a screen reader then takes
    // the focus as known and never says the box's name. The status byte
    // box is the one that starts empty, with no caret position yet.
    ui->STBRegBox->setCursorPosition(0);
}

// Only what Send Multiple accepts can be typed: digits, without the group
// separators that the user's locale would let through.
void VexaEth::takeDigitsOnlyInRepeat() {
    auto *repeatCount = new QIntValidator(0, 32767, ui->RepeatCounter);
    QLocale digitsOnly = QLocale::c();
    digitsOnly.setNumberOptions(QLocale::RejectGroupSeparator);
    repeatCount->setLocale(digitsOnly);
    ui->RepeatCounter->setValidator(repeatCount);
}

// Named children, so that tests can watch the sockets and the timers (the
// session names its ResendTimer).
void VexaEth::nameChildren() {
    vexa_eth_tcp.setObjectName(QStringLiteral("vexa_eth_tcp"));
    vexa_eth_udp.setObjectName(QStringLiteral("vexa_eth_udp"));
    serviceRequestWatch.setObjectName(QStringLiteral("serviceRequestWatch"));
}

void VexaEth::setUpServiceRequestWatch(std::chrono::milliseconds wait) {
    serviceRequestWatch.setSingleShot(true);
    serviceRequestWatch.setInterval(wait);
    // A coarse timer may fire up to 5 % early, and the hint names the time.
    serviceRequestWatch.setTimerType(Qt::PreciseTimer);
}

// An action with its text and shortcut, working within context.
void VexaEth::setUpAction(QAction &action, const QString &text, const QKeySequence &shortcut,
                          Qt::ShortcutContext context) {
    action.setText(text);
    action.setShortcut(shortcut);
    action.setShortcutContext(context);
}

// The Answer box is disabled, so the window opens its menu, and the
// shortcuts work wherever the focus is: Copy Answer, and the Readings and
// Log windows.
void VexaEth::setUpActions() {
    setUpAction(copyAnswerAction, tr("Copy Answer"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C),
                Qt::WindowShortcut);
    copyAnswerAction.setEnabled(!ui->ReceiveData->isEmpty());
    setUpAction(showReadingsAction, tr("Show Readings"),
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), Qt::WindowShortcut);
    setUpAction(showLogAction, tr("Show Log"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_L),
                Qt::WindowShortcut);
    for (QAction *action : {&copyAnswerAction, &showReadingsAction, &showLogAction}) {
        addAction(action);
        answerMenu.addAction(action);
    }
    explainSendMultiple();
}

// Up and Down recall only while the command box has the focus; Qt's menu for
// the box has the common commands added (commandmenu.cpp).
void VexaEth::setUpCommandBox() {
    setUpAction(recallOlderAction, tr("Recall older command"), QKeySequence(Qt::Key_Up),
                Qt::WidgetShortcut);
    ui->Senddata->addAction(&recallOlderAction);
    setUpAction(recallNewerAction, tr("Recall newer command"), QKeySequence(Qt::Key_Down),
                Qt::WidgetShortcut);
    ui->Senddata->addAction(&recallNewerAction);
    ui->Senddata->setContextMenuPolicy(Qt::CustomContextMenu);
    insertCommandMenu.setTitle(tr("&Insert command"));
    addCommonCommands(insertCommandMenu);
}

void VexaEth::wireControls() {
    connect(ui->Connect, &QPushButton::clicked, this, &VexaEth::connectToInstrument);
    connect(ui->Disconnect, &QPushButton::clicked, this, &VexaEth::disconnectFromInstrument);
    connect(ui->SendTCPSingle, &QPushButton::clicked, this, &VexaEth::sendSingleCommand);
    connect(ui->ForceInt, &QPushButton::clicked, this, &VexaEth::forceServiceRequest);
    connect(ui->ClearError, &QPushButton::clicked, this, &VexaEth::clearError);
    connect(ui->SendTCPMultiple, &QPushButton::clicked, this, &VexaEth::startSequence);
    connect(&serviceRequestWatch, &QTimer::timeout, this, &VexaEth::explainSilence);
    connect(&recallOlderAction, &QAction::triggered, this, &VexaEth::recallOlderCommand);
    connect(&recallNewerAction, &QAction::triggered, this, &VexaEth::recallNewerCommand);
    connect(ui->Senddata, &QWidget::customContextMenuRequested, this, &VexaEth::showCommandMenu);
    connect(&insertCommandMenu, &QMenu::triggered, this, &VexaEth::insertCommand);
    connect(&copyAnswerAction, &QAction::triggered, this, &VexaEth::copyAnswer);
    connect(&showLogAction, &QAction::triggered, this, &VexaEth::showLog);
    connect(&showReadingsAction, &QAction::triggered, this, &VexaEth::showReadings);
    connect(ui->ReceiveData, &AnswerBox::hasTextChanged, &copyAnswerAction, &QAction::setEnabled);
}

void VexaEth::setUpScreenReaders() {
    AnswerBoxAccessible::announceChangesOf(ui->ReceiveData);
    replyAnnouncer = std::make_unique<ReplyAnnouncer>(&announcer, ui->ReceiveData);
    // Where the focus waits while an action button is disabled: the box its
    // action works on, and for Disconnect the address to connect to next.
    using Return = FocusKeeper::Return;
    focusKeeper.keep(ui->Connect, ui->Senddata, Return::Never);
    focusKeeper.keep(ui->Disconnect, ui->ipaddress, Return::Never);
    focusKeeper.keep(ui->SendTCPSingle, ui->Senddata, Return::WhenEnabled);
    focusKeeper.keep(ui->SendTCPMultiple, ui->SendMultiple1, Return::WhenEnabled);
    focusKeeper.keep(ui->ForceInt, ui->STBRegBox, Return::Never);
    focusKeeper.keep(ui->ClearError, ui->STBRegBox, Return::Never);
}

// The links and the session, to what the window shows of them.
void VexaEth::wireLinks() {
    connect(&vexa_eth_tcp, &TcpLink::connected, this, &VexaEth::showConnected);
    connect(&vexa_eth_tcp, &TcpLink::connectFailed, this, &VexaEth::showFailedAttempt);
    connect(&vexa_eth_tcp, &TcpLink::closed, this, &VexaEth::showLoss);
    connect(&session, &MeasurementSession::arrived, this, &VexaEth::showReply);
    connect(&session, &MeasurementSession::singleSendCompleted, this, &VexaEth::enableSendSingle);
    connect(&session, &MeasurementSession::cycleStarted, this, &VexaEth::startCycle);
    connect(&session, &MeasurementSession::cycleSent, this, &VexaEth::showRepeatsLeft);
    connect(&session, &MeasurementSession::runSendsFinished, this, &VexaEth::enableSendMultiple);
    connect(&vexa_eth_udp, &UdpLink::dataArrival, this, &VexaEth::showServiceRequest);
    // The log's reading of the links' events, beside the trace's.
    connect(&vexa_eth_tcp, &TcpLink::happened, &session.log(), &ExchangeLog::record);
    connect(&vexa_eth_udp, &UdpLink::happened, &session.log(), &ExchangeLog::record);
}

VexaEth::~VexaEth() = default;

void VexaEth::setInstrumentAddress(const QString &address) {
    ui->ipaddress->setText(address);
}

quint16 VexaEth::serviceRequestPort() const {
    return vexa_eth_udp.isBound() ? vexa_eth_udp.localPort() : quint16(0);
}

void VexaEth::keyPressEvent(QKeyEvent *event) {
    // A dialog closes on Escape; this window ends only when it is closed.
    // Escape stops a measurement run instead (an open notice takes it first).
    if (event->matches(QKeySequence::Cancel)) {
        if (session.isRunning()) {
            stopSequence();
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QDialog::keyPressEvent(event);
}

// A copy started right after this one closes must find the service-request
// port free, whatever the program's end may still wait for. The Readings and
// Log windows are windows of their own, not children (they must not count
// among this window's controls, nor show in its grab), so they are closed
// here too.
void VexaEth::closeEvent(QCloseEvent *event) {
    QDialog::closeEvent(event);
    if (!event->isAccepted())
        return;
    vexa_eth_udp.close();
    // Each recording's last rows go to its file now; their syncs run on the
    // files' threads while the program ends, and its destructors wait for them.
    if (readingsWindow) {
        readingsWindow->endRecording();
        readingsWindow->close();
    }
    if (logWindow) {
        logWindow->endRecording();
        logWindow->close();
    }
}

// The form is on the screen first; the child windows are made in the next
// pass of the event loop, before any key can reach them.
void VexaEth::paintEvent(QPaintEvent *event) {
    QDialog::paintEvent(event);
    if (!childWindowsDue && !readingsWindow) {
        childWindowsDue = true;
        QTimer::singleShot(0, this, &VexaEth::makeChildWindows);
    }
}
