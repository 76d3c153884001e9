/*
 * Checks the two tables that turn LockConditions into lists of named control switches, and
 * UserInterfaceLock, which applies them to named controls. The lock reads its conditions from the
 * shared App, Program and Settings records and from a running query. The helpers reduce a switch
 * list to the set of names with a given enabled flag, so a table can be compared as a set while
 * order is checked on its own.
 */
#include "mainwindow/InterfaceLock.h"
#include "SystemState.h"

#include <gtest/gtest.h>
#include <map>
#include <QSet>
#include <string>

namespace {
// The ten menu names present in every non-empty lock or unlock list.
const QStringList kMenus = {"mnufile",    "mnuCncDisp", "mnuControl", "mnuRunAutoRun", "mnuRunStep",
                            "mnuRunCont", "mnuWizards", "mnuOptions", "mnuHelp",       "mnuEdit"};
const QStringList kOutputs = {"cmdSpindleCtrl", "cmdAux1Ctrl",   "cmdAux2Ctrl", "cmdChuckCtrl",
                              "cmdCoolantCtrl", "cmdVacuumCtrl", "cmdAux3Ctrl", "cmdAux4Ctrl"};
// File and mode controls, added only when loading is off, or when the card is rx720.
const QStringList kFileAndMode = {"Label8", "lblGcodeFile", "optGraphicsMode", "optMachineMode",
                                  "optMachandGraphMode"};

// Keeps the names whose flag equals `enabled`; any repeated name collapses in the set.
QSet<QString> names(const std::vector<ControlSwitch>& switches, bool enabled) {
    QSet<QString> out;
    for (const ControlSwitch& s : switches)
        if (s.enabled == enabled)
            out.insert(QLatin1String(s.name));
    return out;
}

// Union of the given lists plus any extra names.
QSet<QString> setOf(std::initializer_list<QStringList> lists, QStringList extra = {}) {
    QSet<QString> out;
    for (const QStringList& l : lists)
        for (const QString& n : l)
            out.insert(n);
    for (const QString& n : extra)
        out.insert(n);
    return out;
}

// Keeps the last enabled value written per name. mnuCncDisp reads as checked only while editMode
// is true, which is how the lock sees edit mode.
struct FakeControls final : NamedControls {
    std::map<std::string, bool> enabled;
    bool editMode = false;
    void setControlEnabled(const char* name, bool on) override { enabled[name] = on; }
    bool isControlChecked(const char* name) const override {
        return std::string(name) == "mnuCncDisp" && editMode;
    }
};
} // namespace

// Edit mode wins over loading and rx720 and disables nothing. Otherwise 21 controls are always
// disabled (ten menus, eight outputs and three more), and loading or rx720 adds the five file and
// mode controls.
TEST(LockUserInterface, TruthTable) {
    const QSet<QString> always = setOf({kMenus, kOutputs}, {"CncDisp", "mnuView", "mnuRun"});
    const QSet<QString> withFiles =
        setOf({kMenus, kOutputs, kFileAndMode}, {"CncDisp", "mnuView", "mnuRun"});
    struct Case {
        LockConditions c;
        QSet<QString> disabled;
    } cases[] = {
        {{.cncEditMode = true, .fileLoading = true, .rx720 = true}, {}},
        {{}, always},
        {{.programRunning = true}, always},
        {{.fileLoading = true}, withFiles},
        {{.rx720 = true}, withFiles},
    };
    for (const Case& k : cases) {
        const auto s = lockSwitches(k.c);
        EXPECT_EQ(names(s, false), k.disabled);
        // Locking never enables any control.
        EXPECT_TRUE(names(s, true).isEmpty());
    }
    // The order: menus first, then the editor, then the output buttons.
    const auto s = lockSwitches({});
    EXPECT_STREQ(s.front().name, "mnufile");
    // Ten menus plus mnuView and mnuRun fill indices 0 to 11, so the editor comes at 12.
    EXPECT_STREQ(s[12].name, "CncDisp");
    EXPECT_STREQ(s.back().name, "cmdAux4Ctrl");
}

// Edit mode, start-up and a running program each enable nothing. Loading enables only the core
// set, while rx720 adds the status bar to the full set, even while loading.
TEST(UnlockUserInterface, TruthTable) {
    const QSet<QString> core = setOf({kMenus, kOutputs}, {"CncDisp"});
    const QSet<QString> full =
        setOf({kMenus, kOutputs, kFileAndMode}, {"CncDisp", "mnuView", "mnuRun", "Toolbar1"});
    QSet<QString> rx = full;
    rx.insert("sbStatusBar");
    struct Case {
        LockConditions c;
        QSet<QString> enabled;
    } cases[] = {
        {{.cncEditMode = true}, {}},
        {{.startingUp = true}, {}},
        {{.programRunning = true}, {}},
        {{}, full},
        {{.fileLoading = true}, core},
        {{.rx720 = true}, rx},
        {{.fileLoading = true, .rx720 = true}, rx},
    };
    for (const Case& k : cases) {
        const auto s = unlockSwitches(k.c);
        EXPECT_EQ(names(s, true), k.enabled);
        EXPECT_TRUE(names(s, false).isEmpty());
    }
}

// Two locks followed by one unlock leave every recorded control enabled, so locks are not counted.
TEST(UserInterfaceLock, ReadsTheSharedRecordsAndDoesNotCount) {
    SystemState state;
    FakeControls controls;
    UserInterfaceLock lock(controls, state.App, state.Program, state.Settings);
    bool running = false;
    lock.setProgramRunningQuery([&] { return running; });

    lock.LockUserInterface();
    lock.LockUserInterface();
    EXPECT_FALSE(controls.enabled["CncDisp"]);
    lock.UnlockUserInterface();
    for (const auto& [name, on] : controls.enabled)
        EXPECT_TRUE(on) << name;

    // While the query reports running, unlock leaves the menus disabled.
    running = true;
    lock.LockUserInterface();
    lock.UnlockUserInterface();
    EXPECT_FALSE(controls.enabled["mnufile"]);
    running = false;

    // A non-zero StartingUp, here -1, counts as starting up and blocks the unlock.
    state.App.StartingUp = -1;
    lock.UnlockUserInterface();
    EXPECT_FALSE(controls.enabled["mnufile"]);
    state.App.StartingUp = 0;

    state.Settings.CardType = QStringLiteral("rx720");
    // Cleared so the checks that follow see only what this lock wrote.
    controls.enabled.clear();
    lock.LockUserInterface();
    EXPECT_FALSE(controls.enabled["lblGcodeFile"]);
    lock.UnlockUserInterface();
    EXPECT_TRUE(controls.enabled["sbStatusBar"]);

    // With the editor checked, lock writes nothing at all.
    controls.editMode = true;
    controls.enabled.clear();
    lock.LockUserInterface();
    EXPECT_TRUE(controls.enabled.empty());
}
