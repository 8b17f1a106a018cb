/*
 * Tests each query's readings against its limits, a batch at a time. Each box remembers where
 * judging starts (judgedFrom) and how far it has come (judgedTo). judge() only carries on from
 * judgedTo, while judgeAgain() drops the counts, goes back to judgedFrom and emits changed().
 * Edits and clear() take the second path; update() takes the first and emits nothing.
 */
#include "readings/runlimits.h"

#include "readings/readingsrun.h"

RunLimits::RunLimits(const ReadingsRun *observed, QObject *parent)
    : QObject(parent)
    , run(observed) {
    connect(run, &ReadingsRun::runStarted, this, &RunLimits::restart);
}

void RunLimits::setLimits(int query, const ReadingLimits &limits) {
    box(query).limits = limits;
    judgeAgain(query);
}

QString RunLimits::setLimitText(int query, ReadingLimits::Side side, const QString &text) {
    QString refusal;
    // A refused text yields no limits, so the box is left alone and only the reason goes back.
    if (const std::optional<ReadingLimits> edited = limits(query).edited(side, text, &refusal))
        setLimits(query, *edited);
    return refusal;
}

void RunLimits::clear(int query) {
    Box &cleared = box(query);
    // Moving the start to the present end leaves judgeAgain() nothing to count until new readings
    // arrive.
    cleared.judgedFrom = run->series(query).size();
    judgeAgain(query);
}

void RunLimits::restart() {
    // The old positions index the previous run's readings, so both go back to 0; the limits stay.
    for (Box &each : boxes) {
        each.result = {};
        each.judgedFrom = 0;
        each.judgedTo = 0;
    }
}

void RunLimits::judgeAgain(int query) {
    Box &again = box(query);
    again.result = {};
    again.judgedTo = again.judgedFrom;
    judge(query);
    emit changed(query);
}

void RunLimits::update() {
    for (int query = 1; query <= int(boxes.size()); ++query)
        judge(query);
}

void RunLimits::judge(int query) {
    Box &judged = box(query);
    const ReadingSeries &series = run->series(query);
    if (!judged.limits.any()) {
        // Readings passed over here are not lost: setting a limit later goes through judgeAgain(),
        // which returns to judgedFrom.
        judged.judgedTo = series.size();
        return;
    }
    Result &result = judged.result;
    for (std::size_t i = judged.judgedTo; i < series.size(); ++i) {
        const ReadingSeries::Reading &reading = series.at(i);
        switch (judged.limits.judge(reading.value)) {
        case ReadingLimits::Judgement::Unjudged:
            // This skips the count below, whereas the breaks lead to it, so an unjudged reading
            // leaves the result as it was.
            continue;
        case ReadingLimits::Judgement::Inside:
            break;
        case ReadingLimits::Judgement::Below:
            ++result.below;
            break;
        case ReadingLimits::Judgement::Above:
            ++result.above;
            break;
        }
        ++result.judged;
        // The reading has just been counted, so outside() first exceeds 0 at the first failing
        // one. With a high limit of 10 and readings 5, 12, 13, the cycle of the 12 is kept.
        if (result.outside() > 0 && result.firstFailCycle == 0)
            result.firstFailCycle = reading.cycle;
    }
    judged.judgedTo = series.size();
}

QString RunLimits::verdict(int query) const {
    const Box &judged = box(query);
    if (!judged.limits.any() || judged.result.judged == 0)
        return {};
    if (judged.result.failed())
        return tr("Fail from cycle %1").arg(judged.result.firstFailCycle);
    return tr("Pass");
}
