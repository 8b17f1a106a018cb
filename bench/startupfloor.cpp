// The floor of bench_startup: what any window of the form's kind costs to
// start. A bare dialog of the main window's size, a label in the form's font,
// and the service-request socket bound as the window binds it; nothing else.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QUdpSocket>

#include <cstdio>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("VEXA_eth sample"));
    dialog.setFont(QFont(QStringLiteral("Liberation Sans"), 8));
    dialog.setFixedSize(774, 417);
    QLabel label(QStringLiteral("VEXA-ETH"), &dialog);
    label.move(16, 16);
    QUdpSocket serviceRequests;
    if (!serviceRequests.bind(QHostAddress::Any, 8462))
        std::fprintf(stderr, "startup_floor: %s\n", qPrintable(serviceRequests.errorString()));
    dialog.show();
    return QApplication::exec();
}
