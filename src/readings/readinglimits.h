#pragma once

// A query's low and high limits, each optional, as the operator typed them into the statistics
// table. A limit is read by the replies' own parser (IEEE 488.2 NR1, NR2 or NR3), so that a
// limit and a reading spell numbers alike; an overload or a not-a-number is no limit.
//
// A reading is judged against them as a meter's limit test does: a number past a limit is
// outside (a limit itself is inside), an overload is outside on its side (+9.9E37 above any
// high limit, -9.9E37 below any low one), and a not-a-number is neither inside nor outside.

#include <QCoreApplication>
#include <QString>

#include <optional>

struct ReadingLimits {
    Q_DECLARE_TR_FUNCTIONS(ReadingLimits)

public:
    enum class Side : quint8 { Low, High };
    enum class Judgement : quint8 { Inside, Below, Above, Unjudged };

    struct Limit {
        double value = 0;
        QString text; // as typed, trimmed
    };
    std::optional<Limit> low;
    std::optional<Limit> high;

    bool any() const { return low || high; }
    const std::optional<Limit> &limit(Side side) const { return side == Side::Low ? low : high; }
    // value: a reading's value, +-infinity for an overload, NaN for no number.
    Judgement judge(double value) const;

    // A limit read from its text; empty text is no limit. On refusal, why, in words.
    struct Parsed {
        std::optional<Limit> limit;
        QString refusal;
    };
    static Parsed parse(const QString &typed);
    // The limits with one side set from its text, or nothing and why that text is refused in
    // 'refusal'; a low limit above the high one is refused too.
    std::optional<ReadingLimits> edited(Side side, const QString &text, QString *refusal) const;
};
