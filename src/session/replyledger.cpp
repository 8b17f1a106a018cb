/*
 * Keeps two queues that share one numbering: a line handed over joins the queue for send
 * completions, and one that holds a query also joins the queue for replies. Completions and
 * replies each take the front entry, so both must be reported in sending order. A completion time
 * is stored in the waiting query and leaves with its reply.
 */
#include "session/replyledger.h"

#include <algorithm>
#include <utility>

bool ReplyLedger::expectsReply(QByteArrayView line) {
    char quote = 0;
    for (const char c : line) {
        if (quote != 0) {
            // A doubled quote closes the string and opens it again: it stays inside.
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '?') {
            return true;
        }
    }
    return false;
}

void ReplyLedger::handed(const QByteArray &line, CommandOrigin origin, Clock::time_point at) {
    const quint64 number = nextNumber++;
    uncompleted.push_back(number);
    if (uncompleted.size() > MaxWaiting)
        uncompleted.pop_front();
    if (!expectsReply(line))
        return;
    queries.push_back({number, {line, origin, at, std::nullopt}});
    if (queries.size() > MaxWaiting)
        queries.pop_front();
}

void ReplyLedger::completed(Clock::time_point at) {
    if (uncompleted.empty())
        return;
    const quint64 number = uncompleted.front();
    uncompleted.pop_front();
    // Lines are numbered in the order handed, so the waiting queries are sorted by number.
    const auto it = std::lower_bound(queries.begin(), queries.end(), number,
                                     [](const Waiting &waiting, quint64 wanted) {
                                         return waiting.number < wanted;
                                     });
    if (it != queries.end() && it->number == number)
        it->command.completed = at;
}

void ReplyLedger::append(QByteArray &line, const char *from, qsizetype size) {
    // A line never exceeds the limit, so the room left is at least zero and a full line takes
    // nothing more.
    line.append(from, std::min(size, MaxLineBytes - line.size()));
}

ReplyLedger::Reply ReplyLedger::answer(QByteArray line) {
    Reply reply{std::move(line), std::nullopt};
    if (!queries.empty()) {
        reply.answers = std::move(queries.front().command);
        queries.pop_front();
    }
    return reply;
}

std::vector<ReplyLedger::Reply> ReplyLedger::arrived(const QByteArray &bytes) {
    std::vector<Reply> replies;
    qsizetype start = 0;
    for (qsizetype end = bytes.indexOf('\n'); end >= 0; end = bytes.indexOf('\n', start)) {
        // Only the first line takes the held start: "1." held, then "5\n2\n3" arriving, gives
        // "1.5" and "2" and holds "3".
        QByteArray line = std::exchange(partial, {});
        append(line, bytes.constData() + start, end - start);
        replies.push_back(answer(std::move(line)));
        start = end + 1;
    }
    append(partial, bytes.constData() + start, bytes.size() - start);
    return replies;
}

// The numbering runs on, so later lines still sort in order.
void ReplyLedger::clear() {
    queries.clear();
    uncompleted.clear();
    partial.clear();
}

std::size_t ReplyLedger::waiting(CommandOrigin::Kind kind) const {
    return std::size_t(std::count_if(queries.begin(), queries.end(), [kind](const Waiting &w) {
        return w.command.origin.kind == kind;
    }));
}
