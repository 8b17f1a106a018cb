// Replies are whatever the instrument, or anything posing as it, sends; command
// lines are whatever the operator typed. The ledger must pair the k-th reply line
// with the k-th line that asks, however the stream split the replies, and keep
// each reply line as it came (up to its bound). Each reply read as a number must
// be what its own text spells, never a 0 made of junk, and the run's statistics
// must count exactly the numbers.
//
// Input: one byte that shapes the split into arrivals, then command lines
// (LF-separated) up to the first NUL, then the reply bytes.

#include "property.h"
#include "readings/readingseries.h"
#include "session/replyledger.h"
#include "readings/replynumber.h"

#include <QList>

#include <cmath>

namespace {

QList<QByteArray> arrivals(const QByteArray &bytes, quint8 shape) {
    QList<QByteArray> pieces;
    quint32 state = shape;
    for (qsizetype at = 0; at < bytes.size();) {
        state = state * 1103515245u + 12345u;
        const qsizetype length = 1 + qsizetype((state >> 16) % (quint32(shape) + 1));
        pieces.append(bytes.mid(at, length));
        at += length;
    }
    return pieces;
}

bool numberCharacter(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'E' || c == 'e';
}

bool letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void checkNumber(const QByteArray &reply) {
    const ReplyNumber number = ReplyNumber::parse(reply);
    if (number.kind == ReplyNumber::Kind::NoNumber) {
        require(number.text.isEmpty() && number.unit.isEmpty(), "no number has no text");
        return;
    }
    require(!number.text.isEmpty(), "a number has its text");
    for (const char c : number.text)
        require(numberCharacter(c), "a number's text is made of a number's characters");
    for (const char c : number.unit)
        require(letter(c), "a unit is made of letters");
    require(number.text.data() >= reply.constData() &&
                number.unit.data() >= number.text.data() + number.text.size(),
            "the text and then the unit, in the reply");
    // Read again from what it found, the number is the same.
    const QByteArray again = number.text.toByteArray() + number.unit.toByteArray();
    const ReplyNumber reread = ReplyNumber::parse(again);
    require(reread.kind == number.kind && reread.text == number.text && reread.unit == number.unit,
            "a number reads the same from its own text");
    bool ok = false;
    const double spelled = number.text.toDouble(&ok);
    switch (number.kind) {
    case ReplyNumber::Kind::Value:
        require(ok && std::isfinite(number.value) && number.value == spelled,
                "a value is what its text spells");
        require(std::fabs(spelled) != 9.9e37 && spelled != 9.91e37, "special values are special");
        break;
    case ReplyNumber::Kind::Overload:
        require(std::isinf(number.value) && std::fabs(spelled) == 9.9e37,
                "an overload spells 9.9E37");
        break;
    case ReplyNumber::Kind::NotANumber:
        require(!ok || spelled == 9.91e37, "not a number spells 9.91E37 or is out of range");
        break;
    case ReplyNumber::Kind::NoNumber:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size < 1)
        return 0;
    const quint8 shape = data[0];
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size) - 1);
    const qsizetype split = rest.indexOf('\0');
    const QByteArray commands = split < 0 ? rest : rest.left(split);
    const QByteArray replies = split < 0 ? QByteArray() : rest.mid(split + 1);

    ReplyLedger ledger;
    QList<QByteArray> asking;
    int handed = 0;
    for (const QByteArray &line : commands.split('\n')) {
        CommandOrigin origin;
        origin.kind = CommandOrigin::Kind(handed % 4);
        origin.cycle = handed / 3 + 1;
        origin.query = handed % 3 + 1;
        ledger.handed(line, origin, {});
        if (handed % 2 == 0)
            ledger.completed({});
        ++handed;
        const bool asks = ReplyLedger::expectsReply(line);
        if (!line.contains('?'))
            require(!asks, "a line without '?' asks nothing");
        else if (!line.contains('"') && !line.contains('\''))
            require(asks, "a '?' outside any quote asks");
        if (asks)
            asking.append(line);
    }
    require(ledger.waiting() == std::size_t(asking.size()), "each asking line waits");

    QList<QByteArray> lines = replies.split('\n');
    lines.removeLast(); // the partial line, or the empty rest after the last LF
    std::vector<ReplyLedger::Reply> paired;
    for (const QByteArray &piece : arrivals(replies, shape)) {
        std::vector<ReplyLedger::Reply> more = ledger.arrived(piece);
        paired.insert(paired.end(), more.begin(), more.end());
    }
    require(paired.size() == std::size_t(lines.size()), "one reply for each LF");
    ReadingSeries series;
    std::size_t values = 0;
    for (std::size_t i = 0; i < paired.size(); ++i) {
        const ReplyLedger::Reply &reply = paired[i];
        require(reply.line == lines[qsizetype(i)].left(ReplyLedger::MaxLineBytes),
                "a reply line is kept as it came");
        if (qsizetype(i) < asking.size())
            require(reply.answers && reply.answers->line == asking[qsizetype(i)],
                    "the k-th reply answers the k-th asking line");
        else
            require(!reply.answers, "a reply beyond the asking lines answers nothing");
        checkNumber(reply.line);
        series.add(int(i) + 1, double(i), reply.line);
        if (ReplyNumber::parse(reply.line).kind == ReplyNumber::Kind::Value)
            ++values;
    }
    require(series.statistics().count() == values, "the statistics count exactly the numbers");
    require(series.statistics().count() + std::size_t(series.overloads()) +
                    std::size_t(series.notANumbers()) ==
                series.size(),
            "every reading is a number, an overload or not a number");
    require(ledger.waiting() == std::size_t(std::max<qsizetype>(0, asking.size() - lines.size())),
            "what is left waits");
    ledger.clear();
    require(ledger.waiting() == 0 && ledger.arrived("\n").front().answers == std::nullopt,
            "nothing waits after the connection's end");
    return 0;
}
