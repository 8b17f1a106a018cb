// The command box's context menu: Qt's own line-edit items and the common
// commands, which go into the box at the cursor and are not sent.

#include "patience.h"
#include "scriptedpeer.h"
#include "windowfixture.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <memory>

// Opens the command box's context menu with real mouse clicks on a connected form, chooses from
// its submenu and checks what lands in the box. The tests build on one chain: a right click opens
// the menu, a click on its submenu item opens the commands, and a click on a command inserts it.
// Each step waits for its popup and gives null if none comes, so a caller has to check before
// going on. The peer at the other end shows that choosing a command sends nothing by itself.
class TestCommandMenu : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offersTheStandardItems();
    void offersTheCommonCommands();
    void inserts_data();
    void inserts();
    void closedMenuGoes();

private:
    QLineEdit *commandBox() const { return fixture->edit("Senddata"); }
    // Right-clicks the command box as the window system would and returns
    // the menu that opens.
    QMenu *openMenu();
    // Opens the submenu of the open menu.
    static QMenu *openInsertCommand(QMenu *menu);

    // Declared before the window, so that it is destroyed after it.
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<WindowFixture> fixture;
};

namespace {
// The commands in the order the submenu must show them; the test compares the two lists whole, so
// order counts.
const QStringList &commonCommands() {
    static const QStringList commands{
        "*IDN?", "*RST", "*CLS",  "*ESR?", "*ESE?",     "*SRE?",      "*SRE 4",     "*STB?",
        "*OPC?", "*OPC", "*TST?", "*WAI",  "SYST:ERR?", "MEAS:VOLT?", "MEAS:CURR?", "MEAS:POW?"};
    return commands;
}

// The active popup is the one opened last, so with the submenu open this gives the submenu and not
// the menu under it. A popup that is no menu gives null.
QMenu *shownPopup() {
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    return menu && menu->isVisible() ? menu : nullptr;
}

QAction *insertCommandItem(const QMenu *menu) {
    const QList<QAction *> items = menu->actions();
    for (QAction *item : items) {
        // The icon text is the item's text without the mnemonic's ampersand, so the comparison
        // holds whichever letter is underlined.
        if (item->menu() && item->iconText() == QLatin1String("Insert command"))
            return item;
    }
    return nullptr;
}
} // namespace

void TestCommandMenu::init() {
    peer = std::make_unique<ScriptedPeer>();
    fixture = std::make_unique<WindowFixture>(peer->port());
    QVERIFY(fixture->activate());
    // The insert test ends with a real send, which needs a connection.
    QVERIFY(fixture->connectToLoopback());
    QTRY_VERIFY_WITH_TIMEOUT(peer->hasClient(), Patience);
}

void TestCommandMenu::cleanup() {
    // A test that fails halfway leaves its menu open, and the next test could take that for its
    // own.
    if (QMenu *menu = shownPopup())
        menu->close();
    fixture.reset();
    peer.reset();
}

QMenu *TestCommandMenu::openMenu() {
    // The click goes to the window and not to the box, so the box's centre has to be given in the
    // window's coordinates.
    const QPoint at = commandBox()->mapTo(&fixture->window, commandBox()->rect().center());
    // Qt makes the context menu event from a right click that arrives at the window; a click sent
    // straight to the box would open no menu.
    QTest::mouseClick(fixture->window.windowHandle(), Qt::RightButton, {}, at);
    QMenu *menu = nullptr;
    // The condition also stores the menu it finds, so the pointer is good once the wait succeeds.
    return QTest::qWaitFor(
               [&menu] {
                   return (menu = shownPopup()) != nullptr;
               },
               Patience)
               ? menu
               : nullptr;
}

QMenu *TestCommandMenu::openInsertCommand(QMenu *menu) {
    QAction *item = insertCommandItem(menu);
    if (!item)
        return nullptr;
    // The item's geometry is in the menu's own coordinates, so the click can go straight to the
    // menu.
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    QMenu *submenu = item->menu();
    // Waits for this very submenu, since the parent menu is already a visible popup and would
    // satisfy a looser check.
    return QTest::qWaitFor(
               [submenu] {
                   return shownPopup() == submenu;
               },
               Patience)
               ? submenu
               : nullptr;
}

// Qt's own items, as its line-edit menu reads without translations.
void TestCommandMenu::offersTheStandardItems() {
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QStringList labels;
    const QList<QAction *> items = menu->actions();
    // Cuts the shortcut after the tab and then the ampersand: "&Undo\tCtrl+Z" becomes "Undo".
    for (const QAction *item : items)
        labels << item->text().section(u'\t', 0, 0).remove(u'&');
    for (const char *label : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        QVERIFY2(labels.contains(QLatin1String(label)), label);
    QVERIFY(insertCommandItem(menu));
    // The submenu comes after all of Qt's own items.
    QCOMPARE(items.constLast(), insertCommandItem(menu));
}

void TestCommandMenu::offersTheCommonCommands() {
    QMenu *menu = openMenu();
    QVERIFY(menu);
    QMenu *submenu = openInsertCommand(menu);
    QVERIFY(submenu);
    // A QMenu shows no tooltips unless told to, and the explanations checked below would never be
    // seen.
    QVERIFY(submenu->toolTipsVisible());

    QStringList shown;
    const QList<QAction *> items = submenu->actions();
    for (const QAction *item : items) {
        const QString command = item->data().toString();
        shown << command;
        QCOMPARE(item->iconText(), command);
        // The tooltip repeats the command and then explains it. More than 10 characters beyond the
        // command, less the colon and blank, leaves at least 9 for the explanation.
        QVERIFY2(item->toolTip().startsWith(command + QStringLiteral(": ")) &&
                     item->toolTip().size() > command.size() + 10,
                 qPrintable(item->toolTip()));
        QVERIFY(item->isEnabled());
    }
    QCOMPARE(shown, commonCommands());
    // The third item is *CLS, as the comparison of the lists has just shown.
    QCOMPARE(items.at(2)->toolTip(),
             QStringLiteral("*CLS: clear the status registers and the error queue"));
}

// The box's text, the cursor or the selection (start and length), the
// command chosen, and the box's text and cursor after it.
void TestCommandMenu::inserts_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<int>("cursor");

    // The text already ends in a separator, so none is added: 8 characters and the 4 of *CLS put
    // the cursor at 12.
    QTest::newRow("*CLS at the end")
        << QStringLiteral("*ESE 32;") << 8 << 0 << QStringLiteral("*CLS")
        << QStringLiteral("*ESE 32;*CLS") << 12;
    QTest::newRow("at the start") << QStringLiteral(";*STB?") << 0 << 0 << QStringLiteral("*CLS")
                                  << QStringLiteral("*CLS;*STB?") << 4;
    QTest::newRow("in the middle")
        << QStringLiteral("*RST;;*OPC?") << 5 << 0 << QStringLiteral("*WAI")
        << QStringLiteral("*RST;*WAI;*OPC?") << 9;
    QTest::newRow("into an empty box")
        << QString() << 0 << 0 << QStringLiteral("SYST:ERR?") << QStringLiteral("SYST:ERR?") << 9;
    QTest::newRow("over the whole text") << QStringLiteral("*idn?") << 0 << 5
                                         << QStringLiteral("*TST?") << QStringLiteral("*TST?") << 5;
    QTest::newRow("over part of it")
        << QStringLiteral("*SRE?;*ESE?") << 6 << 5 << QStringLiteral("*ESR?")
        << QStringLiteral("*SRE?;*ESR?") << 11;
    // A negative length selects to the left: from 3 back by 1 covers the "b" at 2. The command
    // goes in at 2, where the selection begins, and the cursor ends at 2 + 4 = 6.
    QTest::newRow("over a selection made backwards")
        << QStringLiteral("a;b;c") << 3 << -1 << QStringLiteral("*OPC")
        << QStringLiteral("a;*OPC;c") << 6;

    // Where the text before ends a command, the separator SCPI wants: ';'
    // before a common command, ";:" before a subsystem command.
    QTest::newRow("common after common")
        << QStringLiteral("*IDN?") << 5 << 0 << QStringLiteral("*TST?")
        << QStringLiteral("*IDN?;*TST?") << 11;
    QTest::newRow("common after subsystem")
        << QStringLiteral("syst:err?") << 9 << 0 << QStringLiteral("*TST?")
        << QStringLiteral("syst:err?;*TST?") << 15;
    // The two characters of ";:" count towards the cursor: 4 + 2 + 10 = 16.
    QTest::newRow("subsystem after common")
        << QStringLiteral("*CLS") << 4 << 0 << QStringLiteral("MEAS:VOLT?")
        << QStringLiteral("*CLS;:MEAS:VOLT?") << 16;
    QTest::newRow("subsystem after subsystem")
        << QStringLiteral("MEAS:VOLT?") << 10 << 0 << QStringLiteral("MEAS:CURR?")
        << QStringLiteral("MEAS:VOLT?;:MEAS:CURR?") << 22;
    QTest::newRow("after a command's data")
        << QStringLiteral("*SRE 4") << 6 << 0 << QStringLiteral("*STB?")
        << QStringLiteral("*SRE 4;*STB?") << 12;
    // A separator is added only in front. The one already behind the cursor serves for the next
    // command, giving 4 + 2 + 9 = 15.
    QTest::newRow("before a separator")
        << QStringLiteral("*RST;*OPC?") << 4 << 0 << QStringLiteral("MEAS:POW?")
        << QStringLiteral("*RST;:MEAS:POW?;*OPC?") << 15;
    // A blank does not end a command, so the text goes in as it is.
    QTest::newRow("after a blank") << QStringLiteral("*IDN? ") << 6 << 0 << QStringLiteral("*SRE 4")
                                   << QStringLiteral("*IDN? *SRE 4") << 12;
    QTest::newRow("over a selection after a command")
        << QStringLiteral("*IDN?*RST") << 5 << 4 << QStringLiteral("*ESR?")
        << QStringLiteral("*IDN?;*ESR?") << 11;
    // What counts is the text before the selection, not before the cursor. The selection runs from
    // 4 to 9, so *CLS comes before it and ";:" is needed.
    QTest::newRow("over a selection made backwards after a command")
        << QStringLiteral("*CLS*ESE?") << 9 << -5 << QStringLiteral("MEAS:CURR?")
        << QStringLiteral("*CLS;:MEAS:CURR?") << 16;
    // Nothing stands before the selection, so no separator is added, and the one after it stays.
    QTest::newRow("over a selection from the start")
        << QStringLiteral("*idn?;*opc?") << 0 << 5 << QStringLiteral("MEAS:VOLT?")
        << QStringLiteral("MEAS:VOLT?;*opc?") << 10;
}

void TestCommandMenu::inserts() {
    QFETCH(const QString, text);
    QFETCH(const int, start);
    QFETCH(const int, length);
    QFETCH(const QString, command);
    QFETCH(const QString, inserted);
    QFETCH(const int, cursor);

    // Setting the text also clears the undo history, so the undo further down can only take back
    // the insertion.
    commandBox()->setText(text);
    // A length of 0 stands for a bare cursor, which a selection cannot express.
    if (length == 0)
        commandBox()->setCursorPosition(start);
    else
        commandBox()->setSelection(start, length);
    // Taken before the menu opens, to show later that choosing a command leaves the button as it
    // was.
    const bool sendSingleEnabled = fixture->button("SendTCPSingle")->isEnabled();

    QMenu *menu = openMenu();
    QVERIFY(menu);
    QMenu *submenu = openInsertCommand(menu);
    QVERIFY(submenu);
    QAction *item = nullptr;
    const QList<QAction *> items = submenu->actions();
    for (QAction *candidate : items) {
        if (candidate->data().toString() == command)
            item = candidate;
    }
    QVERIFY(item);
    // Turns null when the menu is deleted, which a plain pointer could not show.
    const QPointer<QMenu> standardMenu = menu;
    QTest::mouseClick(submenu, Qt::LeftButton, {}, submenu->actionGeometry(item).center());

    QCOMPARE(commandBox()->text(), inserted);
    QCOMPARE(commandBox()->cursorPosition(), cursor);
    QVERIFY(!commandBox()->hasSelectedText());
    // The menu may be deleted only after the click has returned, so this waits.
    QTRY_VERIFY_WITH_TIMEOUT(!standardMenu, Patience);
    QCOMPARE(fixture->button("SendTCPSingle")->isEnabled(), sendSingleEnabled);
    // One undo takes the command and its separator away together.
    commandBox()->undo();
    QCOMPARE(commandBox()->text(), text);
    // Puts the command back, as the send below must carry the inserted text.
    commandBox()->redo();
    QCOMPARE(commandBox()->text(), inserted);

    // Nothing went out: the first bytes on the wire are those of the next send.
    fixture->click("SendTCPSingle");
    // Compares everything received so far, so a command sent by the menu itself would stand in
    // front and fail the row. For "at the start" the peer must hold "*CLS;*STB?" and a line feed,
    // nothing more.
    QTRY_COMPARE_WITH_TIMEOUT(peer->received(), inserted.toLatin1() + '\n', Patience);
}

// Each right click makes a menu; each must go once it is closed.
void TestCommandMenu::closedMenuGoes() {
    for (int i = 0; i < 3; ++i) {
        const QPointer<QMenu> menu = openMenu();
        QVERIFY(menu);
        // The key goes to the menu itself, and closing it this way chooses nothing.
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!menu, Patience);
    }
    // Looks for menus still owned by the box, which would otherwise add up with each right click.
    QCOMPARE(commandBox()->findChildren<QMenu *>().size(), 0);
}

QTEST_MAIN(TestCommandMenu)
#include "tst_commandmenu.moc"
