#include "session/measurementsession.h"

#include "link/lineframing.h"
#include "link/tcplink.h"

#include <QDateTime>

MeasurementSession::MeasurementSession(TcpLink *link, QueryText queryText, QObject *parent)
    : QObject(parent)
    , commandLink(link)
    , readQueryBox(std::move(queryText))
    , ResendTimer(this) {
    // Named, so that tests can watch the timer.
    ResendTimer.setObjectName(QStringLiteral("ResendTimer"));
    ResendTimer.setInterval(ResendInterval);
    connect(&ResendTimer, &PreciseTimer::timeout, this, &MeasurementSession::sendFirstQuery);
    connect(link, &TcpLink::sendProgress, this, &MeasurementSession::takeSendProgress);
    connect(link, &TcpLink::dataArrival, this, &MeasurementSession::takeArrival);
    connect(link, &TcpLink::closed, this, &MeasurementSession::connectionEnded);
}

bool MeasurementSession::sendLine(const QString &text, CommandOrigin origin) {
    QByteArray line = Vexa::commandLine(text);
    if (!commandLink->sendData(line))
        return false;
    line.chop(1);
    ledger.handed(line, origin, ReplyLedger::Clock::now());
    exchangeLog.command(line, origin, QDateTime::currentMSecsSinceEpoch());
    if (origin.kind == CommandOrigin::Kind::Query)
        readingsRun.handed(origin.cycle, origin.query, text);
    return true;
}

void MeasurementSession::start(qint16 repeats) {
    vars.RepeatsLeft = repeats;
    runCycle = 1;
    // Replies still due to the run before come first; they are not this run's.
    staleQueryReplies = ledger.waiting(CommandOrigin::Kind::Query);
    readingsRun.start(ReadingsRun::Clock::now(), QDateTime::currentDateTimeUtc());
    vars.SendMode = Vexa::FirstQueryMode;
    ResendTimer.start();
}

void MeasurementSession::leaveRun() {
    vars.SendMode = Vexa::SingleMode;
    ResendTimer.stop();
    readingsRun.finish();
}

// Keeps sending until the completion of a first query stops the timer. A
// tick with no connection sends nothing.
void MeasurementSession::sendFirstQuery() {
    sendLine(readQueryBox(1), {CommandOrigin::Kind::Query, runCycle, 1});
}

// One step per send completion; each box is read when its query is sent.
void MeasurementSession::step() {
    switch (vars.SendMode) {
    case Vexa::FirstQueryMode:
        sendLine(readQueryBox(2), {CommandOrigin::Kind::Query, runCycle, 2});
        ResendTimer.stop();
        vars.SendMode = Vexa::SecondQueryMode;
        break;
    case Vexa::SecondQueryMode:
        sendLine(readQueryBox(3), {CommandOrigin::Kind::Query, runCycle, 3});
        vars.SendMode = Vexa::ThirdQueryMode;
        break;
    case Vexa::ThirdQueryMode:
        if (vars.RepeatsLeft != 0) {
            vars.SendMode = Vexa::FirstQueryMode;
            --vars.RepeatsLeft;
            ++runCycle;
            // Started before the window is touched: its paint and screen-reader
            // updates then fall into the timer's wait instead of lengthening the cycle.
            ResendTimer.start();
            emit cycleStarted();
        } else {
            leaveRun();
            emit runSendsFinished();
        }
        emit cycleSent(vars.RepeatsLeft);
        break;
    }
}

// A run ends with its connection, whoever ended that: its queries, which may
// be any command the operator typed, must not go out unasked on the next
// connection, nor a completion there count as one of its steps.
void MeasurementSession::end() {
    leaveRun();
    stoppedRunSends = 0;
}

// The stop ends the run as a lost connection would, but the connection
// stays: replies to the queries already sent still come. The completions of
// its sends do not say whose they are, so another run waits for the last of
// them, which must not step it.
void MeasurementSession::stop() {
    if (vars.SendMode == Vexa::SingleMode)
        return;
    end();
    stoppedRunSends = commandLink->unfinishedSends();
    if (stoppedRunSends == 0)
        emit runSendsFinished();
}

void MeasurementSession::connecting() {
    ledger.clear();
}

void MeasurementSession::connectionEnded() {
    end();
    ledger.clear();
}

// A send has finished once nothing of it remains; the report does not say
// which send it was, so it goes to whoever is sending now.
void MeasurementSession::takeSendProgress(qint64 /*bytesSent*/, qint64 bytesRemaining) {
    if (bytesRemaining != 0)
        return;
    ledger.completed(ReplyLedger::Clock::now());
    // Sends complete in order, so a stopped run's come first; whatever was
    // sent after the stop waits for its own.
    if (stoppedRunSends != 0) {
        if (--stoppedRunSends == 0)
            emit runSendsFinished();
        return;
    }
    if (vars.SendMode == Vexa::SingleMode)
        emit singleSendCompleted();
    else
        step();
}

// Whatever arrives is shown as it comes, however the stream splits or joins
// the lines; the ledger pairs the complete lines with the lines that asked.
void MeasurementSession::takeArrival() {
    const QByteArray bytes = commandLink->getData();
    emit arrived(bytes);
    const std::vector<ReplyLedger::Reply> replies = ledger.arrived(bytes);
    exchangeLog.replies(replies, QDateTime::currentMSecsSinceEpoch(), ReplyLedger::Clock::now());
    takeReadings(replies);
}

// Replies to a run's queries become readings; Send single, Force SRQ and
// Clear Error replies are paired too, but never become readings.
void MeasurementSession::takeReadings(const std::vector<ReplyLedger::Reply> &replies) {
    if (replies.empty())
        return;
    const auto now = ReadingsRun::Clock::now();
    for (const ReplyLedger::Reply &reply : replies) {
        if (!reply.answers || reply.answers->origin.kind != CommandOrigin::Kind::Query)
            continue;
        if (staleQueryReplies > 0) {
            --staleQueryReplies;
            continue;
        }
        const CommandOrigin &origin = reply.answers->origin;
        // As the Log window shows it: from the line's send completion to this arrival.
        std::optional<ReadingsRun::Clock::duration> roundTrip;
        if (reply.answers->completed)
            roundTrip = now - *reply.answers->completed;
        readingsRun.replied(origin.cycle, origin.query, reply.line, now, roundTrip);
    }
}
