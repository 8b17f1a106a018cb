/*
 * Puts the newest reading of a series into text, once for the eye and once for a screen reader.
 * Both functions choose by the reading's kind, and spoken() takes its digits from value(), so the
 * two agree. value() leaves out the unit, which its caller has to add.
 */
#include "readings/readouttext.h"

#include "readings/readingseries.h"

#include <QCoreApplication>
#include <QLocale>

namespace {
// Free functions have no tr() of their own; this one looks texts up in the "ReadoutText" context.
QString tr(const char *text) {
    return QCoreApplication::translate("ReadoutText", text);
}
} // namespace

QString ReadoutText::value(const ReadingSeries &series) {
    if (series.size() == 0)
        return {};
    const ReadingSeries::Reading &latest = series.at(series.size() - 1);
    switch (latest.kind) {
    case ReplyNumber::Kind::Value: {
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        // 230.0012 becomes 230.001.
        return locale.toString(latest.value, 'g', 6);
    }
    case ReplyNumber::Kind::Overload:
        return QStringLiteral("OVLD");
    default:
        return QStringLiteral("----");
    }
}

QString ReadoutText::spoken(int query, const ReadingSeries &series, bool failed) {
    QString reading;
    if (series.size() == 0) {
        reading = tr("no reading");
    } else {
        switch (series.at(series.size() - 1).kind) {
        case ReplyNumber::Kind::Value:
            reading = value(series);
            if (!series.unit().isEmpty())
                reading += u' ' + QString::fromLatin1(series.unit());
            break;
        case ReplyNumber::Kind::Overload:
            // The sign is spoken here, although value() gives the same "OVLD" for both directions.
            reading =
                series.at(series.size() - 1).value < 0 ? tr("negative overload") : tr("overload");
            break;
        default:
            reading = tr("not a number");
            break;
        }
    }
    // The reading is filled in last, so a % in its unit cannot be taken for a place marker.
    QString text = tr("Query %1: %2").arg(query).arg(reading);
    if (failed)
        text += tr(", Fail");
    return text;
}
