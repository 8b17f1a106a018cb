// CommandHistory on its own: what it keeps of the lines sent, and the walk
// that Up and Down make through them.

#include "window/commandhistory.h"

#include <QTest>

#include <optional>

namespace {

// One call, and what it must give; add() gives nothing.
struct Step {
    enum Kind { Add, Older, Newer } kind = Add;
    QString text; // the line added, or the text shown for older()
    // No value means that the call must give nothing, which is not the same as giving an empty
    // text.
    std::optional<QString> result;
};
using Steps = QList<Step>;

Step add(const QString &line) {
    return {Step::Add, line, std::nullopt};
}
// The text shown is what the box holds when Up is pressed. It matters twice: as the unfinished
// line to come back to, and as a line to pass over.
Step older(const QString &shown, const QString &result) {
    return {Step::Older, shown, result};
}
Step nothingOlder(const QString &shown) {
    return {Step::Older, shown, std::nullopt};
}
Step newer(const QString &result) {
    return {Step::Newer, QString(), result};
}
Step nothingNewer() {
    return {Step::Newer, QString(), std::nullopt};
}

// The quotes let a failure message tell an empty line from no line at all.
QString shown(const std::optional<QString> &result) {
    return result ? u'"' + *result + u'"' : QStringLiteral("nothing");
}

} // namespace

// Lets a whole list of steps travel as one value in a test table's column.
Q_DECLARE_METATYPE(Steps)

class TestCommandHistory : public QObject {
    Q_OBJECT

private slots:
    void walk_data();
    void walk();
};

void TestCommandHistory::walk_data() {
    QTest::addColumn<Steps>("steps");

    QTest::newRow("empty") << Steps{nothingOlder(QString()), nothingNewer()};
    QTest::newRow("back to the oldest and forward to the unfinished line")
        << Steps{add("*IDN?"),
                 add("MEAS:VOLT?"),
                 add("*STB?"),
                 older("VOLT", "*STB?"),
                 older("*STB?", "MEAS:VOLT?"),
                 older("MEAS:VOLT?", "*IDN?"),
                 nothingOlder("*IDN?"),
                 newer("MEAS:VOLT?"),
                 newer("*STB?"),
                 newer("VOLT"),
                 nothingNewer()};
    QTest::newRow("empty line not kept")
        << Steps{add("*IDN?"), add(QString()), older(QString(), "*IDN?"), nothingOlder("*IDN?")};
    // Blanks and case stay as typed, and a line of one blank is kept, unlike an empty one.
    QTest::newRow("lines kept exactly as sent")
        << Steps{add("  *idn? "), add(" "), older(QString(), " "), older(" ", "  *idn? ")};
    QTest::newRow("the newest again not kept twice")
        << Steps{add("*STB?"), add("*STB?"), older(QString(), "*STB?"), nothingOlder("*STB?")};
    // Only a repeat of the newest line is dropped. Here another line lies between, so the walk
    // meets the same text twice.
    QTest::newRow("a line sent again later kept again")
        << Steps{add("*STB?"),           add("*CLS"),
                 add("*STB?"),           older(QString(), "*STB?"),
                 older("*STB?", "*CLS"), older("*CLS", "*STB?"),
                 nothingOlder("*STB?")};
    // After a send the box still shows the line: the first Up must change it.
    QTest::newRow("the line shown passed over")
        << Steps{add("*IDN?"),   add("*STB?"),   older("*STB?", "*IDN?"),
                 newer("*STB?"), newer("*STB?"), nothingNewer()};
    QTest::newRow("the only line, shown") << Steps{add("*IDN?"), nothingOlder("*IDN?")};
    // The walk stands at C when the box is edited to read B. Giving B would change nothing on the
    // screen, so the walk passes over it to A.
    QTest::newRow("a line edited during the walk into the one before")
        << Steps{add("A"), add("B"), add("C"), older(QString(), "C"), older("B", "A")};
    // The add in mid-walk drops both the place reached and the unfinished "typed": nothing is
    // newer, and the next Up starts from the line just sent.
    QTest::newRow("a send ends the walk")
        << Steps{add("*IDN?"),          add("*STB?"),   older("typed", "*STB?"),
                 add("*CLS"),           nothingNewer(), older(QString(), "*CLS"),
                 older("*CLS", "*STB?")};
    QTest::newRow("nothing newer before a walk")
        << Steps{add("*IDN?"), nothingNewer(), older("half", "*IDN?"), newer("half")};
    // Once "half" is back in the box the walk is over, so the next Up starts again at the newest
    // line.
    QTest::newRow("down at the unfinished line ends the walk")
        << Steps{add("*IDN?"), older("half", "*IDN?"), newer("half"), nothingNewer(),
                 older("half", "*IDN?")};

    // One line more than it holds: the first goes, the others stay in order.
    Steps full;
    // Runs up to and including Capacity, which adds one line too many. With a capacity of 3 it
    // would add 0, 1, 2 and 3, and the walk back would give 3, 2, 1 and then nothing.
    for (qsizetype i = 0; i <= CommandHistory::Capacity; ++i)
        full.append(add(QString::number(i)));
    // Starts as an empty box, then follows the walk: each line given is the text shown at the next
    // Up.
    QString shownText;
    for (qsizetype i = CommandHistory::Capacity; i >= 1; --i) {
        full.append(older(shownText, QString::number(i)));
        shownText = QString::number(i);
    }
    full.append(nothingOlder(shownText));
    QTest::newRow("full: the oldest goes") << full;
}

void TestCommandHistory::walk() {
    QFETCH(const Steps, steps);

    // One history for the whole row, since each step depends on those before it.
    CommandHistory history;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        std::optional<QString> result;
        switch (step.kind) {
        case Step::Add:
            history.add(step.text);
            // Goes on to the next step, as there is no result to compare.
            continue;
        case Step::Older:
            result = history.older(step.text);
            break;
        case Step::Newer:
            result = history.newer();
            break;
        }
        // The first wrong step ends the row, because later ones would only repeat the error. Steps
        // are counted from 1 in the message, and both texts are filled in together, so a percent
        // sign in the first cannot take the place of the second.
        if (result != step.result)
            QFAIL(qPrintable(QStringLiteral("step %1: %2 instead of %3")
                                 .arg(i + 1)
                                 .arg(shown(result), shown(step.result))));
    }
}

QTEST_GUILESS_MAIN(TestCommandHistory)
#include "tst_commandhistory.moc"
