// Which command line each reply line answers, as the Readings and the log see it.

#include "session/replyledger.h"

#include <QTest>

// Feeds a ReplyLedger command lines and reply bytes, and checks which line each reply is paired
// with. One table tests the static check for whether a line expects a reply. A second holds small
// text scripts that pairing() plays into a ledger: originOf() turns a step's tag into an origin,
// and describe() turns each reply back into text to compare. Completion times and the length bound
// don't fit that notation, so their tests call the ledger directly. Each test or row builds its
// own ledger, so no state passes between them.
class TestReplyLedger : public QObject {
    Q_OBJECT

private slots:
    void expectsReply_data();
    void expectsReply();
    void pairing_data();
    void pairing();
    void completion();
    void boundedPartialLine();
};

void TestReplyLedger::expectsReply_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("expects");

    QTest::newRow("query") << QByteArray("meas:volt?") << true;
    QTest::newRow("clear error") << QByteArray("syst:err?") << true;
    QTest::newRow("force srq") << QByteArray("*SRE 4 ; typingerror") << false;
    QTest::newRow("setting") << QByteArray("volt:rang 10") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("compound query") << QByteArray("meas:volt?;curr?") << true;
    QTest::newRow("setting then query") << QByteArray("*CLS;*STB?") << true;
    // From here on the rows check quoting: a ? counts only outside a string.
    QTest::newRow("? in a double-quoted string") << QByteArray("disp:text \"why?\"") << false;
    QTest::newRow("? in a single-quoted string") << QByteArray("disp:text 'why?'") << false;
    // Whether the doubled quote is read as an escape or as a close and reopen, the ? ends up
    // inside the string.
    QTest::newRow("doubled quote stays inside") << QByteArray("disp:text \"a\"\"?\"") << false;
    // A scanner that let either quote character end the string would leave it at the apostrophe
    // and count the ?.
    QTest::newRow("other quote inside a string") << QByteArray("disp:text \"it's?\"") << false;
    QTest::newRow("query after a string") << QByteArray("disp:text \"a?\";*IDN?") << true;
    // An unclosed string runs to the end of the line, so its ? is still text.
    QTest::newRow("unterminated string") << QByteArray("disp:text \"a?") << false;
}

void TestReplyLedger::expectsReply() {
    QFETCH(const QByteArray, line);
    QFETCH(const bool, expects);
    QCOMPARE(ReplyLedger::expectsReply(line), expects);
}

namespace {
// One step of a table row:
//   "S line", "F line", "C line"  a line handed by Send single, Force SRQ, Clear Error;
//   "Qc.q line"                   a line handed by the sequencer, cycle c, query box q;
//   "< bytes"                     an arrival;
//   "end"                         the connection ended.
// Each reply reads "line <- asking line [kind cycle.query]" or "line <- nothing".
QByteArray describe(const ReplyLedger::Reply &reply) {
    if (!reply.answers)
        return reply.line + " <- nothing";
    const CommandOrigin &origin = reply.answers->origin;
    // Indexed by the enum's numeric value, so the order here must follow the declaration of Kind;
    // a new kind needs an entry too.
    static const char *const kinds[] = {"S", "Q", "F", "C"};
    QByteArray kind = kinds[int(origin.kind)];
    // Cycle and query are printed for this kind alone, as originOf() sets them for no other.
    if (origin.kind == CommandOrigin::Kind::Query)
        kind += ' ' + QByteArray::number(origin.cycle) + '.' + QByteArray::number(origin.query);
    return reply.line + " <- " + reply.answers->line + " [" + kind + ']';
}

// The tag must not be empty, as its first character picks the kind. For "Q3.1" the rest splits
// into cycle 3 and query 1; a missing number reads as 0. An unknown letter gives Single, so a
// mistyped tag shows up only as [S] in the replies.
CommandOrigin originOf(const QByteArray &tag) {
    CommandOrigin origin;
    switch (tag.at(0)) {
    case 'Q': {
        origin.kind = CommandOrigin::Kind::Query;
        const QByteArrayList numbers = tag.mid(1).split('.');
        origin.cycle = numbers.value(0).toInt();
        origin.query = numbers.value(1).toInt();
        break;
    }
    case 'F':
        origin.kind = CommandOrigin::Kind::ForceSrq;
        break;
    case 'C':
        origin.kind = CommandOrigin::Kind::ClearError;
        break;
    default:
        origin.kind = CommandOrigin::Kind::Single;
    }
    return origin;
}
} // namespace

void TestReplyLedger::pairing_data() {
    QTest::addColumn<QByteArrayList>("steps");
    QTest::addColumn<QByteArrayList>("replies");
    // The last two columns are counts after the final step: lines still owed a reply, and those
    // among them handed by the sequencer.
    QTest::addColumn<int>("waiting");
    QTest::addColumn<int>("waitingQueries");

    QTest::newRow("queries and settings interleaved")
        << QByteArrayList{"S volt:rang 10", "S meas:volt?", "S *CLS",  "S *IDN?",
                          "< 1.5\n",        "S *RST",       "< VEXA\n"}
        << QByteArrayList{"1.5 <- meas:volt? [S]", "VEXA <- *IDN? [S]"} << 0 << 0;
    // Counting a reply per ? would give the second line, "0", to Q1.1 as well.
    QTest::newRow("compound query gets one line")
        << QByteArrayList{"Q1.1 meas:volt?;curr?", "Q1.2 *STB?", "< 1.5;0.2\n", "< 0\n"}
        << QByteArrayList{"1.5;0.2 <- meas:volt?;curr? [Q 1.1]", "0 <- *STB? [Q 1.2]"} << 0 << 0;
    QTest::newRow("? inside a string expects nothing")
        << QByteArrayList{"S disp:text \"ok?\"", "S *IDN?", "< VEXA\n"}
        << QByteArrayList{"VEXA <- *IDN? [S]"} << 0 << 0;
    QTest::newRow("reply split across reads")
        << QByteArrayList{"Q3.1 meas:volt?", "< +1.2", "< 3E", "< -1\n"}
        << QByteArrayList{"+1.23E-1 <- meas:volt? [Q 3.1]"} << 0 << 0;
    QTest::newRow("several replies in one read")
        << QByteArrayList{"Q1.1 a?", "Q1.2 b?", "Q1.3 c?", "< 1\n2\n3\n"}
        << QByteArrayList{"1 <- a? [Q 1.1]", "2 <- b? [Q 1.2]", "3 <- c? [Q 1.3]"} << 0 << 0;
    QTest::newRow("a line and the start of the next")
        << QByteArrayList{"Q1.1 a?", "Q1.2 b?", "< 1\n2", "< 5\n"}
        << QByteArrayList{"1 <- a? [Q 1.1]", "25 <- b? [Q 1.2]"} << 0 << 0;
    // LF alone ends a reply, so the CR is kept as part of it, and the empty line still uses up b?.
    QTest::newRow("CR stays, empty line answers")
        << QByteArrayList{"S a?", "S b?", "< 1\r\n\n"}
        << QByteArrayList{"1\r <- a? [S]", " <- b? [S]"} << 0 << 0;
    QTest::newRow("reply nobody asked for")
        << QByteArrayList{"S *RST", "< 7\n"} << QByteArrayList{"7 <- nothing"} << 0 << 0;
    // Pairing goes by order alone: when bad? gets no answer, its place is taken by the 2 meant for
    // b?, and c? is left waiting.
    QTest::newRow("unanswered query shifts later replies")
        << QByteArrayList{"Q1.1 bad?", "Q1.2 b?", "Q1.3 c?", "< 2\n3\n"}
        << QByteArrayList{"2 <- bad? [Q 1.1]", "3 <- b? [Q 1.2]"} << 1 << 1;
    // The end must drop both the waiting b? and the partial "2.5"; otherwise the last reply would
    // read "2.57 <- b?".
    QTest::newRow("connection's end empties it")
        << QByteArrayList{"Q1.1 a?", "Q1.2 b?", "< 1\n2.5", "end", "< 7\n"}
        << QByteArrayList{"1 <- a? [Q 1.1]", "7 <- nothing"} << 0 << 0;
    QTest::newRow("new connection after the end")
        << QByteArrayList{"Q1.1 a?", "end", "Q1.1 a?", "< 4\n"} << QByteArrayList{"4 <- a? [Q 1.1]"}
        << 0 << 0;
    // The Force SRQ line expects nothing, so 2 goes to b?. Clear Error was handed between b? and
    // c?, so the third reply is its own and the run's pairing stays intact.
    QTest::newRow("Force SRQ and Clear Error during a run")
        << QByteArrayList{"Q2.1 a?",
                          "F *SRE 4 ; typingerror",
                          "Q2.2 b?",
                          "C syst:err?",
                          "Q2.3 c?",
                          "< 1\n2\n",
                          "< -113,\"Undefined header\"\n",
                          "< 3\n"}
        << QByteArrayList{"1 <- a? [Q 2.1]", "2 <- b? [Q 2.2]",
                          "-113,\"Undefined header\" <- syst:err? [C]", "3 <- c? [Q 2.3]"}
        << 0 << 0;
    QTest::newRow("waiting counted by kind")
        << QByteArrayList{"Q1.1 a?", "C syst:err?", "S *IDN?", "Q1.2 b?"} << QByteArrayList{} << 4
        << 2;
}

void TestReplyLedger::pairing() {
    QFETCH(const QByteArrayList, steps);
    QFETCH(const QByteArrayList, replies);
    QFETCH(const int, waiting);
    QFETCH(const int, waitingQueries);

    ReplyLedger ledger;
    QByteArrayList seen;
    // One time serves all steps, because describe() prints no times.
    const auto now = ReplyLedger::Clock::now();
    for (const QByteArray &step : steps) {
        if (step == "end") {
            ledger.clear();
        } else if (step.startsWith("< ")) {
            for (const ReplyLedger::Reply &reply : ledger.arrived(step.mid(2)))
                seen << describe(reply);
        } else {
            // Only the first space separates tag from line, so "F *SRE 4 ; typingerror" keeps its
            // inner spaces. Every step that is neither "end" nor an arrival needs that space.
            const qsizetype space = step.indexOf(' ');
            ledger.handed(step.mid(space + 1), originOf(step.left(space)), now);
        }
    }
    QCOMPARE(seen, replies);
    QCOMPARE(ledger.waiting(), std::size_t(waiting));
    QCOMPARE(ledger.waiting(CommandOrigin::Kind::Query), std::size_t(waitingQueries));
}

// Completions come in the order lines were handed, settings included, and belong to the line
// itself whether its reply came before or after.
void TestReplyLedger::completion() {
    using namespace std::chrono_literals;
    ReplyLedger ledger;
    const ReplyLedger::Clock::time_point t0{};
    ledger.handed("a?", {}, t0);
    ledger.handed("*CLS", {}, t0 + 1ms);
    ledger.handed("b?", {}, t0 + 2ms);
    ledger.handed("c?", {}, t0 + 3ms);
    ledger.completed(t0 + 10ms); // a?
    ledger.completed(t0 + 11ms); // *CLS
    // Answers a? after its completion and b? before its own, so the two replies differ in whether
    // they carry a completion time.
    std::vector<ReplyLedger::Reply> replies = ledger.arrived("1\n2\n");
    // b? must still use up this completion though its reply is gone; if it were skipped, c? would
    // get 12 ms instead of 13.
    ledger.completed(t0 + 12ms); // b?, already answered
    ledger.completed(t0 + 13ms); // c?
    ledger.completed(t0 + 14ms); // nothing left: ignored
    const std::vector<ReplyLedger::Reply> last = ledger.arrived("3\n");
    replies.insert(replies.end(), last.begin(), last.end());

    QCOMPARE(replies.size(), std::size_t(3));
    QCOMPARE(replies[0].answers->handed, t0);
    QCOMPARE(replies[0].answers->completed, std::optional(t0 + 10ms));
    QCOMPARE(replies[1].answers->line, QByteArray("b?"));
    QCOMPARE(replies[1].answers->handed, t0 + 2ms);
    // The reply was taken before the 12 ms completion, which does not reach back into it.
    QVERIFY(!replies[1].answers->completed);
    QCOMPARE(replies[2].answers->completed, std::optional(t0 + 13ms));
}

// A peer that never sends LF cannot make the held line grow without end, and the overlong line
// still answers one query when its LF comes.
void TestReplyLedger::boundedPartialLine() {
    ReplyLedger ledger;
    ledger.handed("a?", {}, {});
    ledger.handed("b?", {}, {});
    // 64 chunks of 65536 bytes make 4 MiB without an LF. That total must stay at or above
    // MaxLineBytes, or the comparison below fails.
    const QByteArray chunk(1 << 16, 'x');
    for (int i = 0; i < 64; ++i)
        QVERIFY(ledger.arrived(chunk).empty());
    // "yz" arrives past the bound and is dropped, so the kept line is the first MaxLineBytes
    // bytes, all x. The "5" shows that the next line starts afresh and goes to b?.
    const std::vector<ReplyLedger::Reply> replies = ledger.arrived("yz\n5\n");
    QCOMPARE(replies.size(), std::size_t(2));
    QCOMPARE(replies[0].line, QByteArray(ReplyLedger::MaxLineBytes, 'x'));
    QCOMPARE(replies[0].answers->line, QByteArray("a?"));
    QCOMPARE(replies[1].line, QByteArray("5"));
}

// Runs under a QCoreApplication, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestReplyLedger)
#include "tst_replyledger.moc"
