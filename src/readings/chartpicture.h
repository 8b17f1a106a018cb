#pragma once

// The charts as shown, saved as a picture: PNG, or SVG where Qt SVG is built in (VEXA_HAVE_SVG;
// the Windows build may be without it).

#include <QString>
#include <QStringList>

class QWidget;

namespace ChartPicture {

// The file dialog's filters, SVG first where it can be written.
QStringList filters();
bool svgAvailable();
// Renders 'charts' into 'path', SVG for a name ending in .svg, PNG otherwise; a failure leaves
// an earlier file whole and sets 'error'.
bool save(QWidget *charts, const QString &path, QString *error);

} // namespace ChartPicture
