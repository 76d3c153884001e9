// What the operator stores in one session is what the next start finds: a second window over the
// same data folder, started as the program starts, reads the default setup the first one left.
#include "motion/forms/rx720Jog.h"
#include "OnModal.h"
#include "ParametersMenu.h"
#include "ServedBoard.h"
#include "ToolChestMenu.h"
#include "wizards/forms/frmSetToolOffsets.h"
#include "wizards/forms/frmToolChest.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <sys/resource.h>

namespace {

// The next start over a data folder: a window of its own, started with the default setup read
// from the pointer file as the program reads it; no board answers.
struct RestartedWindow {
    explicit RestartedWindow(const QString& folder) : paths(folder, {}) {
        NoStartupWindows windows;
        FakePrinterInfo printers;
        FakeClock clock;
        CountingEventPump pump;
        StartupSequence::Hooks hooks;
        hooks.loadDefaults = [this] { defaults.LoadDefaults(); };
        StartupSequence startup(w.startupRecords(), w.startupServices(),
                                {windows, paths, printers, clock, pump}, std::move(hooks),
                                StartupArguments{});
        w.loadRecentFiles();
        startup.Load();
    }
    SystemState state;
    AppPaths paths;
    TempHome scratch;
    QSettings placement{scratch.file("placement.ini"), QSettings::IniFormat};
    ScriptedPrompts prompts;
    ErrorReporter errors{state.FileAccessed, prompts};
    ScriptedFileDialog dialog;
    NoBoardDevices devices{state.Settings, state.Link};
    frmMain w{
        state, paths, placement, errors, prompts, dialog, devices.as<frmMain::MachineDevices>()};
    RecordingUnitsLabel units;
    SetupFile setupFile{state.Settings,     state.Tools, state.Part, state.Run, state.Interpreter,
                        state.FileAccessed, units,       errors,     paths};
    DefaultSetup defaults{state.Settings, state.FileAccessed, setupFile, errors, paths};

    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& box : prompts.boxes)
            texts << box.text;
        return texts;
    }
};

// The shipped set-up (tools 1 to 4) in Machine mode on the served board, Machine Parameters and
// the tool chest on the Options menu, and File > Exit's "Save as default?" saving to the
// default setup.
struct StoringWindow : BoardClockHolder, ServedBoardWindow {
    StoringWindow() : ServedBoardWindow(&boardClock) {
        // As the start-up's read of the default setup leaves it.
        state.Settings.SetupFileName = QStringLiteral("rx720lathe.kvs");
        connectInMachineMode();
        w.setDefaultSetup(parameters.defaults);
        // The program's own question at the exit and the return to the start are answered No;
        // every other question Yes.
        prompts.onBox = [this](const ScriptedPrompts::Box& box) {
            if (box.text.contains(QStringLiteral("Do you wish to Save now?")) ||
                box.text.contains(QStringLiteral("Auto return to start?")))
                prompts.answers.push_front(AnswerNo);
        };
    }
    ParametersMenu parameters{*this, boardClock};
    ToolChestMenu chest{*this, parameters, boardClock};

    // File > Exit, saving the changed settings as the default.
    void exitSavingDefaults() {
        w.show();
        action("mnuFileExit")->trigger();
        EXPECT_FALSE(w.isVisible());
        QStringList texts;
        for (const auto& box : prompts.boxes)
            texts << box.text;
        EXPECT_TRUE(
            texts.contains(QStringLiteral("  System parameters have changed!  Save as default? ")))
            << texts.join('|').toStdString();
        EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("fenra.def"))))
            << texts.join('|').toStdString();
    }
};

// Ctrl+J, the X axis jogged by the tenth of an inch either way, Ctrl+X and the tool number, OK,
// then the jog window's Exit and Yes to writing the tool lines. Gives the position the offset
// took.
float touchOffX(StoringWindow& r, bool minus, const char* tool) {
    float stored = 0;
    bool offered = false;
    onModal<rx720Jog>([&](rx720Jog* jog) {
        jog->optMM[5]->setChecked(true);
        QToolButton* arrow = minus ? jog->Xminus : jog->Xplus;
        QTest::mousePress(arrow, Qt::LeftButton);
        QTest::mouseRelease(arrow, Qt::LeftButton);
        onModal<frmSetToolOffsets>([&](frmSetToolOffsets* dialog) {
            offered = true;
            dialog->txtToolNum->setText(QLatin1String(tool));
            dialog->cmdOK->click();
        });
        QApplication::setActiveWindow(jog);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : jog, Qt::Key_X, Qt::ControlModifier);
        stored = r.state.Machine.mxpos;
        jog->cmdExit->click();
    });
    QApplication::setActiveWindow(&r.w);
    QTest::keyClick(&r.w, Qt::Key_J, Qt::ControlModifier);
    EXPECT_TRUE(offered);
    return stored;
}

// Save As in Machine Parameters under `file` (below).
void saveAs(StoringWindow& r, const QString& file);

} // namespace

// A tool touched off above the last one the setup holds, the X axis jogged out or in first,
// and one given only negative offsets in the tool chest: each is in the setup the next start
// reads, with the tools below it.
TEST(frmMainRestart, ATouchedOffToolAboveTheLastStoredToolIsKept) {
    enum class Way { TouchOffPlus, TouchOffMinus, ToolChestNegative };
    const struct {
        const char* name;
        Way way;
    } cases[] = {{"touch-off, X jogged out", Way::TouchOffPlus},
                 {"touch-off, X jogged in", Way::TouchOffMinus},
                 {"tool chest, negative offsets only", Way::ToolChestNegative}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoringWindow r;
        ASSERT_EQ(r.state.Tools.ToolCount, 4);
        ASSERT_EQ(r.state.Machine.CurrentTool, 1);
        float x = 0, z = 0;
        if (c.way == Way::ToolChestNegative) {
            x = -0.25f;
            z = -1.5f;
            bool shown = false;
            onModal<frmToolChest>([&](frmToolChest* chest) {
                shown = true;
                chest->VScroll1->setValue(5); // rows show tools 6 to 11
                chest->txtXOffset[2]->setText(QStringLiteral("-0.25"));
                chest->txtZOffset[2]->setText(QStringLiteral("-1.5"));
                QTest::mouseClick(chest->cmdAccept, Qt::LeftButton);
            });
            r.action("mnuToolsToolGeom")->trigger();
            ASSERT_TRUE(shown);
            // Accept saved the setup itself: nothing is left to save at the exit.
            EXPECT_EQ(r.state.Settings.ParametersChanged, 0);
        } else {
            x = touchOffX(r, c.way == Way::TouchOffMinus, "7");
            EXPECT_NE(x, 0.0f);
            EXPECT_TRUE(r.editor()->toPlainText().contains(QStringLiteral("#7")))
                << r.editor()->toPlainText().toStdString();
        }
        EXPECT_EQ(r.state.Tools.XToolOffset[7], x);
        if (c.way != Way::ToolChestNegative)
            r.exitSavingDefaults();

        ASSERT_TRUE(QFile::exists(r.home.file(QStringLiteral("fenra.def"))));
        RestartedWindow next(r.home.path());
        EXPECT_EQ(next.state.Settings.SetupFileName, QStringLiteral("rx720lathe.kvs"));
        EXPECT_EQ(next.state.Tools.ToolCount, 7);
        EXPECT_EQ(next.state.Tools.XToolOffset[7], x);
        EXPECT_EQ(next.state.Tools.ZToolOffset[7], z);
        EXPECT_EQ(next.state.Tools.ToolName[4], r.state.Tools.ToolName[4]);
        EXPECT_FALSE(next.state.Tools.ToolName[4].isEmpty());
        EXPECT_TRUE(next.boxTexts().filter(QStringLiteral("not found")).isEmpty())
            << next.boxTexts().join('|').toStdString();
    }
}

// Save As under a name with a comma or blanks in Machine Parameters, then Set As Default: the
// next start reads the pointer file back as that name and loads the setup saved under it.
TEST(frmMainRestart, SetAsDefaultWithACommaOrBlanksIsLoadedAtTheNextStart) {
    for (const char* name : {"shop, lathe B.kvs", "shop lathe B.kvs", "shop \"B\", 2.kvs"}) {
        SCOPED_TRACE(name);
        StoringWindow r;
        const QString file = QString::fromLatin1(name);
        // Save As takes the dialog's values and closes it; Set As Default in the next opening.
        saveAs(r, file);
        bool shown = false;
        onModal<machParam>([&](machParam* dialog) {
            shown = true;
            dialog->findChild<QPushButton*>(QStringLiteral("cmdSetDefaults"))->click();
            dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalCancel"))->click();
        });
        r.action("mnuOptMachParam")->trigger();
        ASSERT_TRUE(shown);
        ASSERT_FALSE(r.prompts.boxes.empty());
        EXPECT_EQ(r.prompts.boxes.back().text,
                  file.toUpper() + QStringLiteral(" has been set as Default."));

        RestartedWindow next(r.home.path());
        EXPECT_EQ(next.state.Settings.SetupFileName, file);
        EXPECT_EQ(next.state.Settings.MaximumUnrampedSpeed, 777);
        EXPECT_EQ(next.state.Tools.ToolCount, 4);
        EXPECT_TRUE(next.boxTexts().filter(QStringLiteral("not found")).isEmpty())
            << next.boxTexts().join('|').toStdString();

        // Saved as default again by that start ("Save as default?" Yes), the name stays whole.
        next.defaults.SaveDefaults();
        RestartedWindow third(r.home.path());
        EXPECT_EQ(third.state.Settings.SetupFileName, file);
        EXPECT_EQ(third.state.Settings.MaximumUnrampedSpeed, 777);
    }
}

namespace {

// While it lives, no file of this process grows past `bytes`, as on a full disk: a write past
// it fails (SIGXFSZ ignored). Only the soft limit moves, so the old one comes back.
struct FileSizeCap {
    explicit FileSizeCap(rlim_t bytes) {
        previousSignal = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        const rlimit cap{bytes, previous.rlim_max};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &cap), 0);
    }
    ~FileSizeCap() {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousSignal);
    }
    rlimit previous{};
    void (*previousSignal)(int) = nullptr;
};

// Save As in Machine Parameters under `file`, which takes the dialog's values ("Max Unramped"
// 777) and closes it.
void saveAs(StoringWindow& r, const QString& file) {
    bool shown = false;
    onModal<machParam>([&](machParam* dialog) {
        shown = true;
        dialog->findChild<QLineEdit*>(QStringLiteral("txtMU"))->setText(QStringLiteral("777"));
        r.dialog.answer(r.home.file(file));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdSaveAs"))->click();
    });
    r.action("mnuOptMachParam")->trigger();
    ASSERT_TRUE(shown);
}

// Typed into the focused box as a keyboard of its language types it: key events carrying the
// text.
void typeText(QWidget* box, const QString& text) {
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, text, Qt::NoModifier);
}

QStringList boxTexts(const ScriptedPrompts& prompts) {
    QStringList texts;
    for (const auto& box : prompts.boxes)
        texts << box.text;
    return texts;
}

} // namespace

// Save As under a name the pointer file cannot give back to the next start (letters outside
// Windows-1252, a leading blank), then Set As Default or, with other settings changed, Yes to
// the exit's "Save as default?": the name is refused with the reason and the pointer file is
// left as it was, so the next start loads the default it had. A name with ".." inside it is a
// plain file name: it is set as default and loaded.
TEST(frmMainRestart, SetAsDefaultIsSaidOnlyOfANameTheNextStartLoads) {
    enum class Way { SetAsDefault, AtTheExit };
    const struct {
        const char* name;
        Way way;
        const char* reason; // null: set as default
    } cases[] = {
        {"токарь №2.kvs", Way::SetAsDefault,
         "Its name holds characters that a fenra.def file cannot store (токарь№)"},
        {" lead.kvs", Way::SetAsDefault, "Its name begins or ends with a blank"},
        {"v1..2.kvs", Way::SetAsDefault, nullptr},
        {"Токарь.kvs", Way::AtTheExit,
         "Its name holds characters that a fenra.def file cannot store (Токарь)"},
    };
    for (const auto& c : cases) {
        const QString file = QString::fromUtf8(c.name);
        SCOPED_TRACE(file.toStdString());
        StoringWindow r;
        const QByteArray pointerBefore = fileBytes(r.home.file(QStringLiteral("fenra.def")));
        ASSERT_FALSE(pointerBefore.isEmpty());
        saveAs(r, file);
        ASSERT_EQ(r.state.Settings.SetupFileName, file);
        ASSERT_TRUE(QFile::exists(r.home.file(file)));
        r.prompts.boxes.clear();
        if (c.way == Way::SetAsDefault) {
            bool shown = false;
            onModal<machParam>([&](machParam* dialog) {
                shown = true;
                dialog->findChild<QPushButton*>(QStringLiteral("cmdSetDefaults"))->click();
                dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalCancel"))->click();
            });
            r.action("mnuOptMachParam")->trigger();
            ASSERT_TRUE(shown);
        } else {
            // Another setting changed and accepted: the exit asks to save it as default.
            r.parameters.accept();
            ASSERT_NE(r.state.Settings.ParametersChanged, 0);
            r.exitSavingDefaults();
            // The settings went to the file under the name typed, all the same.
            EXPECT_TRUE(fileBytes(r.home.file(file)).contains("777"));
        }
        const QStringList texts = boxTexts(r.prompts);
        const QString set = file.toUpper() + QStringLiteral(" has been set as Default.");
        if (c.reason) {
            EXPECT_FALSE(texts.contains(set)) << texts.join('|').toStdString();
            const QStringList refusals =
                texts.filter(file.toUpper() + QStringLiteral(" cannot be set as Default.\r\r") +
                             QString::fromUtf8(c.reason));
            EXPECT_EQ(refusals.size(), 1) << texts.join('|').toStdString();
            EXPECT_EQ(fileBytes(r.home.file(QStringLiteral("fenra.def"))), pointerBefore);
        } else {
            EXPECT_EQ(texts, QStringList{set});
        }

        RestartedWindow next(r.home.path());
        EXPECT_TRUE(next.boxTexts().filter(QStringLiteral("not found")).isEmpty())
            << next.boxTexts().join('|').toStdString();
        EXPECT_TRUE(next.boxTexts().filter(QStringLiteral("Error #")).isEmpty())
            << next.boxTexts().join('|').toStdString();
        EXPECT_EQ(next.state.Settings.SetupFileName,
                  c.reason ? QStringLiteral("rx720lathe.kvs") : file);
        if (!c.reason) {
            EXPECT_EQ(next.state.Settings.MaximumUnrampedSpeed, 777);
        }
        EXPECT_NE(next.state.Settings.MaximumUnrampedSpeed, 0);
        EXPECT_EQ(next.state.Tools.ToolCount, 4);
    }
}

// Names the setup file cannot store: a tool's name in the tool chest, an output's name in
// Machine Parameters and a tool picture chosen from a folder of such a name are refused by
// name, with the characters, before anything is stored or saved. Windows-1252 letters are
// stored as typed and read back by the next start.
TEST(frmMainRestart, NamesOutsideWindows1252AreRefusedAndTheRestAreKeptAsTyped) {
    StoringWindow r;
    const QString setup = r.home.file(QStringLiteral("rx720lathe.kvs"));
    const QByteArray saved = fileBytes(setup);
    const QString cyrillic = QString::fromUtf8("Резец ⌀6 R0,4");
    const QString western = QString::fromUtf8("Schneidstahl Ø6 ±0,4 – ½");

    // Tool 2 named outside the character set: Accept refuses it and the chest stays.
    bool refused = false, accepted = false;
    onModal<frmToolChest>([&](frmToolChest* chest) {
        QApplication::setActiveWindow(chest);
        QLineEdit* name = chest->txtToolName[1];
        name->setFocus();
        name->selectAll();
        typeText(name, cyrillic);
        QTest::mouseClick(chest->cmdAccept, Qt::LeftButton);
        refused = chest->isVisible();
        EXPECT_TRUE(name->hasFocus());
        // The picture of a folder named outside it is refused as well.
        const QString picture = r.home.file(QString::fromUtf8("резцы/ø6.gif"));
        r.dialog.answer(picture);
        QTest::mouseClick(chest->cmdAssocFile, Qt::LeftButton);
        EXPECT_TRUE(chest->isVisible());
        name->selectAll();
        typeText(name, western);
        QTest::mouseClick(chest->cmdAccept, Qt::LeftButton);
        accepted = !chest->isVisible();
        if (!accepted)
            chest->cmdCancel->click();
    });
    r.action("mnuToolsToolGeom")->trigger();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(accepted);
    const QStringList texts = boxTexts(r.prompts);
    EXPECT_EQ(texts
                  .filter(QStringLiteral("Tool #2 Name holds characters that a setup file "
                                         "cannot store (") +
                          QString::fromUtf8("Резц⌀") + QStringLiteral(")"))
                  .size(),
              1)
        << texts.join('|').toStdString();
    EXPECT_EQ(texts
                  .filter(QStringLiteral("The picture's path holds characters that a setup "
                                         "file cannot store (") +
                          QString::fromUtf8("резцы") + QStringLiteral(")"))
                  .size(),
              1)
        << texts.join('|').toStdString();
    EXPECT_EQ(r.state.Tools.ToolName[2], western);
    EXPECT_NE(fileBytes(setup), saved);

    // Output 3 named outside the character set: Accept refuses it and the dialog stays.
    r.prompts.boxes.clear();
    const QByteArray beforeOutput = fileBytes(setup);
    const QString outputBefore = r.state.Settings.OutputName[3];
    bool stayed = false;
    onModal<machParam>([&](machParam* dialog) {
        QApplication::setActiveWindow(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("txtOutputName3"))
            ->setText(QString::fromUtf8("Охлаждение"));
        dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalSave"))->click();
        stayed = dialog->isVisible();
        EXPECT_TRUE(dialog->findChild<QLineEdit*>(QStringLiteral("txtOutputName3"))->hasFocus());
        dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalCancel"))->click();
    });
    r.action("mnuOptMachParam")->trigger();
    EXPECT_TRUE(stayed);
    EXPECT_EQ(boxTexts(r.prompts),
              QStringList{QStringLiteral("Output 3 Name holds characters that a setup file "
                                         "cannot store (") +
                          QString::fromUtf8("Охлаждени") +
                          QStringLiteral("): it would keep \"?\" in their place.\r\rType the "
                                         "name without them.")});
    EXPECT_EQ(r.state.Settings.OutputName[3], outputBefore);
    EXPECT_EQ(fileBytes(setup), beforeOutput);

    RestartedWindow next(r.home.path());
    EXPECT_EQ(next.state.Tools.ToolName[2], western);
}

// The tool chest's Accept when the setup file cannot be written: the edits accepted stay in
// force (the old file is not read back over them), and the exit's "Save as default?" offers
// to save them; saved there, the next start has them.
TEST(frmMainRestart, AToolChestAcceptThatCannotBeSavedKeepsTheEdits) {
    StoringWindow r;
    const QString setup = r.home.file(QStringLiteral("rx720lathe.kvs"));
    const QByteArray saved = fileBytes(setup);
    const QString oldName = r.state.Tools.ToolName[2];
    {
        // Files cannot grow past a few bytes, as on a full disk.
        const FileSizeCap cap(64);
        onModal<frmToolChest>([&](frmToolChest* chest) {
            chest->txtToolName[1]->setText(QStringLiteral("Parting blade"));
            chest->txtXOffset[1]->setText(QStringLiteral("0.125"));
            QTest::mouseClick(chest->cmdAccept, Qt::LeftButton);
        });
        r.action("mnuToolsToolGeom")->trigger();
    }
    const QStringList texts = boxTexts(r.prompts);
    EXPECT_EQ(texts.filter(QStringLiteral("rx720lathe.kvs")).size(), 1)
        << texts.join('|').toStdString();
    EXPECT_EQ(fileBytes(setup), saved);
    EXPECT_NE(oldName, QStringLiteral("Parting blade"));
    EXPECT_EQ(r.state.Tools.ToolName[2], QStringLiteral("Parting blade"));
    EXPECT_EQ(r.state.Tools.XToolOffset[2], 0.125f);
    EXPECT_NE(r.state.Settings.ParametersChanged, 0);

    r.exitSavingDefaults();
    RestartedWindow next(r.home.path());
    EXPECT_EQ(next.state.Tools.ToolName[2], QStringLiteral("Parting blade"));
    EXPECT_EQ(next.state.Tools.XToolOffset[2], 0.125f);
}
