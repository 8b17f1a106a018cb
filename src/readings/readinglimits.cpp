/*
 * Judges readings against the limits and turns typed text into limits. edited() runs parse() on
 * the text, sets the side on a copy and returns that copy only if the two limits agree, so a
 * refused edit leaves this object as it was. An empty refusal marks success, including for empty
 * text, which clears the limit.
 */
#include "readings/readinglimits.h"

#include "readings/replynumber.h"

#include <cmath>

ReadingLimits::Judgement ReadingLimits::judge(double value) const {
    // NaN compares false with everything and would otherwise end up Inside. Infinities need no
    // case of their own: +infinity is past any finite high limit, and Inside where no high limit
    // is set.
    if (std::isnan(value))
        return Judgement::Unjudged;
    if (high && value > high->value)
        return Judgement::Above;
    if (low && value < low->value)
        return Judgement::Below;
    return Judgement::Inside;
}

ReadingLimits::Parsed ReadingLimits::parse(const QString &typed) {
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {};
    // Characters that Latin-1 lacks are replaced here, which is why the result is compared with
    // the typed text below.
    const QByteArray latin1 = text.toLatin1();
    const ReplyNumber number = ReplyNumber::parse(latin1);
    // The parser takes the first of a list and a unit after the number; a limit is the number
    // alone, so that "229,5" is never read as 229.
    const bool whole = number.kind != ReplyNumber::Kind::NoNumber &&
                       number.text.size() == latin1.size() && text == QLatin1String(latin1);
    if (!whole) {
        return {std::nullopt,
                tr("A limit is a number such as 230, 229.5 or 2.3E+2, with '.' as the decimal "
                   "point; '%1' is not one.")
                    .arg(text)};
    }
    switch (number.kind) {
    case ReplyNumber::Kind::Value:
        return {Limit{number.value, text}, {}};
    case ReplyNumber::Kind::Overload:
        return {std::nullopt, tr("%1 is the instrument's overload, not a limit.").arg(text)};
    default:
        return {std::nullopt,
                tr("%1 is the instrument's not-a-number, or out of range: not a limit.").arg(text)};
    }
}

std::optional<ReadingLimits> ReadingLimits::edited(Side side, const QString &text,
                                                   QString *refusal) const {
    Parsed parsed = parse(text);
    if (!parsed.refusal.isEmpty()) {
        *refusal = parsed.refusal;
        return std::nullopt;
    }
    ReadingLimits result = *this;
    (side == Side::Low ? result.low : result.high) = std::move(parsed.limit);
    // Equal limits are accepted: with both at 230, a reading of exactly 230 is Inside.
    if (result.low && result.high && result.low->value > result.high->value) {
        *refusal = tr("The low limit %1 would be above the high limit %2.")
                       .arg(result.low->text, result.high->text);
        return std::nullopt;
    }
    return result;
}
