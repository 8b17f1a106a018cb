// Turns the window icon into the PNG that desktop menus take from the
// hicolor theme, or into the ICO that a Windows executable embeds, so that
// the XPM stays the one source of the picture.

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QList>
#include <QTextStream>
#include <QtEndian>

namespace {

QByteArray pngOf(const QImage &image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void appendLittleEndian16(QByteArray &bytes, int value) {
    char field[2];
    qToLittleEndian(quint16(value), field);
    bytes.append(field, sizeof field);
}

void appendLittleEndian32(QByteArray &bytes, qsizetype value) {
    char field[4];
    qToLittleEndian(quint32(value), field);
    bytes.append(field, sizeof field);
}

// An ICO file of PNG images (as Windows reads them since Vista): the sizes
// Explorer and the taskbar ask for. The pixel art is scaled up without
// smoothing and down with it.
QByteArray icoOf(const QImage &icon) {
    const QList<int> sizes{16, 32, 48, 256};
    QList<QByteArray> images;
    for (const int size : sizes) {
        const Qt::TransformationMode mode =
            size < icon.width() ? Qt::SmoothTransformation : Qt::FastTransformation;
        images.append(pngOf(icon.convertToFormat(QImage::Format_ARGB32)
                                .scaled(size, size, Qt::IgnoreAspectRatio, mode)));
    }
    QByteArray ico;
    appendLittleEndian16(ico, 0); // reserved
    appendLittleEndian16(ico, 1); // an icon, not a cursor
    appendLittleEndian16(ico, int(sizes.size()));
    qsizetype offset = 6 + 16 * sizes.size();
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        ico.append(char(sizes.at(i) % 256)); // 0 stands for 256
        ico.append(char(sizes.at(i) % 256));
        ico.append(char(0));           // no palette
        ico.append(char(0));           // reserved
        appendLittleEndian16(ico, 1);  // colour planes
        appendLittleEndian16(ico, 32); // bits per pixel
        appendLittleEndian32(ico, images.at(i).size());
        appendLittleEndian32(ico, offset);
        offset += images.at(i).size();
    }
    for (const QByteArray &image : images)
        ico.append(image);
    return ico;
}

bool write(const QImage &icon, const QString &path) {
    if (!path.endsWith(QLatin1String(".ico")))
        return icon.save(path, "PNG");
    QFile file(path);
    const QByteArray ico = icoOf(icon);
    return file.open(QIODevice::WriteOnly) && file.write(ico) == ico.size() && file.flush();
}

} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 3) {
        errors << "usage: xpmtopng ICON.xpm ICON.png|ICON.ico" << Qt::endl;
        return 2;
    }
    const QImage icon(arguments.at(1), "XPM");
    if (icon.isNull()) {
        errors << "xpmtopng: cannot read " << arguments.at(1) << Qt::endl;
        return 1;
    }
    if (!write(icon, arguments.at(2))) {
        errors << "xpmtopng: cannot write " << arguments.at(2) << Qt::endl;
        return 1;
    }
    return 0;
}
