/*
 * Draws a chart widget into a complete picture in memory, then writes it out in one go. save()
 * picks the format from the name's suffix. Drawing comes before the file is opened, so a picture
 * that cannot be drawn leaves the path untouched. svgAvailable() governs both what filters()
 * offers and what save() accepts.
 */
#include "readings/chartpicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QWidget>

#ifdef VEXA_HAVE_SVG
#include <QSvgGenerator>
#endif

namespace {
QString tr(const char *text) {
    return QCoreApplication::translate("ChartPicture", text);
}

QByteArray svgOf(QWidget *charts) {
#ifdef VEXA_HAVE_SVG
    QBuffer buffer;
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(charts->size());
    generator.setViewBox(QRect(QPoint(), charts->size()));
    generator.setTitle(charts->window()->windowTitle());
    QPainter painter(&generator);
    charts->render(&painter);
    // The generator completes the SVG document when painting ends, so the buffer is read only
    // after this.
    painter.end();
    return buffer.data();
#else
    Q_UNUSED(charts);
    return {};
#endif
}
} // namespace

namespace ChartPicture {

bool svgAvailable() {
#ifdef VEXA_HAVE_SVG
    return true;
#else
    return false;
#endif
}

QStringList filters() {
    QStringList all{tr("PNG pictures (*.png)")};
    if (svgAvailable())
        all.prepend(tr("SVG drawings (*.svg)"));
    return all;
}

bool save(QWidget *charts, const QString &path, QString *error) {
    const bool svg =
        QFileInfo(path).suffix().compare(QStringLiteral("svg"), Qt::CaseInsensitive) == 0;
    // Never PNG bytes under an SVG name.
    if (svg && !svgAvailable()) {
        if (error)
            *error = tr("this build saves the charts as PNG only");
        return false;
    }
    QByteArray bytes;
    if (svg) {
        bytes = svgOf(charts);
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        charts->grab().save(&buffer, "PNG");
    }
    QSaveFile file(path);
    // The order matters: empty bytes stop before the file is opened, and a short write stops
    // before commit(). QSaveFile writes to a temporary file and puts it in the target's place at
    // commit(), which is how an earlier picture survives.
    const bool saved = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) &&
                       file.write(bytes) == bytes.size() && file.commit();
    if (!saved && error)
        *error = bytes.isEmpty() ? tr("the picture could not be drawn") : file.errorString();
    return saved;
}

} // namespace ChartPicture
