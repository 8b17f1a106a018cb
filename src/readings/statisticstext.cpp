/*
 * Turns a table model into tab-separated text by asking it for its headers and cells in the
 * display role, so that each value reads as the model formats it.
 */
#include "readings/statisticstext.h"

#include <QAbstractItemModel>
#include <QStringList>

namespace {
// A tab or line break inside a value would split its cell or row, so each becomes a space.
QString cell(const QVariant &value) {
    QString text = value.toString();
    text.replace(u'\t', u' ');
    text.replace(u'\n', u' ');
    text.replace(u'\r', u' ');
    return text;
}
} // namespace

QString StatisticsText::tabSeparated(const QAbstractItemModel &model) {
    QString text;
    QStringList header{QString()};
    for (int column = 0; column < model.columnCount(); ++column)
        header << cell(model.headerData(column, Qt::Horizontal));
    text += header.join(u'\t') + u'\n';
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells{cell(model.headerData(row, Qt::Vertical))};
        for (int column = 0; column < model.columnCount(); ++column)
            cells << cell(model.data(model.index(row, column)));
        text += cells.join(u'\t') + u'\n';
    }
    return text;
}
