#include "vexaeth.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vexa-eth"));
    QApplication::setApplicationVersion(QStringLiteral(PROJECT_VERSION));

    VexaEth window;
    window.show();
    return QApplication::exec();
}
