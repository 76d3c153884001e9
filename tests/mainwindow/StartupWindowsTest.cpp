/*
 * Drives the start-up's splash, terms-of-use and anti-virus windows as the operator would, and
 * checks their texts, flags, timers and what each way out leaves on disk. The helpers build rigs
 * in layers. StartupFolders makes a temporary data folder and a second folder for os.dat.
 * StartupWindowsOver wires a terms stamp, scripted prompts, an error reporter and the start-up
 * checks into QtStartupWindows, and StartupRig joins both and copies the shipped terms text in.
 * Tests that open a modal window first queue a zero-delay single-shot timer, so its lambda runs
 * inside the modal loop and answers the window; a fallback reject stops a failing test from
 * hanging.
 */
#include "mainwindow/AppState.h"
#include "mainwindow/forms/frmAntiVirus.h"
#include "mainwindow/forms/frmSplash.h"
#include "mainwindow/forms/frmTermsConditions.h"
#include "mainwindow/forms/QtStartupWindows.h"
#include "mainwindow/InterfaceLock.h"
#include "mainwindow/OsInfoFile.h"
#include "mainwindow/StartupChecks.h"
#include "mainwindow/StartupSequence.h"
#include "mainwindow/TermsStamp.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {
// Finds a descendant widget by object name; a missing one is recorded as a non-fatal failure
// carrying the name, and null is returned.
template <class W> W* child(QWidget* window, const char* name) {
    W* w = window->findChild<W*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

QByteArray bytesOf(const QString& path) {
    return fileBytes(path);
}

// ASSERT_TRUE inside a void helper returns only from this helper on failure; the calling test
// carries on.
void writeBytes(const QString& path, const QByteArray& bytes) {
    ASSERT_TRUE(writeFileBytes(path, bytes)) << path.toStdString();
}

// Controls for the start-up checks that do nothing when enabled and report every check box as
// unticked.
struct NoControls final : NamedControls {
    void setControlEnabled(const char*, bool) override {}
    bool isControlChecked(const char*) const override { return false; }
};

// The start-up's checks and windows over a data folder's paths and an os.dat.
struct StartupWindowsOver {
    // Member order matters: stamp, fileAccessed, prompts, controls and errors are all declared
    // before checks, which receives them here, and windows comes last because it takes stamp,
    // checks and prompts.
    StartupWindowsOver(const AppPaths& paths, OsInfoFile& osFile)
        : stamp{paths}, checks{osFile, fileAccessed, prompts, controls, errors} {}
    TermsStamp stamp;
    QString fileAccessed;
    ScriptedPrompts prompts;
    NoControls controls;
    ErrorReporter errors{fileAccessed, prompts};
    StartupChecks checks;
    QtStartupWindows windows{stamp, checks, prompts};
};

// A data folder of its own, and an os.dat in a folder apart.
struct StartupFolders {
    TempHome root;
    TempHome home;
    // Declared after both TempHome members, so their folders exist when paths and osFile are built
    // from them.
    AppPaths paths{home.path(), {}};
    OsInfoFile osFile{root.path(), home.path()};
};

// A data folder with the shipped terms text, and the checks over an os.dat of its own.
struct StartupRig : StartupFolders, StartupWindowsOver {
    // StartupFolders is the first base, so paths and osFile are fully built before
    // StartupWindowsOver receives references to them.
    StartupRig() : StartupWindowsOver(paths, osFile) {
        QFile::copy(testpaths::in(testpaths::defaultsDir, "/TermCond.TXT"),
                    home.file("TermCond.TXT"));
    }
};

// Counts every '.' in a caption, so "Loading..." gives 3.
int dots(const QString& caption) {
    return static_cast<int>(caption.count(QLatin1Char('.')));
}
} // namespace

TEST(SplashWindow, ShowsTheVersionAndTicksItsDots) {
    frmSplash splash;
    EXPECT_EQ(child<QLabel>(&splash, "lblVersion")->text(), "Version 1.0.000");
    EXPECT_EQ(child<QLabel>(&splash, "Label1")->text(), "Corvane Pro");
    EXPECT_EQ(child<QLabel>(&splash, "Label2")->text(), "2014");
    EXPECT_TRUE(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
    // A splash built on its own ticks every 250 ms, and its load timer is already running once it
    // is constructed.
    EXPECT_EQ(splash.loadTimer()->interval(), 250);
    EXPECT_TRUE(splash.loadTimer()->isActive());

    QLabel* loading = child<QLabel>(&splash, "lblLoading");
    EXPECT_EQ(loading->text(), "Loading");
    std::vector<int> seen;
    // Nineteen ticks are called directly instead of waiting for the timer. The dot counts grow
    // from one to six, then wrap to none and grow to five, repeating every six ticks after that.
    for (int i = 0; i < 19; ++i) {
        splash.tmrLoadTimer_Timer();
        EXPECT_TRUE(loading->text().startsWith("Loading"));
        seen.push_back(dots(loading->text()));
    }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0}));
}

TEST(SplashWindow, StartUpShowsItTicksFasterThenSaysPleaseWait) {
    StartupRig rig;
    // The argument becomes the load timer's interval, here 125 ms instead of the default 250.
    rig.windows.showSplash(125);
    frmSplash* splash = rig.windows.splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->loadTimer()->interval(), 125);
    EXPECT_TRUE(splash->loadTimer()->isActive());
    splash->grab().save(QStringLiteral("/tmp/frmSplash.png"));

    // Switching to the wait caption must also stop the load timer and set an 11-point font.
    rig.windows.splashPleaseWait();
    QLabel* loading = child<QLabel>(splash, "lblLoading");
    EXPECT_EQ(loading->text(), "Please Wait!");
    EXPECT_DOUBLE_EQ(loading->font().pointSizeF(), 11.0);
    EXPECT_FALSE(splash->loadTimer()->isActive());

    // After unloading, splash() is null, and a later splashPleaseWait must cope with there being
    // no window.
    rig.windows.unloadSplash();
    EXPECT_EQ(rig.windows.splash(), nullptr);
    rig.windows.splashPleaseWait(); // nothing left to change
}

TEST(TermsWindow, OkFollowsTheCheckBoxAndWritesTheStamp) {
    StartupRig rig;
    frmTermsConditions terms(rig.stamp, rig.prompts);
    EXPECT_EQ(terms.windowTitle(), "Dialog Caption");
    EXPECT_FALSE(terms.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(terms.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QPlainTextEdit* text = child<QPlainTextEdit>(&terms, "txtMessage");
    EXPECT_TRUE(text->isReadOnly());
    // The shipped text is shown with its line ends reduced to '\n', so no '\r' may remain.
    EXPECT_TRUE(text->toPlainText().startsWith("Corvane Pro - Terms of Use\n"));
    EXPECT_FALSE(text->toPlainText().contains('\r'));
    // Reading the shipped text raises no message box.
    EXPECT_TRUE(rig.prompts.boxes.empty());

    QCheckBox* agree = child<QCheckBox>(&terms, "chkAgree");
    QPushButton* ok = child<QPushButton>(&terms, "cmdOK");
    EXPECT_EQ(agree->text(), "I agree.");
    EXPECT_EQ(ok->text(), "&OK");
    EXPECT_EQ(child<QPushButton>(&terms, "cmdCancel")->text(), "&Cancel");
    // OK starts disabled and follows the check box; the three clicks leave the box ticked and OK
    // enabled.
    EXPECT_FALSE(ok->isEnabled());
    agree->click();
    EXPECT_TRUE(ok->isEnabled());
    agree->click();
    EXPECT_FALSE(ok->isEnabled());
    agree->click();

    terms.show();
    terms.grab().save(QStringLiteral("/tmp/frmTermsConditions.png"));
    ok->click();
    EXPECT_EQ(terms.result(), QDialog::Accepted);
    EXPECT_FALSE(terms.isVisible());
    // Accepting writes kvorn.tac into the data folder with exactly these bytes, CR LF included.
    EXPECT_EQ(bytesOf(rig.home.file("kvorn.tac")), "KVORN 1.0.0\r\n");
}

// Cancel and the close box each follow a tick of the box, yet both leave the dialog Rejected, and
// neither may create the stamp.
TEST(TermsWindow, CancelAndTheCloseBoxWriteNothing) {
    StartupRig rig;
    {
        frmTermsConditions terms(rig.stamp, rig.prompts);
        terms.show();
        child<QCheckBox>(&terms, "chkAgree")->click();
        child<QPushButton>(&terms, "cmdCancel")->click();
        EXPECT_EQ(terms.result(), QDialog::Rejected);
        EXPECT_FALSE(terms.isVisible());
    }
    {
        frmTermsConditions terms(rig.stamp, rig.prompts);
        terms.show();
        child<QCheckBox>(&terms, "chkAgree")->click();
        terms.close();
        EXPECT_FALSE(terms.isVisible());
        EXPECT_EQ(terms.result(), QDialog::Rejected);
    }
    EXPECT_FALSE(rig.stamp.exists());
}

TEST(TermsWindow, UnreadableTextAndUnwritableStamp) {
    TempHome home;
    // The data folder is a path under the temporary home that is never created, so reading the
    // terms text and writing the stamp both fail.
    AppPaths paths(home.file("gone"), {});
    TermsStamp stamp(paths);
    ScriptedPrompts prompts;
    frmTermsConditions terms(stamp, prompts);
    // The failed read is reported while the dialog is constructed, before it is shown, and a
    // fallback text fills the text box.
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].text, "Error: File not found");
    EXPECT_EQ(prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.boxes[0].title, "Terms & Conditions");
    EXPECT_EQ(child<QPlainTextEdit>(&terms, "txtMessage")->toPlainText(),
              "Velkor Terms And Conditions\n");

    // The operator can still accept; a stamp that cannot be written is said once, and the
    // acceptance holds for this start.
    terms.show();
    child<QCheckBox>(&terms, "chkAgree")->click();
    child<QPushButton>(&terms, "cmdOK")->click();
    EXPECT_FALSE(terms.isVisible());
    EXPECT_EQ(terms.result(), QDialog::Accepted);
    EXPECT_FALSE(stamp.exists());
    ASSERT_EQ(prompts.boxes.size(), 2u);
    // The second box names the full stamp path, and its two '\r' separate the cause from the
    // session-only notice.
    EXPECT_EQ(prompts.boxes[1].text,
              "Cannot save " + home.file("gone/kvorn.tac") +
                  ": Path not found.\r\rThe terms are accepted for this session only; they will "
                  "be shown again at the next start.");
    EXPECT_EQ(prompts.boxes[1].icon, MsgIcon::Exclamation);
    EXPECT_EQ(prompts.boxes[1].title, "Terms & Conditions");
}

// A first start into a data folder that had no room for the terms text nor for the stamp: the
// terms come from the installed copy, and once they are accepted the start goes on with one
// word that the acceptance was not stored.
TEST(TermsWindow, AFolderWithoutTheTermsShowsTheInstalledOnesAndAcceptsForThisStart) {
    TempHome home;
    // The second argument lists the shipped defaults folder, where the terms text is found when
    // the data folder has none.
    AppPaths paths(home.file("gone"), {testpaths::in(testpaths::defaultsDir)});
    OsInfoFile osFile{home.path(), home.path()};
    StartupWindowsOver start(paths, osFile);

    QString shown;
    // Queued before TermsAccepted blocks in the modal dialog, so this runs inside the dialog's
    // event loop; the reject matters only if OK left the window open.
    QTimer::singleShot(0, [&] {
        auto* terms = qobject_cast<frmTermsConditions*>(QApplication::activeModalWidget());
        ASSERT_NE(terms, nullptr);
        shown = child<QPlainTextEdit>(terms, "txtMessage")->toPlainText();
        child<QCheckBox>(terms, "chkAgree")->click();
        child<QPushButton>(terms, "cmdOK")->click();
        if (terms->isVisible())
            terms->reject();
    });
    // TermsAccepted returns true even though the stamp could not be saved, since the acceptance
    // holds for this start.
    EXPECT_TRUE(TermsAccepted(paths, start.windows));
    QString installed =
        QString::fromLatin1(bytesOf(testpaths::in(testpaths::defaultsDir, "/TermCond.TXT")));
    // The expected text is the installed file with CR LF turned into LF, matching what the dialog
    // shows.
    installed.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    EXPECT_EQ(shown, installed);
    // Only the failed save is reported; taking the terms from the installed copy raises no box.
    ASSERT_EQ(start.prompts.boxes.size(), 1u);
    EXPECT_TRUE(
        start.prompts.boxes[0].text.startsWith("Cannot save " + home.file("gone/kvorn.tac")))
        << start.prompts.boxes[0].text.toStdString();
    EXPECT_TRUE(start.prompts.boxes[0].text.endsWith("shown again at the next start."));
}

TEST(TermsWindow, StartUpShowsItModally) {
    StartupRig rig;
    QTimer::singleShot(0, [] {
        auto* terms = qobject_cast<frmTermsConditions*>(QApplication::activeModalWidget());
        ASSERT_NE(terms, nullptr);
        child<QCheckBox>(terms, "chkAgree")->click();
        child<QPushButton>(terms, "cmdOK")->click();
    });
    // showTerms blocks in a modal loop, and agreeing then pressing OK inside it leaves the stamp
    // on disk.
    rig.windows.showTerms();
    EXPECT_TRUE(rig.stamp.exists());
}

// Enter goes to the focused control of the modal window, as a key typed by the operator does.
TEST(TermsWindow, EnterAtTheFirstStartAcceptsOnlyOnceTheTermsAreAgreedTo) {
    StartupRig rig;
    // The defaults are the opposite of the expected values, so the checks below fail if the lambda
    // never runs.
    bool openAfterEnter = false;
    bool stampAfterEnter = true;
    QTimer::singleShot(0, [&] {
        auto* terms = qobject_cast<frmTermsConditions*>(QApplication::activeModalWidget());
        ASSERT_NE(terms, nullptr);
        // Sends the key to the focused widget when it belongs to the dialog, and otherwise to the
        // dialog itself.
        const auto press = [terms](Qt::Key key) {
            QWidget* focused = QApplication::focusWidget();
            QTest::keyClick(focused && focused->window() == terms ? focused : terms, key);
        };
        // Neither Return nor Enter may accept before the box is ticked: the window stays open and
        // no stamp is written.
        press(Qt::Key_Return);
        press(Qt::Key_Enter);
        openAfterEnter = terms->isVisible();
        stampAfterEnter = rig.stamp.exists();
        child<QCheckBox>(terms, "chkAgree")->click();
        // Once the box is ticked, Return accepts and writes the stamp.
        press(Qt::Key_Return);
        // A window still open here failed the test already; it must not hold the test up.
        if (terms->isVisible())
            terms->reject();
    });
    EXPECT_TRUE(TermsAccepted(rig.paths, rig.windows)); // the start goes on
    EXPECT_TRUE(openAfterEnter);
    EXPECT_FALSE(stampAfterEnter);
    EXPECT_EQ(bytesOf(rig.home.file("kvorn.tac")), "KVORN 1.0.0\r\n");
}

TEST(TermsWindow, EscapeQuitsWithoutTheStamp) {
    StartupRig rig;
    QTimer::singleShot(0, [] {
        auto* terms = qobject_cast<frmTermsConditions*>(QApplication::activeModalWidget());
        ASSERT_NE(terms, nullptr);
        child<QCheckBox>(terms, "chkAgree")->click();
        // Escape rejects even with the box ticked, so TermsAccepted returns false and no stamp
        // appears.
        QTest::keyClick(terms, Qt::Key_Escape);
        if (terms->isVisible())
            terms->reject();
    });
    EXPECT_FALSE(TermsAccepted(rig.paths, rig.windows));
    EXPECT_FALSE(rig.stamp.exists());
}

TEST(AntiVirusWindow, TextsAndPlaceOverTheSplash) {
    QWidget owner;
    owner.move(300, 151);
    frmAntiVirus warning({}, &owner);
    EXPECT_EQ(warning.windowTitle(), " Anti-Virus Software Detected!");
    // Placed relative to its owner: each coordinate is divided by 1.5 and rounded, so 300 gives
    // 200 and 151 (100.67) gives 101.
    EXPECT_EQ(warning.pos(), QPoint(200, 101));
    QStringList lines;
    for (int n = 1; n <= 4; ++n)
        lines << child<QLabel>(&warning, qPrintable(QStringLiteral("Label%1").arg(n)))->text();
    EXPECT_EQ(lines, (QStringList{"Due to precise motor control timing, anti-virus software",
                                  "may not be used simultaneously with this program.",
                                  "Please verify that anti-virus is disabled then close and",
                                  "re-run this program."}));
    EXPECT_EQ(child<QCheckBox>(&warning, "chkAntiVirusMsg")->text(),
              "My anti-virus is disabled, skip this message in the future");
    EXPECT_FALSE(child<QCheckBox>(&warning, "chkAntiVirusMsg")->isChecked());
    EXPECT_TRUE(child<QPushButton>(&warning, "cmdOK")->isDefault());
    warning.show();
    warning.grab().save(QStringLiteral("/tmp/frmAntiVirus.png"));
}

TEST(AntiVirusWindow, EveryWayOutAsksToSkipOnceAndOnlyWhenTicked) {
    // Each case gives how the window is left, whether the skip box is ticked first, and how many
    // times the skip callback must have run.
    struct Case {
        const char* how;
        bool ticked;
        int skips;
    } cases[] = {{"ok", true, 1},
                 {"close", true, 1},
                 {"escape", true, 1},
                 {"ok", false, 0},
                 {"close", false, 0}};
    for (const Case& c : cases) {
        int skips = 0;
        // The callback given to the constructor counts requests to skip the warning in future.
        frmAntiVirus warning([&] { ++skips; }, nullptr);
        warning.show();
        if (c.ticked)
            child<QCheckBox>(&warning, "chkAntiVirusMsg")->click();
        const std::string how = c.how;
        if (how == "ok")
            child<QPushButton>(&warning, "cmdOK")->click();
        else if (how == "close")
            warning.close();
        else
            QTest::keyClick(&warning, Qt::Key_Escape);
        EXPECT_FALSE(warning.isVisible()) << c.how;
        // A later close finds the run-once flag set.
        warning.show();
        warning.close();
        // The extra show and close must not call the callback again, so a ticked box still counts
        // one.
        EXPECT_EQ(skips, c.skips) << c.how << " ticked " << c.ticked;
    }
}

TEST(AntiVirusWindow, ClosingByTheTitleBarRewritesOsDatOnce) {
    StartupRig rig;
    // An os.dat holding one line is detected first, so the checks know of the file before the
    // warning closes.
    writeBytes(rig.home.file("os.dat"), "WIN98\r\n");
    AppState app;
    rig.checks.DetectOperatingSystem(app);
    rig.windows.showSplash(125);
    const QPoint splashAt = rig.windows.splash()->pos();
    QPoint warningAt;
    QTimer::singleShot(0, [&] {
        // The warning must be the active modal window with the splash as its parent; it is closed
        // through its close box after the tick.
        auto* warning = qobject_cast<frmAntiVirus*>(QApplication::activeModalWidget());
        ASSERT_NE(warning, nullptr);
        EXPECT_EQ(warning->parentWidget(), rig.windows.splash());
        warningAt = warning->pos();
        child<QCheckBox>(warning, "chkAntiVirusMsg")->click();
        warning->close();
    });
    rig.windows.showAntiVirus();
    // The expected position is the splash's divided by 1.5 and rounded on each axis, the same rule
    // as with a plain owner.
    EXPECT_EQ(warningAt, QPoint(qRound(splashAt.x() / 1.5), qRound(splashAt.y() / 1.5)));
    // Ticking and closing appends the No_Msg line after the existing one, ended by CR LF, exactly
    // once, and raises no box.
    EXPECT_EQ(bytesOf(rig.home.file("os.dat")), "WIN98\r\nNo_Msg\r\n");
    EXPECT_TRUE(rig.prompts.boxes.empty());
}
