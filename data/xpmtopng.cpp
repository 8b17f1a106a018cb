// Turns the window icon into the PNG that desktop menus take from the
// hicolor theme, so that the XPM stays the one source of the picture.

#include <QCoreApplication>
#include <QImage>
#include <QTextStream>

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    QTextStream errors(stderr);
    if (arguments.size() != 3) {
        errors << "usage: xpmtopng ICON.xpm ICON.png" << Qt::endl;
        return 2;
    }
    const QImage icon(arguments.at(1), "XPM");
    if (icon.isNull()) {
        errors << "xpmtopng: cannot read " << arguments.at(1) << Qt::endl;
        return 1;
    }
    if (!icon.save(arguments.at(2), "PNG")) {
        errors << "xpmtopng: cannot write " << arguments.at(2) << Qt::endl;
        return 1;
    }
    return 0;
}
