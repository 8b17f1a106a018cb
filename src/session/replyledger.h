#pragma once

// The reply ledger: the interface that the readings and the exchange log both use, kept by the
// measurement session.
//
// Pairs each reply line with the command line that asked for it. An instrument answers each
// command line that holds a query with exactly one reply line, in the order the lines were sent
// (IEEE 488.2's message exchange). A query that errors gets no reply, so every later reply then
// stands one place off; the ledger cannot see that, it can only tell how many still wait.
//
// Bounds, so that a peer cannot make it grow without end:
// - a reply line keeps its first MaxLineBytes bytes (as many as the Answer box holds
//   characters); the rest of it, up to its LF, is dropped, and it still answers one line;
// - at most MaxWaiting lines wait for a reply (and as many for their send completion); past
//   that, the oldest is forgotten, as it would be by an instrument that never answers it.
// Time points are std::chrono::steady_clock's, as the caller gives them.
// The interface is the one agreed for the readings and the exchange log; MaxLineBytes and
// MaxWaiting are the only additions.

#include <QByteArray>
#include <QByteArrayView>

#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

// Who handed a command line to the link.
struct CommandOrigin {
    enum class Kind : quint8 { Single, Query, ForceSrq, ClearError };
    Kind kind = Kind::Single;
    int cycle = 0; // the run's cycle, from 1, for Kind::Query
    int query = 0; // the query box, 1 to 3, for Kind::Query
};

class ReplyLedger {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr qsizetype MaxLineBytes = 1 << 18;
    static constexpr std::size_t MaxWaiting = 1 << 16;

    struct Command {
        QByteArray line; // as handed to the link, without its LF
        CommandOrigin origin;
        Clock::time_point handed;                   // when it was handed to the link
        std::optional<Clock::time_point> completed; // its send completion, once reported
    };
    struct Reply {
        QByteArray line;                // one complete reply line, without its LF (a CR stays)
        std::optional<Command> answers; // empty: nothing asked for it
    };

    // A line expects one reply line when it holds a '?' outside a quoted string
    // ("..." or '...', SCPI string data; a doubled quote inside stays inside).
    static bool expectsReply(QByteArrayView line);

    // Every line that the link accepted (TcpLink::sendData returned true), in order.
    void handed(const QByteArray &line, CommandOrigin origin, Clock::time_point at);
    // The send completion (nothing remaining) of the oldest handed line not yet completed.
    void completed(Clock::time_point at);
    // The bytes of one arrival: each complete line takes the oldest line still waiting for a
    // reply; a partial line is held until its LF comes.
    std::vector<Reply> arrived(const QByteArray &bytes);
    // The connection ended: nothing waits any more, and a partial reply line is dropped.
    void clear();

    // Query lines still waiting for their reply, all of them or those of one origin kind.
    std::size_t waiting() const { return queries.size(); }
    std::size_t waiting(CommandOrigin::Kind kind) const;

private:
    struct Waiting {
        quint64 number = 0; // the line's place among all handed lines
        Command command;
    };
    Reply answer(QByteArray line);
    static void append(QByteArray &line, const char *from, qsizetype size);

    std::deque<Waiting> queries;     // query lines without their reply yet, oldest first
    std::deque<quint64> uncompleted; // handed lines without their send completion, oldest first
    quint64 nextNumber = 0;
    QByteArray partial; // the start of a reply line whose LF has not come
};
