#pragma once

#include "accessibility/announcer.h"
#include "accessibility/focuskeeper.h"
#include "accessibility/replyannouncer.h"
#include "link/tcplink.h"
#include "link/udplink.h"
#include "protocol/protocol.h"
#include "session/measurementsession.h"
#include "window/commandhistory.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QPointer>

#include <chrono>
#include <memory>
#include <optional>

class LogWindow;
class QMessageBox;
class ReadingsWindow;

namespace Ui {
class VexaEth;
}

// The program's one window. Each handler serves one control or socket
// event; the constructor wires them all, and each group lives in its own
// file: connection.cpp, singlecommand.cpp, commandrecall.cpp, commandmenu.cpp,
// servicerequest.cpp, sequencer.cpp, copyanswer.cpp, childwindows.cpp. The
// measurement sequence and the books of the exchange are the session's
// (session/measurementsession.h).
//
// A QDialog, because only a dialog gives Enter to its default button,
// Send single.
//
// The widget and member names (vexa_eth_tcp, ResendTimer, Senddata,
// ForceInt ...) are kept as the instrument's programmers know them; names
// new to this program are camelCase beside them (connectToInstrument,
// showReadingsAction ...).
class VexaEth : public QDialog {
    Q_OBJECT

public:
    // Connect goes to instrumentPort. Service requests are received on
    // serviceRequestPort, on a free port if it is 0, or not at all if none.
    // A Force SRQ that brings no service request within serviceRequestWait
    // is explained in the STB Register box's tooltip.
    explicit VexaEth(quint16 instrumentPort = Vexa::Port,
                     std::optional<quint16> serviceRequestPort = Vexa::Port,
                     const Vexa::LinkTiming &linkTiming = {},
                     std::chrono::milliseconds serviceRequestWait = std::chrono::seconds(2),
                     QWidget *parent = nullptr);
    ~VexaEth() override;

    // The resend timer's interval, in ms: how often the first query of a
    // measurement cycle is sent until one goes out.
    static constexpr int ResendInterval = MeasurementSession::ResendInterval;

    // Puts the instrument's address into the IP box, in place of the form's
    // example; Connect still waits for the operator.
    void setInstrumentAddress(const QString &address);

    const PublicVars &publicvars() const { return session.publicvars(); }
    // The replies to the queries of the last Send Multiple, as numbers.
    const ReadingsRun &readings() const { return session.readings(); }
    // The UDP port service requests are received on, or 0 if none is bound.
    quint16 serviceRequestPort() const;

public slots:
    // Ends a measurement run as a lost connection does, and keeps the
    // connection: Escape in the window, or any Stop run control.
    void stopSequence();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // The constructor's steps, in order.
    void setUpForm();
    void takeDigitsOnlyInRepeat();
    void nameChildren();
    void setUpServiceRequestWatch(std::chrono::milliseconds wait);
    static void setUpAction(QAction &action, const QString &text, const QKeySequence &shortcut,
                            Qt::ShortcutContext context);
    void setUpActions();
    void setUpCommandBox();
    void wireControls();
    void setUpScreenReaders();
    void wireLinks();

    // Connection control
    void connectToInstrument();
    void disconnectFromInstrument();
    void showConnected();
    void showDisconnected();
    void showFailedAttempt(const QString &reason);
    void showLoss(const QString &cause);
    void tellLinkState(const QString &text);

    // Single command and the Answer box
    void sendSingleCommand();
    void enableSendSingle();
    void showReply(const QByteArray &arrival);

    // The command box's recall and menu
    void recallOlderCommand();
    void recallNewerCommand();
    static void addCommonCommands(QMenu &menu);
    void showCommandMenu(const QPoint &position);
    void insertCommand(const QAction *chosen);

    // Service requests and the error queue
    void listenForServiceRequests();
    void declineServiceRequests();
    void showServiceRequest();
    void openServiceRequestNotice();
    void showPendingServiceRequest();
    void forceServiceRequest();
    void explainSilence();
    void describeStatusByte();
    void clearError();
    void tellRepliesOfCommand();

    // Measurement sequence
    void startSequence();
    static QString repeatRefusal(const QString &text);
    QString queryText(int query) const;
    void startCycle();
    void showRepeatsLeft(qint16 repeatsLeft);
    void enableSendMultiple();
    void explainSendMultiple();

    // Copy Answer
    void copyAnswer();

    // The Readings and Log windows, made after the form's first paint.
    void makeChildWindows();
    template<typename Window> void showChildWindow(const std::unique_ptr<Window> &window);
    void showReadings();
    void showLog();

    std::unique_ptr<Ui::VexaEth> ui;
    TcpLink vexa_eth_tcp;
    UdpLink vexa_eth_udp;
    // The measurement sequence, with its ResendTimer, and the books of every
    // exchange: the ledger, the readings and the log.
    MeasurementSession session;

    // What Send single has handed to the link in this run, for Up and Down
    // in the command box.
    CommandHistory sentCommands;
    QAction recallOlderAction{this};
    QAction recallNewerAction{this};
    // The command box's own menu is made anew each time; this submenu stays.
    QMenu insertCommandMenu{this};

    // Service-request notices never nest: one open, and at most one more to show.
    QPointer<QMessageBox> serviceRequestNotice;
    bool serviceRequestNoticePending = false;
    // Runs from a Force SRQ until a service request comes; if none does,
    // the STB Register box says why that may be, until the next one.
    QTimer serviceRequestWatch{this};
    // What the STB Register box's tooltip is made of (describeStatusByte()):
    // the byte it shows, why no request can come, why none came.
    std::optional<quint8> shownStatus;
    QString serviceRequestsRefused;
    QString silence;

    // Puts the Answer box's text on the clipboard, from the box's context
    // menu or from its shortcut anywhere in the window.
    QAction copyAnswerAction{this};
    QMenu answerMenu{this};

    // The Readings and Log windows show the session's readings and log.
    QAction showReadingsAction{this};
    std::unique_ptr<ReadingsWindow> readingsWindow;
    QAction showLogAction{this};
    std::unique_ptr<LogWindow> logWindow;
    // makeChildWindows() is queued by the first paint.
    bool childWindowsDue = false;

    // For screen readers: what changed, told without a key (announcer.h,
    // replyannouncer.h), and the focus kept off the other action buttons
    // when one disables itself (focuskeeper.h).
    Announcer announcer{this};
    std::unique_ptr<ReplyAnnouncer> replyAnnouncer;
    FocusKeeper focusKeeper{this};
};
