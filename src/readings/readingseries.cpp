/*
 * Gathers what one query box sent and got back. handed() counts the lines and add() stores a
 * reply; unanswered() is the difference between the lines that ask and the replies stored. add()
 * puts one entry into both the readings and the extremes, so an index means the same reading in
 * each. The two searches by time rely on readings being added in order of their seconds.
 */
#include "readings/readingseries.h"

#include "session/replyledger.h"

#include <QtNumeric>

#include <algorithm>

// The round trip fits in the padding of the record; a larger one costs every reading.
static_assert(sizeof(ReadingSeries::Reading) <= 32);

void ReadingSeries::handed(const QString &text) {
    // Once set, changed stays set, even if the first text is sent again.
    if (sentCount > 0 && text != lastQuery)
        changed = true;
    lastQuery = text;
    ++sentCount;
    // A line that asks nothing is left out, or unanswered() would wait for a reply to it.
    if (ReplyLedger::expectsReply(text.toLatin1()))
        ++askedCount;
}

void ReadingSeries::add(int cycle, double seconds, QByteArrayView reply, float roundTripMs) {
    const ReplyNumber number = ReplyNumber::parse(reply);
    Reading reading;
    reading.roundTripMs = roundTripMs;
    reading.cycle = cycle;
    reading.seconds = seconds;
    reading.kind = number.kind;
    // Stays NaN for the kinds without a number, which the extremes then take as a gap.
    reading.value = qQNaN();
    QByteArrayView kept = number.text;
    switch (number.kind) {
    case ReplyNumber::Kind::Value:
        reading.value = number.value;
        stats.add(number.value);
        // The first unit seen stands for the whole series.
        if (seriesUnit.isEmpty() && !number.unit.isEmpty())
            seriesUnit = number.unit.toByteArray();
        break;
    // Kept out of the running statistics, where an infinity would spoil the mean.
    case ReplyNumber::Kind::Overload:
        reading.value = number.value;
        ++overloadCount;
        break;
    case ReplyNumber::Kind::NotANumber:
        ++notANumberCount;
        break;
    case ReplyNumber::Kind::NoNumber:
        ++notANumberCount;
        kept = reply.first(std::min(reply.size(), KeptReplyBytes));
        break;
    }
    // textSize has 16 bits: a text of 65540 bytes would otherwise be recorded as 4 long.
    kept = kept.first(std::min<qsizetype>(kept.size(), 0xffff));
    reading.textAt = quint32(pool.size());
    reading.textSize = quint16(kept.size());
    pool.insert(pool.end(), kept.begin(), kept.end());
    readings.push_back(reading);
    valueExtremes.append(reading.value);
}

QByteArray ReadingSeries::text(std::size_t i) const {
    const Reading &reading = readings[i];
    QByteArray text(reading.textSize, Qt::Uninitialized);
    std::copy_n(pool.begin() + reading.textAt, reading.textSize, text.begin());
    return text;
}

// With readings at 1, 2, 2 and 3 seconds, 2 gives index 3 here and index 1 from firstFrom(). Both
// give size() when no reading qualifies.
std::size_t ReadingSeries::firstAfter(double seconds) const {
    return std::size_t(std::partition_point(readings.begin(), readings.end(),
                                            [seconds](const Reading &reading) {
                                                return reading.seconds <= seconds;
                                            }) -
                       readings.begin());
}

std::size_t ReadingSeries::firstFrom(double seconds) const {
    return std::size_t(std::partition_point(readings.begin(), readings.end(),
                                            [seconds](const Reading &reading) {
                                                return reading.seconds < seconds;
                                            }) -
                       readings.begin());
}
