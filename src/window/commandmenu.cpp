// The command box's context menu: Qt's own for a text box, and the common
// commands of IEEE 488.2 with the instrument's own (SCPI's error query and
// the readings), to insert into the box.

#include "ui_vexaeth.h"
#include "window/vexaeth.h"

#include <QtGlobal>

namespace {
struct CommonCommand {
    const char *text;
    const char *meaning;
};

constexpr CommonCommand commonCommands[] = {
    {"*IDN?",
     QT_TRANSLATE_NOOP("VexaEth", "ask for maker, model, serial number and firmware version")},
    {"*RST", QT_TRANSLATE_NOOP("VexaEth", "reset the instrument to its default settings")},
    {"*CLS", QT_TRANSLATE_NOOP("VexaEth", "clear the status registers and the error queue")},
    {"*ESR?", QT_TRANSLATE_NOOP("VexaEth", "read and clear the standard event status register")},
    {"*ESE?", QT_TRANSLATE_NOOP("VexaEth", "read the standard event status enable register")},
    {"*SRE?", QT_TRANSLATE_NOOP("VexaEth", "read the service request enable register")},
    {"*SRE 4", QT_TRANSLATE_NOOP("VexaEth", "let a non-empty error queue (status bit 2) request "
                                            "service, as Force SRQ does")},
    {"*STB?", QT_TRANSLATE_NOOP("VexaEth", "read the status byte")},
    {"*OPC?", QT_TRANSLATE_NOOP("VexaEth", "answer 1 once all pending operations are complete")},
    {"*OPC", QT_TRANSLATE_NOOP("VexaEth",
                               "set the operation complete bit once all operations are complete")},
    {"*TST?", QT_TRANSLATE_NOOP("VexaEth", "run the self-test and answer its result, 0 if passed")},
    {"*WAI", QT_TRANSLATE_NOOP("VexaEth", "wait until all pending operations are complete")},
    {"SYST:ERR?", QT_TRANSLATE_NOOP("VexaEth", "read and remove the oldest error in the queue")},
    {"MEAS:VOLT?", QT_TRANSLATE_NOOP("VexaEth", "measure and answer the voltage, in V")},
    {"MEAS:CURR?", QT_TRANSLATE_NOOP("VexaEth", "measure and answer the current, in A")},
    {"MEAS:POW?", QT_TRANSLATE_NOOP("VexaEth", "measure and answer the power, in W")},
};
} // namespace

// Each item holds its command as data; its text may gain a mnemonic from
// the platform.
void VexaEth::addCommonCommands(QMenu &menu) {
    menu.setToolTipsVisible(true);
    for (const CommonCommand &command : commonCommands) {
        const QString text = QLatin1StringView(command.text);
        QAction *item = menu.addAction(text);
        item->setData(text);
        item->setToolTip(QStringLiteral("%1: %2").arg(text, tr(command.meaning)));
    }
}

// A new standard menu each time: Qt sets what it offers (undo, paste) from
// the box's state at that moment.
void VexaEth::showCommandMenu(const QPoint &position) {
    QMenu *menu = ui->Senddata->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    menu->addMenu(&insertCommandMenu);
    menu->popup(ui->Senddata->mapToGlobal(position));
}

// At the cursor, over any selection, as typing would; nothing is sent.
// Where the text before it ends a command, the separator that SCPI wants
// goes first: ';' before a common command, and ";:" before a subsystem
// command, whose header would otherwise continue from the path of the one
// before it.
void VexaEth::insertCommand(const QAction *chosen) {
    const QString command = chosen->data().toString();
    QLineEdit *box = ui->Senddata;
    const int at = box->hasSelectedText() ? box->selectionStart() : box->cursorPosition();
    const QString before = box->text().left(at);
    const bool endsCommand = !before.isEmpty() && !before.back().isSpace() && before.back() != u';';
    QString separator;
    if (endsCommand)
        separator = command.startsWith(u'*') ? QStringLiteral(";") : QStringLiteral(";:");
    // One insert, so that one undo takes both away.
    box->insert(separator + command);
}
