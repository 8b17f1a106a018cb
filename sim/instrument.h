#pragma once

// The simulated instrument without any network: command lines in, replies
// and service requests out. Status reporting follows IEEE 488.2 and SCPI.

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>

#include <optional>

class Instrument {
public:
    // Readings are uniformly spread around the nominal values.
    static constexpr double NominalVoltage = 230.0;
    static constexpr double VoltageSpread = 0.5;
    static constexpr double NominalCurrent = 5.0;
    static constexpr double CurrentSpread = 0.05;

    static constexpr int ErrorQueueSize = 10;
    static constexpr quint32 DefaultSeed = 8462;

    // The same seed gives the same readings, so tests can rely on them.
    explicit Instrument(quint32 seed = DefaultSeed);

    // Runs one command line, given without its LF; a trailing CR is ignored.
    // Returns the response message ending with LF, or nothing when the line
    // holds no query.
    QByteArray execute(const QByteArray &line);

    // The framing layer dropped a line longer than it accepts.
    void discardOverlongLine();

    // The status byte each new service request carries (bit 6 set), oldest
    // first; nothing once all have been taken.
    std::optional<quint8> takeServiceRequest();

    // The status byte as *STB? reports it.
    quint8 statusByte() const;

private:
    struct Error {
        int code = 0;
        const char *message = "";
    };
    struct Sample {
        double voltage = 0;
        double current = 0;
    };
    using Handler = QByteArray (Instrument::*)(const QByteArray &parameters);
    struct Command {
        const char *header;
        Handler handler;
    };
    static const Command commands[];

    // path is where a header without a leading ':' starts, updated as the
    // unit's header leaves it.
    void executeUnit(const QByteArray &unit, QByteArray &path, QByteArray &response);
    void queueError(int code, const char *message);
    void raiseServiceRequests();
    quint8 summaryBits() const;
    bool hasNoParameters(const QByteArray &parameters);
    std::optional<quint8> byteParameter(const QByteArray &parameters);
    Sample measure();

    QByteArray identify(const QByteArray &parameters);
    QByteArray reset(const QByteArray &parameters);
    QByteArray clearStatus(const QByteArray &parameters);
    QByteArray setServiceRequestEnable(const QByteArray &parameters);
    QByteArray serviceRequestEnable(const QByteArray &parameters);
    QByteArray readStatusByte(const QByteArray &parameters);
    QByteArray setEventStatusEnable(const QByteArray &parameters);
    QByteArray eventStatusEnable(const QByteArray &parameters);
    QByteArray readEventStatus(const QByteArray &parameters);
    QByteArray operationComplete(const QByteArray &parameters);
    QByteArray queryOperationComplete(const QByteArray &parameters);
    QByteArray selfTest(const QByteArray &parameters);
    QByteArray waitToContinue(const QByteArray &parameters);
    QByteArray nextError(const QByteArray &parameters);
    QByteArray measureVoltage(const QByteArray &parameters);
    QByteArray measureCurrent(const QByteArray &parameters);
    QByteArray measurePower(const QByteArray &parameters);

    static constexpr int MaxServiceRequests = 16;

    quint32 firstSeed = DefaultSeed;
    QRandomGenerator random{DefaultSeed};
    QList<Error> errors;
    QList<quint8> serviceRequests;
    quint8 requestEnable = 0;
    quint8 eventStatus = 0;
    quint8 eventEnable = 0;
    quint8 requestReasons = 0;
    bool messageAvailable = false;
};
