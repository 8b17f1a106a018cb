/*
 * Quotes a field only when it needs it: a"b, without a comma, becomes "a""b".
 */
#include "csv/csvfield.h"

QString csvField(const QString &field) {
    if (!field.contains(u',') && !field.contains(u'"') && !field.contains(u'\n') &&
        !field.contains(u'\r'))
        return field;
    QString quoted = field;
    // Doubled before the outer quotes go on, or those would be doubled too.
    quoted.replace(u'"', QLatin1String("\"\""));
    return u'"' + quoted + u'"';
}
