/*
 * Port 0 lets the system pick a free port, given up on return.
 */
#include "closedport.h"

#include <QHostAddress>
#include <QTcpServer>

quint16 closedLoopbackPort() {
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    return server.serverPort();
}
