#pragma once

#include "protocol/protocol.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// What the command line asks the window to start with.
struct StartOptions {
    // The instrument's TCP port, to which Connect goes.
    quint16 instrumentPort = Vexa::Port;
    // The UDP port service requests are received on; none binds no port.
    std::optional<quint16> serviceRequestPort = Vexa::Port;
    // What the IP Address box starts with; none leaves the form's example.
    std::optional<QString> address;
    // What goes over the wire is written on stderr, one line per event.
    bool trace = false;
};

// The program ends before it starts: it shows the text (the help, the
// version, or why an argument is refused) and exits with the status.
struct EarlyExit {
    // A refused argument: the status of a usage error, as in BSD's sysexits
    // and GNU's tools.
    static constexpr int BadUsage = 2;

    QString text;
    int status = 0;

    bool isError() const { return status != 0; }
};

// Reads the program's arguments, its own name first, as
// QCoreApplication::arguments() gives them. Qt's own options (-platform,
// -style ...) are let through to QApplication; any other argument that is
// not the program's own is refused, so that a typing error is not silently
// taken for the default.
std::variant<StartOptions, EarlyExit> readCommandLine(const QStringList &arguments);
