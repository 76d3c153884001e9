/*
 * Builds the main window's menu bar and its toolbar. The menus come from tables of items that
 * addMenu turns into named actions, so that other code can later find and wire them by object name
 * (findChild, as the Run, mode and jog code does). buildMenus creates every menu, sets the
 * starting ticks and enabled states, and only then calls the diagnostics and jog wiring, which
 * look the actions up by name. buildToolbar fills 25 numbered places from a tip table and sends
 * each click to Toolbar1_ButtonClick with its place number, which the run code uses to pick the
 * button's handler.
 */
#include "mainwindow/forms/frmMain.h"
#include "mainwindow/forms/ToolbarIcons.h"

#include <QAction>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace {
// One menu entry: the object name other code looks it up by, the caption with its & mnemonic, an
// optional shortcut (nullptr for none), and whether it can be ticked.
struct Item {
    const char* name; // nullptr for a separator
    const char* caption;
    const char* shortcut;
    bool checkable;
};

QMenu* addMenu(QMainWindow* w, const char* name, const QString& title,
               std::initializer_list<Item> items) {
    auto* menu = new QMenu(title, w);
    menu->setObjectName(QLatin1String(name));
    // The menu's title action gets a name of its own, so a lookup by the menu's name finds the
    // QMenu and not its title action.
    menu->menuAction()->setObjectName(QLatin1String(name) + QLatin1String("_title"));
    for (const Item& it : items) {
        if (!it.name) {
            menu->addSeparator();
            continue;
        }
        // Actions belong to the window, not the menu, so a findChild on the window reaches them by
        // name.
        auto* a = new QAction(QString::fromUtf8(it.caption), w);
        a->setObjectName(QLatin1String(it.name));
        if (it.shortcut)
            a->setShortcut(QKeySequence(QLatin1String(it.shortcut)));
        a->setCheckable(it.checkable);
        menu->addAction(a);
    }
    w->menuBar()->addMenu(menu);
    return menu;
}

// A null name sends addMenu into its separator branch, so the other fields are never read.
constexpr Item kSeparator{nullptr, nullptr, nullptr, false};
} // namespace

void frmMain::buildMenus() {
    QMenu* file = addMenu(this, "mnufile", QStringLiteral("&File"),
                          {{"mnuFileNew", "&New", "Ctrl+N", false},
                           {"mnuFileOpen", "&Open", "Ctrl+O", false},
                           {"mnuFileClose", "&Close", nullptr, false},
                           kSeparator,
                           {"mnuFileSave", "&Save", "Ctrl+S", false},
                           {"mnuFileSaveAs", "Save &As...", nullptr, false},
                           kSeparator,
                           {"mnuFileImportDXF", "&Import .DXF", "Ctrl+I", false},
                           kSeparator,
                           {"mnuFilePrint", "&Print", "Ctrl+P", false},
                           kSeparator});
    // Recent files: hidden until the list has entries.
    for (int i = 1; i <= 9; ++i) {
        // All nine recent-file items share one object name and differ by their "index" property,
        // so a lookup by name finds only one of them; mruItems_ keeps each, in slots 1 to 9 with
        // slot 0 unused.
        auto* a = new QAction(QString::number(i) + QStringLiteral(" -"), this);
        a->setObjectName(QStringLiteral("mnuFileMRU"));
        a->setProperty("index", i);
        a->setVisible(false);
        file->addAction(a);
        mruItems_[static_cast<size_t>(i)] = a;
    }
    auto* clear = new QAction(QStringLiteral("Clear &History"), this);
    clear->setObjectName(QStringLiteral("mnuFileClearHistory"));
    clear->setVisible(false);
    file->addAction(clear);
    // The divider is named and hidden, so it can be shown together with the recent-file list.
    QAction* divider = file->addSeparator();
    divider->setObjectName(QStringLiteral("mnuMRUDivider"));
    divider->setVisible(false);
    auto* exitItem = new QAction(QStringLiteral("E&xit"), this);
    exitItem->setObjectName(QStringLiteral("mnuFileExit"));
    file->addAction(exitItem);
    connect(exitItem, &QAction::triggered, this, &frmMain::mnuFileExit_Click);

    // The captions carry the editor's own keys as text.
    QMenu* edit = addMenu(this, "mnuEdit", QStringLiteral("&Edit"),
                          {{"mnuEditUndo", "Undo             Ctrl+Z", nullptr, false},
                           kSeparator,
                           {"mnuEditCut", "Cut                Ctrl+X", nullptr, false},
                           {"mnuEditCopy", "Copy              Ctrl+C", nullptr, false},
                           {"mnuEditPaste", "Paste             Ctrl+V", nullptr, false},
                           {"mnuEditDelete", "Delete", "Del", false},
                           kSeparator,
                           {"mnuEditFind", "Find", "Ctrl+F", false},
                           {"mnuEditFindAgain", "Find Again", "F3", false},
                           {"mnuEditReplace", "&Replace", nullptr, false},
                           kSeparator,
                           {"mnuEditEnlargeFont", "Enlarge Font", nullptr, false},
                           {"mnuEditReduceFont", "Reduce Font", nullptr, false}});
    // The loop also reaches the separators, where disabling changes nothing.
    for (QAction* a : edit->actions())
        a->setEnabled(false); // until the CNC edit mode opens the menu

    addMenu(this, "mnuView", QStringLiteral("&View"),
            {{"mnuCncDisp", "CNC Edit Mode", "Ctrl+E", true},
             {"mnuFullScreenCount", "Full Screen Counter", nullptr, true},
             {"mnuViewStatusBar", "Status &Bar", nullptr, true},
             kSeparator,
             {"mnuViewTrackTool", "Track Tool Position", nullptr, true},
             {"mnuViewGrid", "&Grid", nullptr, false},
             {"mnuViewThinLines", "Thin Path &Lines", nullptr, true},
             {"mnuViewArrows", "&Arrows on Path Lines", nullptr, true},
             kSeparator,
             {"mnuViewRedrawScrn", "Re&draw Screen", "Ctrl+D", false},
             {"mnuViewRestoreScrn", "&Restore Screen", "Ctrl+R", false}});
    // These lookups find actions only because the addMenu call above has just created them; Status
    // Bar starts ticked and Arrows starts disabled.
    findChild<QAction*>(QStringLiteral("mnuViewStatusBar"))->setChecked(true);
    findChild<QAction*>(QStringLiteral("mnuViewArrows"))->setEnabled(false);
    connect(findChild<QAction*>(QStringLiteral("mnuFullScreenCount")), &QAction::triggered, this,
            &frmMain::mnuFullScreenCount_Click);
    connect(findChild<QAction*>(QStringLiteral("mnuViewStatusBar")), &QAction::triggered, this,
            &frmMain::mnuViewStatusBar_Click);

    addMenu(this, "mnuRun", QStringLiteral("&Run"),
            {{"mnuRunAutoRun", "&Auto Run", "F5", false},
             {"mnuRunStep", "&Step", nullptr, false},
             {"mnuRunCont", "&Continue", nullptr, false},
             {"mnuRunRetractLastMove", "Retract Last &Move", nullptr, false},
             kSeparator,
             {"mnuRunInterCmd", "&Interactive Command...", nullptr, false},
             kSeparator,
             {"mnuRunFromFirstLine", "&Run from 1st line", nullptr, true},
             {"mnuRunCheckSyntax", "Check Synta&x", nullptr, true}});
    // Both options start ticked: Auto Run then skips the run-line window, and syntax checking
    // stays on until the syntax prompt unticks it.
    findChild<QAction*>(QStringLiteral("mnuRunFromFirstLine"))->setChecked(true);
    findChild<QAction*>(QStringLiteral("mnuRunCheckSyntax"))->setChecked(true);

    // Move To Point carries the name cmdMoveTool, and the mode code connects it by that name.
    addMenu(this, "mnuControl", QStringLiteral("&Control"),
            {{"mnuCtrlJog", "&Jog Tool", "Ctrl+J", false},
             {"cmdMoveTool", "&Move To Point", nullptr, false},
             {"mnuCtrlInitStrtPos", "&Init As Start Position", nullptr, false},
             {"mnuCtrlSetNewPos", "&Set New Position", nullptr, false},
             {"mnuCtrlRetToStrt", "&Return Tool To Start", nullptr, false},
             {"mnuCtrlHomeLmts", "&Home To Limits", nullptr, false},
             {"mnuCtrlRepoFrmLmts", "R&eposition from Limits", nullptr, false},
             {"mnuCtrlReproLmts", "Re&program Limit Sensors", nullptr, false},
             {"mnuCtrlDiag", "&Diagnostics", nullptr, false},
             {"mnuCtrlDRO", "E&ncoder DRO", nullptr, false}});
    // A doubled ampersand shows a literal & in the caption instead of marking a mnemonic.
    addMenu(this, "mnuWizards", QStringLiteral("&Wizards"),
            {{"mnuToolsTapering", "Taper && Arc Roughing", nullptr, false},
             {"mnuToolsThreading", "Th&reading", nullptr, false},
             {"mnuToolsSpeedsFeeds", "Speeds and &Feeds", nullptr, false}});
    addMenu(this, "mnuOptions", QStringLiteral("&Options"),
            {{"mnuOptMachParam", "&Machine Parameters", nullptr, false},
             {"mnuOptBlankSize", "Material &Size", nullptr, false},
             {"mnuToolsStrtPos", "Tool Start &Position", nullptr, false},
             {"mnuToolsToolGeom", "&Tool Chest", nullptr, false}});
    addMenu(this, "mnuHelp", QStringLiteral("&Help"),
            {{"mnuHelpContents", "&Contents", nullptr, false},
             {"mnuHelpSearch", "&Search for Help on...", nullptr, false},
             {"mnuHelpAbout", "&About Corvane Pro...", nullptr, false}});
    // These calls come after every menu exists, because they find their actions by name.
    connectDiagnosticsCommands();
    connectJogCommands();
}

void frmMain::buildToolbar() {
    // Tooltips by index; an empty entry is a separator.
    static constexpr std::array<const char*, 26> kTips = {"",
                                                          "New File",
                                                          "Open File",
                                                          "Save File",
                                                          "Print File",
                                                          "",
                                                          "Cut",
                                                          "Copy",
                                                          "Paste",
                                                          "",
                                                          "Zoom In",
                                                          "Zoom Out",
                                                          "Zoom",
                                                          "Pan",
                                                          "",
                                                          "Start Execution",
                                                          "Pause Execution",
                                                          "Step-Run",
                                                          "Tool Chest",
                                                          "",
                                                          "Return Tool to Start",
                                                          "Init as Start Position",
                                                          "",
                                                          "Toggle Full-Screen Edit Mode",
                                                          "",
                                                          "Help"};
    // The toolbar is a child of client_ rather than a toolbar added to the main window, so its
    // place is set by the client area's layout.
    Toolbar1 = new QToolBar(client_);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    // Each button is fixed at the icon size plus two pixels (16 + 2 = 18 square), leaving room for
    // the one-pixel border the style sheet draws on each side.
    Toolbar1->setIconSize(QSize(16, 16));
    Toolbar1->setMovable(false);
    Toolbar1->setFloatable(false);
    // Twenty-five places in the toolbar's design width: buttons stand close together, each its
    // icon and a one-pixel edge, so that the whole row ends left of the mode options, which
    // stand above the counters, even in the narrowest window.
    Toolbar1->setContentsMargins(0, 0, 0, 0);
    Toolbar1->layout()->setSpacing(0);
    Toolbar1->layout()->setContentsMargins(0, 0, 0, 0);
    // The idle border is transparent but still one pixel wide, so hover and press only recolour it
    // and never resize the button.
    Toolbar1->setStyleSheet(QStringLiteral(
        "QToolButton { padding: 0px; margin: 0px; border: 1px solid transparent;"
        " border-radius: 2px; }"
        "QToolButton:hover { border-color: palette(mid); }"
        "QToolButton:pressed, QToolButton:checked { border-color: palette(dark);"
        " background: palette(midlight); }"
        "QToolBar { spacing: 0px; padding: 0px; }"
        "QToolBar::separator { width: 4px; margin: 0px 1px; background: palette(mid); }"));
    // Places run from 1 to 25 and kTips[0] is never read; the empty tips at 5, 9, 14, 19, 22 and
    // 24 become separators.
    for (int i = 1; i <= 25; ++i) {
        const QString tip = QLatin1String(kTips[static_cast<size_t>(i)]);
        // Separators are stored in toolbarButtons_ as well, so every index from 1 to 25 holds an
        // action; toolbarIcon takes the same place number.
        QAction* a =
            tip.isEmpty() ? Toolbar1->addSeparator() : Toolbar1->addAction(toolbarIcon(i), tip);
        a->setToolTip(tip);
        toolbarButtons_[static_cast<size_t>(i)] = a;
        // Only real buttons have a tool-button widget to size; separators keep their style-sheet
        // width.
        if (QWidget* button = tip.isEmpty() ? nullptr : Toolbar1->widgetForAction(a))
            button->setFixedSize(Toolbar1->iconSize() + QSize(2, 2));
        // Separators get no click handler. Each button's handler captures its place number, so a
        // click on Pause calls Toolbar1_ButtonClick(16), which runs the handler registered for 16.
        if (!tip.isEmpty())
            connect(a, &QAction::triggered, this, [this, i] { Toolbar1_ButtonClick(i); });
    }
    // Zoom and Pan stay pressed and choose what a drag on the lathe picture does; the picture
    // starts in zoom mode.
    QAction* zoom = toolbarButtons_[12];
    // Zoom and Pan are made checkable here, and Toolbar1_ButtonClick flips a checkable button back
    // when a busy window refuses its click.
    QAction* pan = toolbarButtons_[13];
    zoom->setCheckable(true);
    pan->setCheckable(true);
    zoom->setChecked(true);
    // Cut, Copy and Paste act only in the CNC edit mode.
    for (int i : {6, 7, 8})
        toolbarButtons_[static_cast<size_t>(i)]->setEnabled(false);
}
