/*
 * Turns log rows into CSV lines and supplies the column names and cell texts that the
 * tab-separated copy uses too.
 */
#include "log/logtext.h"

#include "csv/csvfield.h"

namespace LogText {

// The order must match the ExchangeLog columns, since csvRow() writes cells by column index.
QStringList columnNames() {
    return {QStringLiteral("time"), QStringLiteral("kind"),    QStringLiteral("source"),
            QStringLiteral("text"), QStringLiteral("answers"), QStringLiteral("round_trip_ms")};
}

// The time in full, as a spreadsheet or a script reads it.
QString exportedCell(const LogRow &row, int column) {
    return column == ExchangeLog::Time ? ExchangeLog::isoTime(row.wallTime)
                                       : ExchangeLog::cell(row, column);
}

QString csvHeader() {
    // None of the names holds a comma or quote, so they need no csvField().
    return columnNames().join(u',') + QLatin1String("\r\n");
}

QString csvRow(const LogRow &row) {
    QString text;
    for (int column = 0; column < ExchangeLog::ColumnCount; ++column) {
        if (column > 0)
            text += u',';
        text += csvField(exportedCell(row, column));
    }
    return text + QLatin1String("\r\n");
}

} // namespace LogText
