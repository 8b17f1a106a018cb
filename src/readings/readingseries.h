#pragma once

// The readings of one query box in one run: each reply to it, as a number and as the
// instrument wrote it, with its cycle and its time since the run started, and its running
// statistics.
//
// About 70 bytes a reading: a record of 32, the number's text in a shared pool, and the
// chart's min-max index. Deques, so that a long run never copies itself to grow.

#include "readings/rangeextremes.h"
#include "readings/replynumber.h"
#include "readings/runningstatistics.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <deque>
#include <limits>

class ReadingSeries {
public:
    struct Reading {
        double seconds = 0; // since the run started
        double value = 0;   // the number; +-infinity for an overload, NaN for no number
        qint32 cycle = 0;
        quint32 textAt = 0; // the number's text, or for no number the reply's start, in the pool
        quint16 textSize = 0;
        ReplyNumber::Kind kind = ReplyNumber::Kind::NoNumber;
        // From the asking line's send completion to the reply's arrival; NaN where unknown.
        // In the record's padding: it costs nothing.
        float roundTripMs = std::numeric_limits<float>::quiet_NaN();
    };
    // Of a reply that is no number, as much is kept as a tooltip can show.
    static constexpr qsizetype KeptReplyBytes = 64;

    // A query line of this box handed to the link; only a line that asks counts as waiting.
    void handed(const QString &text);
    void add(int cycle, double seconds, QByteArrayView reply,
             float roundTripMs = std::numeric_limits<float>::quiet_NaN());

    std::size_t size() const { return readings.size(); }
    const Reading &at(std::size_t i) const { return readings[i]; }
    // The number as the instrument wrote it; for no number, the start of the reply.
    QByteArray text(std::size_t i) const;
    // The first reading after 'seconds', for a chart's columns.
    std::size_t firstAfter(double seconds) const;
    // The first reading at 'seconds' or later, for a span's start.
    std::size_t firstFrom(double seconds) const;
    const RangeExtremes &extremes() const { return valueExtremes; }

    const RunningStatistics &statistics() const { return stats; }
    int overloads() const { return overloadCount; }
    int notANumbers() const { return notANumberCount; }
    // Lines of this box sent in the run that no reply has answered yet.
    int unanswered() const { return std::max(0, askedCount - int(readings.size())); }
    // The text last sent, and whether another text was sent before it in this run.
    QString query() const { return lastQuery; }
    bool queryChanged() const { return changed; }
    bool sent() const { return sentCount > 0; }
    QByteArray unit() const { return seriesUnit; }

private:
    std::deque<Reading> readings;
    std::deque<char> pool;
    RangeExtremes valueExtremes;
    RunningStatistics stats;
    int overloadCount = 0;
    int notANumberCount = 0;
    int askedCount = 0;
    int sentCount = 0;
    QString lastQuery;
    bool changed = false;
    QByteArray seriesUnit;
};
