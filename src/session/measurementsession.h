#pragma once

#include "log/exchangelog.h"
#include "readings/readingsrun.h"
#include "session/replyledger.h"
#include "session/publicvars.h"
#include "timing/precisetimer.h"

#include <QObject>

#include <functional>

class TcpLink;

// The measurement sequence and the books of every exchange on the command
// link: three queries sent back to back, the cycle repeated as many more
// times as asked; each line handed to the link and each reply that arrives
// told to the ledger, the readings and the exchange log. Qt Core only: the
// window shows what it reports and wires its controls to it.
//
// The first query of each cycle waits for a tick of the resend timer; each
// later step follows the completion of the previous send. A run ends with
// its connection, and its stop keeps the connection.
class MeasurementSession : public QObject {
    Q_OBJECT

public:
    // The text of query box 1 to 3, read as that query is sent.
    using QueryText = std::function<QString(int query)>;

    // The resend timer's interval, in ms: how often the first query of a
    // cycle is sent until one goes out.
    static constexpr int ResendInterval = 10;

    MeasurementSession(TcpLink *link, QueryText queryText, QObject *parent = nullptr);

    const PublicVars &publicvars() const { return vars; }
    bool isRunning() const { return vars.SendMode != Vexa::SingleMode; }
    // The replies to the queries of the last run, as numbers.
    ReadingsRun &readings() { return readingsRun; }
    const ReadingsRun &readings() const { return readingsRun; }
    // Every command, reply and link event from the start.
    ExchangeLog &log() { return exchangeLog; }
    const ExchangeLog &log() const { return exchangeLog; }

    // Hands a line to the link, and tells the ledger, the readings and the
    // log who sent it; false if the link did not take it.
    bool sendLine(const QString &text, CommandOrigin origin);

    // Starts a run of 1 + repeats cycles; the first query goes out at the
    // resend timer's next tick.
    void start(qint16 repeats);
    // A single command is about to be sent: a run still sending ends here,
    // and must not go on sending its first query.
    void leaveRun();
    // Ends a run as a lost connection does, and keeps the connection.
    void stop();
    // A new connection is being made: nothing of an earlier one waits for a reply.
    void connecting();
    // The connection ended, whoever ended it: a run ends, nothing waits.
    void connectionEnded();

signals:
    // Each reply's bytes as they came, before the ledger reads them.
    void arrived(const QByteArray &bytes);
    // The last send of a single command has gone out.
    void singleSendCompleted();
    // A new cycle of the run is under way, its first query still to be sent.
    void cycleStarted();
    // A cycle's last query has gone out; RepeatsLeft is now repeatsLeft.
    void cycleSent(qint16 repeatsLeft);
    // No send of a run is left unfinished: another run may start.
    void runSendsFinished();

private:
    void sendFirstQuery();
    void step();
    void end();
    void takeSendProgress(qint64 bytesSent, qint64 bytesRemaining);
    void takeArrival();
    void takeReadings(const std::vector<ReplyLedger::Reply> &replies);

    TcpLink *commandLink;
    QueryText readQueryBox;
    PreciseTimer ResendTimer;
    PublicVars vars;
    // Completions still due for the sends of a stopped run: they end no
    // step, and another run waits for the last of them.
    std::size_t stoppedRunSends = 0;
    // Each reply matched to the line that asked for it.
    ReplyLedger ledger;
    ReadingsRun readingsRun{this};
    // The cycle of the run now sending, from 1.
    int runCycle = 0;
    // Query replies still due to the run before this one when it started.
    std::size_t staleQueryReplies = 0;
    ExchangeLog exchangeLog{ExchangeLog::Capacity, this};
};
