// How soon vexa-eth maps its window after its exec, and how much memory it
// holds once idle, each against the floor (startupfloor.cpp), in turns in a
// private desktop session; startup.py measures, and this hands it the
// programs. Arguments go on to startup.py: --rounds N, --before VEXA_ETH.

#include <QCoreApplication>
#include <QProcess>

int main(int argc, char *argv[]) {
    const QCoreApplication app(argc, argv);
    QStringList arguments{QStringLiteral(VEXA_BENCH_DIR "/startup.py"), QStringLiteral("--eth"),
                          QStringLiteral(VEXA_ETH), QStringLiteral("--floor"),
                          QStringLiteral(VEXA_STARTUP_FLOOR)};
    arguments += QCoreApplication::arguments().mid(1);
    QProcess measure;
    measure.setProcessChannelMode(QProcess::ForwardedChannels);
    measure.setInputChannelMode(QProcess::ForwardedInputChannel);
    measure.start(QStringLiteral("python3"), arguments);
    if (!measure.waitForFinished(-1) || measure.exitStatus() != QProcess::NormalExit)
        return 1;
    return measure.exitCode();
}
