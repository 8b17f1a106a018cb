#include "instrument.h"

#include <QRegularExpression>

namespace {

// Status byte bits (IEEE 488.2).
constexpr quint8 ErrorAvailable = 4;
constexpr quint8 MessageAvailable = 16;
constexpr quint8 EventSummary = 32;
// Added by statusByte() alone; summaryBits() leaves it out.
constexpr quint8 RequestService = 64;

// Standard event status register bits.
constexpr quint8 OperationCompleteEvent = 1;
constexpr quint8 QueryErrorEvent = 4;
constexpr quint8 DeviceErrorEvent = 8;
constexpr quint8 ExecutionErrorEvent = 16;
constexpr quint8 CommandErrorEvent = 32;

// The literals are joined at compile time, so VEXA_SIM_VERSION must itself be a string literal.
constexpr char Identity[] = "Morvane,VEXA-ETH Simulator,SIM-0001," VEXA_SIM_VERSION;

// The event an error of this SCPI class reports.
quint8 eventFor(int code) {
    if (code <= -100 && code > -200)
        return CommandErrorEvent;
    if (code <= -200 && code > -300)
        return ExecutionErrorEvent;
    if (code <= -300 && code > -400)
        return DeviceErrorEvent;
    if (code <= -400 && code > -500)
        return QueryErrorEvent;
    return 0;
}

// '[' ends a node too, because an optional node follows without a separator, as in "ERRor[:NEXT]".
bool endsNode(char c) {
    return c == '\0' || c == '?' || c == ':' || c == '[' || c == ']';
}

// A mnemonic matches the whole node or its short form, the upper-case letters.
bool matchesNode(const char *begin, const char *end, const QByteArray &mnemonic) {
    const auto length = end - begin;
    if (mnemonic.size() == length && qstrnicmp(begin, mnemonic.constData(), length) == 0)
        return true;
    // Short form: lower-case letters of the pattern are skipped and the others must all be used
    // up. "MEASure" accepts "meas" and "measure", but "measu" leaves a letter over and fails.
    qsizetype m = 0;
    for (const char *c = begin; c != end; ++c) {
        if (QChar::isLower(uchar(*c)))
            continue;
        if (m == mnemonic.size() || QChar::toUpper(uchar(mnemonic[m])) != uchar(*c))
            return false;
        ++m;
    }
    return m == mnemonic.size();
}

// Walks a pattern such as "MEASure[:SCALar]:VOLTage?" node by node.
bool matchesFrom(const char *pattern, const QList<QByteArray> &mnemonics, qsizetype m) {
    // A match needs every mnemonic used up when the pattern ends.
    if (*pattern == '\0' || *pattern == '?')
        return m == mnemonics.size();
    const bool optional = *pattern == '[';
    const char *begin = pattern + (optional ? 1 : 0);
    if (*begin == ':')
        ++begin;
    const char *end = begin;
    while (!endsNode(*end))
        ++end;
    const char *next = optional && *end == ']' ? end + 1 : end;
    // An optional node is first left out, then tried. For "MEAS:SCAL:VOLT?", leaving out SCALar
    // sets VOLTage against "SCAL", which fails, so the node is taken after all.
    if (optional && matchesFrom(next, mnemonics, m))
        return true;
    return m < mnemonics.size() && matchesNode(begin, end, mnemonics[m]) &&
           matchesFrom(next, mnemonics, m + 1);
}

// Short and long forms in any case; the leading colon of the root is optional.
bool matchesHeader(const char *pattern, const QByteArray &header,
                   const QList<QByteArray> &mnemonics) {
    // matchesFrom() stops at the '?' without comparing it, so this test is what tells *SRE from
    // *SRE?.
    const bool query = pattern[qstrlen(pattern) - 1] == '?';
    return query == header.endsWith('?') && matchesFrom(pattern, mnemonics, 0);
}

// The mnemonics of a header, without the query mark.
QList<QByteArray> mnemonicsOf(QByteArray header) {
    if (header.endsWith('?'))
        header.chop(1);
    if (header.startsWith(':'))
        header.remove(0, 1);
    // An empty header still gives one empty mnemonic, which matches no node and so ends as an
    // undefined header.
    return header.split(':');
}

// Decimal numeric program data: digits with optional sign, point and exponent.
bool isDecimalNumber(const QByteArray &text) {
    static const QRegularExpression nrf(QRegularExpression::anchoredPattern(
        QStringLiteral("[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?")));
    return nrf.match(QString::fromLatin1(text)).hasMatch();
}

// NR3 with six significant digits, e.g. "+2.30012E+02".
QByteArray nr3(double value) {
    // The precision counts digits after the point, so 5 gives six in all.
    const QByteArray digits = QByteArray::number(value, 'E', 5);
    return digits.startsWith('-') ? digits : '+' + digits;
}

} // namespace

const Instrument::Command Instrument::commands[] = {
    {"*IDN?", &Instrument::identify},
    {"*RST", &Instrument::reset},
    {"*CLS", &Instrument::clearStatus},
    {"*SRE", &Instrument::setServiceRequestEnable},
    {"*SRE?", &Instrument::serviceRequestEnable},
    {"*STB?", &Instrument::readStatusByte},
    {"*ESE", &Instrument::setEventStatusEnable},
    {"*ESE?", &Instrument::eventStatusEnable},
    {"*ESR?", &Instrument::readEventStatus},
    {"*OPC", &Instrument::operationComplete},
    {"*OPC?", &Instrument::queryOperationComplete},
    {"*TST?", &Instrument::selfTest},
    {"*WAI", &Instrument::waitToContinue},
    {"SYSTem:ERRor[:NEXT]?", &Instrument::nextError},
    {"MEASure[:SCALar]:VOLTage[:DC]?", &Instrument::measureVoltage},
    {"MEASure[:SCALar]:CURRent[:DC]?", &Instrument::measureCurrent},
    {"MEASure[:SCALar]:POWer[:DC]?", &Instrument::measurePower},
};

// The seed is kept so that reset() can replay the same readings.
Instrument::Instrument(quint32 seed)
    : firstSeed(seed)
    , random(seed) {}

QByteArray Instrument::execute(const QByteArray &line) {
    QByteArray response;
    // Each line starts at the root of the command tree.
    QByteArray path;
    const QList<QByteArray> units = line.split(';');
    for (const QByteArray &unit : units) {
        executeUnit(unit.trimmed(), path, response);
        raiseServiceRequests();
    }
    // The response is handed over with the return value.
    messageAvailable = false;
    raiseServiceRequests();
    if (!response.isEmpty())
        response += '\n';
    return response;
}

// No execute() call follows for the dropped line, so requests are raised here.
void Instrument::discardOverlongLine() {
    queueError(-223, "Too much data");
    raiseServiceRequests();
}

std::optional<quint8> Instrument::takeServiceRequest() {
    if (serviceRequests.isEmpty())
        return std::nullopt;
    return serviceRequests.takeFirst();
}

quint8 Instrument::statusByte() const {
    const quint8 summary = summaryBits();
    // With *SRE 4 and an error waiting, 4 becomes 68.
    return (summary & requestEnable) != 0 ? quint8(summary | RequestService) : summary;
}

// Units that fail stay in the error queue; the ones after them still run.
//
// SCPI's compound-header rule, as instruments keep it: a header that starts
// with neither ':' nor '*' continues from the path that the previous one
// left, the node above its leaf, so that "MEAS:VOLT?;CURR?" reads
// MEAS:CURR? and "MEAS:VOLT?;MEAS:CURR?" reads MEAS:MEAS:CURR?, which is
// undefined. A leading ':' starts again from the root; common commands
// leave the path as it is. The path is taken as written, even from a header
// that turns out undefined.
void Instrument::executeUnit(const QByteArray &unit, QByteArray &path, QByteArray &response) {
    if (unit.isEmpty())
        return;
    qsizetype end = 0;
    while (end < unit.size() && unit[end] != ' ' && unit[end] != '\t')
        ++end;
    QByteArray header = unit.left(end);
    if (!header.startsWith('*')) {
        if (!header.startsWith(':'))
            header.prepend(path);
        path = header.left(header.lastIndexOf(':') + 1);
    }
    const QByteArray parameters = unit.mid(end).trimmed();
    const QList<QByteArray> mnemonics = mnemonicsOf(header);
    for (const Command &command : commands) {
        if (!matchesHeader(command.header, header, mnemonics))
            continue;
        const QByteArray reply = (this->*command.handler)(parameters);
        if (!reply.isEmpty()) {
            if (!response.isEmpty())
                response += ';';
            response += reply;
            messageAvailable = true;
        }
        return;
    }
    queueError(-113, "Undefined header");
}

// A full queue keeps its oldest entries and reports the loss in its last one.
void Instrument::queueError(int code, const char *message) {
    // The queue keeps only the message pointer, so callers pass string literals. The event bit is
    // set even when the queue is full.
    eventStatus |= eventFor(code);
    if (errors.size() < ErrorQueueSize)
        errors.append({code, message});
    else
        errors.last() = {-350, "Queue overflow"};
}

// A request goes out whenever an enabled status bit newly becomes set.
void Instrument::raiseServiceRequests() {
    const quint8 requesting = summaryBits() & requestEnable;
    // If 4 was set before and 20 is set now, 16 is the new reason. Enabling a bit that is already
    // set counts as well.
    const bool newReason = (requesting & ~requestReasons) != 0;
    requestReasons = requesting;
    // A request that finds the list full is lost, as its reason has already been recorded.
    if (newReason && serviceRequests.size() < MaxServiceRequests)
        serviceRequests.append(statusByte());
}

quint8 Instrument::summaryBits() const {
    quint8 bits = 0;
    if (!errors.isEmpty())
        bits |= ErrorAvailable;
    if (messageAvailable)
        bits |= MessageAvailable;
    if ((eventStatus & eventEnable) != 0)
        bits |= EventSummary;
    return bits;
}

// Queues the error itself, so handlers just return nothing when this is false.
bool Instrument::hasNoParameters(const QByteArray &parameters) {
    if (parameters.isEmpty())
        return true;
    queueError(-108, "Parameter not allowed");
    return false;
}

// An 8-bit register value in NRf form, rounded as IEEE 488.2 asks.
std::optional<quint8> Instrument::byteParameter(const QByteArray &parameters) {
    if (parameters.isEmpty()) {
        queueError(-109, "Missing parameter");
        return std::nullopt;
    }
    if (parameters.contains(',')) {
        queueError(-108, "Parameter not allowed");
        return std::nullopt;
    }
    if (!isDecimalNumber(parameters)) {
        queueError(-104, "Data type error");
        return std::nullopt;
    }
    // Conversion fails only for exponents beyond the range of a double.
    bool ok = false;
    const double value = parameters.toDouble(&ok);
    // 255.4 still rounds to 255, but 255.5 would give 256, which does not fit the register.
    if (!ok || value < -0.5 || value >= 255.5) {
        queueError(-222, "Data out of range");
        return std::nullopt;
    }
    return quint8(qRound(value));
}

// Voltage and current of one moment.
Instrument::Sample Instrument::measure() {
    // generateDouble() lies in [0, 1), so the voltage runs from 229.5 to just under 230.5.
    // Separate statements fix the order of the two draws, which keeps readings repeatable for a
    // seed.
    const double voltage = NominalVoltage + VoltageSpread * (2 * random.generateDouble() - 1);
    const double current = NominalCurrent + CurrentSpread * (2 * random.generateDouble() - 1);
    return {voltage, current};
}

QByteArray Instrument::identify(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? QByteArray(Identity) : QByteArray();
}

// Restarts the simulated source; status reporting is left alone, as with a
// real instrument.
QByteArray Instrument::reset(const QByteArray &parameters) {
    if (hasNoParameters(parameters))
        random.seed(firstSeed);
    return {};
}

QByteArray Instrument::clearStatus(const QByteArray &parameters) {
    // The enable masks and the service requests not yet taken stay as they are.
    if (hasNoParameters(parameters)) {
        errors.clear();
        eventStatus = 0;
    }
    return {};
}

// Bit 6 cannot be enabled: it is the request itself.
QByteArray Instrument::setServiceRequestEnable(const QByteArray &parameters) {
    // A bad parameter leaves the old mask in place; *SRE 255 stores 191.
    if (const auto value = byteParameter(parameters))
        requestEnable = quint8(*value & ~RequestService);
    return {};
}

QByteArray Instrument::serviceRequestEnable(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? QByteArray::number(requestEnable) : QByteArray();
}

QByteArray Instrument::readStatusByte(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? QByteArray::number(statusByte()) : QByteArray();
}

QByteArray Instrument::setEventStatusEnable(const QByteArray &parameters) {
    if (const auto value = byteParameter(parameters))
        eventEnable = *value;
    return {};
}

QByteArray Instrument::eventStatusEnable(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? QByteArray::number(eventEnable) : QByteArray();
}

// Reading the register clears it.
QByteArray Instrument::readEventStatus(const QByteArray &parameters) {
    if (!hasNoParameters(parameters))
        return {};
    const quint8 events = eventStatus;
    eventStatus = 0;
    return QByteArray::number(events);
}

QByteArray Instrument::operationComplete(const QByteArray &parameters) {
    // With *ESE 1 and *SRE 32 this leads to a service request.
    if (hasNoParameters(parameters))
        eventStatus |= OperationCompleteEvent;
    return {};
}

// Every operation completes at once, so the answer is always 1.
QByteArray Instrument::queryOperationComplete(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? QByteArray("1") : QByteArray();
}

// Nothing in a simulation can fail its self-test; 0 is the pass.
QByteArray Instrument::selfTest(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? QByteArray("0") : QByteArray();
}

// Commands run one after the other and complete at once, so there is never
// an operation to wait for; a parameter only queues its error.
QByteArray Instrument::waitToContinue(const QByteArray &parameters) {
    hasNoParameters(parameters);
    return {};
}

QByteArray Instrument::nextError(const QByteArray &parameters) {
    if (!hasNoParameters(parameters))
        return {};
    // Code 0 marks the empty queue, so a client can read until a reply starts with "0,".
    if (errors.isEmpty())
        return "0,\"No error\"";
    const Error error = errors.takeFirst();
    return QByteArray::number(error.code) + ",\"" + error.message + '"';
}

QByteArray Instrument::measureVoltage(const QByteArray &parameters) {
    // The current is drawn too and dropped, so each measuring query advances the generator
    // equally.
    return hasNoParameters(parameters) ? nr3(measure().voltage) : QByteArray();
}

QByteArray Instrument::measureCurrent(const QByteArray &parameters) {
    return hasNoParameters(parameters) ? nr3(measure().current) : QByteArray();
}

QByteArray Instrument::measurePower(const QByteArray &parameters) {
    if (!hasNoParameters(parameters))
        return {};
    // One sample serves both factors; 230 V and 5 A would read "+1.15000E+03".
    const Sample sample = measure();
    return nr3(sample.voltage * sample.current);
}
