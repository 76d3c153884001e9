/*
 * Tests the spindle speed dialog and the window adapter that the drive links write their captions
 * through. A recording fake drive lets most tests check which speed call the OK path makes and
 * with what arguments. A second rig sends the dialog's command through a real Sorvex link to a
 * simulator, so the test can count and check the frames it sends. The tests cover the speed the
 * dialog offers, which drive OK reaches, Cancel and Escape, text that is not a number, and how
 * WidgetDriveWindow maps onto plain Qt widgets.
 */
#include "DriveRig.h"
#include "links/forms/frmSpindleMsg.h"
#include "links/forms/WidgetDriveWindow.h"
#include "links/ModbusLine.h"
#include "links/SerialSpindleDrives.h"
#include "SorvexSimulator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Records each speed request as text so a test can compare the exact calls in order. The Sorvex
// call answers 0 and the TECO call answers 1, whatever speed is asked.
class RecordingDrives final : public NoSpindleDrive {
public:
    int32_t svSetSpindleSpeed(int32_t rpm, int16_t wait) override {
        calls << QStringLiteral("sv %1 %2").arg(rpm).arg(wait);
        return 0;
    }
    int16_t Teco7300_SetSpeed(int32_t rpm, bool wait) override {
        calls << QStringLiteral("teco %1 %2").arg(rpm).arg(wait);
        return 1;
    }
    QStringList calls;
};

struct DialogRig : DriveRecords {
    RecordingDrives drives;
    // Declared after the records and the fake drives because the dialog is built on references to
    // them, and members are constructed in declaration order.
    frmSpindleMsg form{drives, drive, settings, machine, prompts};
};

// The drives on a real Sorvex link at 9600 baud, even parity, online with no frame sent yet.
struct SorvexLinkRig : DriveRecords {
    SorvexSimulator sim;
    SorvexLine line{sim};
    SorvexClock clock{sim};
    LibModbusLine tecoLine;
    NoCommLog log;
    SerialSpindleDrives drives{
        {drive, settings, machine, run, controller},
        {line, tecoLine, clock, pump, prompts, window, log, paths, [](int) { return QString(); }}};

    // Selects serial spindle control before opening port 3, and counts a return of 1 as success.
    // Clearing the simulator's frames afterwards leaves only the frames that the dialog itself
    // sends.
    bool online() {
        settings.SerialSpindleControl = 1;
        QString baud = QStringLiteral("9600"), parity = QStringLiteral("E");
        if (drives.sorvex().InitComm(3, baud, parity) != 1)
            return false;
        drive.SorvexOnline = true;
        sim.clearFrames();
        return true;
    }
};

TEST(SpindleMsg, DesignAndTheSpeedOffered) {
    DriveRecords r;
    RecordingDrives drives;
    frmSpindleMsg form(drives, r.drive, r.settings, r.machine, r.prompts);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Spindle Control"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("Speed (RPM):"));
    // Building the dialog with no stored speed writes 200 into svLastRpm. The second dialog below
    // shows 1250 once svLastRpm holds it, so the offered speed follows svLastRpm.
    EXPECT_EQ(form.txtSpecRpm->text(), QStringLiteral("200")); // no speed yet
    EXPECT_EQ(r.drive.svLastRpm, 200);
    EXPECT_TRUE(form.Option1_0->isChecked());
    EXPECT_EQ(form.Option1_0->text(), QStringLiteral("Forward"));
    EXPECT_EQ(form.Option1_1->text(), QStringLiteral("Reverse"));
    EXPECT_EQ(form.cmdOK->text(), QStringLiteral("&OK"));
    EXPECT_EQ(form.cmdCancel->text(), QStringLiteral("&Cancel"));
    EXPECT_TRUE(form.cmdOK->isDefault());

    r.drive.svLastRpm = 1250;
    frmSpindleMsg again(drives, r.drive, r.settings, r.machine, r.prompts);
    EXPECT_EQ(again.txtSpecRpm->text(), QStringLiteral("1250"));
}

TEST(SpindleMsg, OkSendsTheSpeedThroughTheDriveInUse) {
    struct Case {
        bool sorvex, sorvexOnline, teco, tecoPresent;
        const char* text;
        bool reverse;
        QStringList calls;
        int16_t state;
        bool closed;
    };
    // Fields are: Sorvex selected, Sorvex online, TECO selected, TECO present, typed text, reverse
    // chosen, expected calls, spindle state, dialog closed. "12.6" is sent as 13 rpm, and Sorvex
    // is called with wait 0 while TECO is called with wait 1. State 1 is forward and state 2 is
    // reverse. Both ±40000 are refused with an error box and leave the dialog open. In the last
    // case neither drive is usable, so no call is made, yet the dialog still sets state 2 and
    // closes.
    const Case cases[] = {
        {true, true, false, false, "800", true, {"sv 800 0"}, 2, true},
        {true, true, false, false, "12.6", false, {"sv 13 0"}, 1, true},
        {false, false, true, true, "1500", false, {"teco 1500 1"}, 1, true},
        {false, false, true, true, "40000", false, {}, 0, false},
        {false, false, true, true, "-40000", false, {}, 0, false},
        {true, false, true, false, "900", true, {}, 2, true}, // no drive usable
    };
    for (const Case& c : cases) {
        DialogRig rig;
        rig.settings.SerialSpindleControl = c.sorvex ? 1 : 0;
        rig.drive.SorvexOnline = c.sorvexOnline;
        rig.settings.Teco7300CVSpindle = c.teco;
        rig.drive.Teco7300CVPresent = c.tecoPresent;
        // The dialog must be shown first, otherwise isVisible could not reveal whether OK closed
        // it.
        rig.form.show();
        rig.form.txtSpecRpm->setText(QString::fromLatin1(c.text));
        if (c.reverse)
            rig.form.Option1_1->setChecked(true);
        QTest::mouseClick(rig.form.cmdOK, Qt::LeftButton);
        EXPECT_EQ(rig.drives.calls, c.calls) << c.text;
        EXPECT_EQ(rig.machine.SpindleState, c.state) << c.text;
        EXPECT_EQ(!rig.form.isVisible(), c.closed) << c.text;
        if (!c.closed) {
            ASSERT_EQ(rig.prompts.boxes.size(), 1u);
            EXPECT_EQ(rig.prompts.boxes[0].text,
                      QStringLiteral("Spindle Speed must be less than 32,768 RPM"));
            EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Spindle Speed Error"));
        }
    }
}

TEST(SpindleMsg, CancelAndEscapeChangeNothing) {
    // One pass presses the Cancel button and the other presses Escape; each must close the dialog
    // without reaching a drive.
    for (const bool escape : {false, true}) {
        DialogRig rig;
        rig.settings.SerialSpindleControl = 1;
        rig.drive.SorvexOnline = true;
        rig.form.show();
        rig.form.txtSpecRpm->setText(QStringLiteral("900"));
        if (escape)
            QTest::keyClick(&rig.form, Qt::Key_Escape);
        else
            QTest::mouseClick(rig.form.cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(rig.form.isVisible());
        EXPECT_TRUE(rig.drives.calls.isEmpty());
        EXPECT_EQ(rig.machine.SpindleState, 0);
    }
}

// A speed typed with a decimal comma would turn the spindle at its whole part ("1,500" at
// 1 rpm): OK and Enter name the box, keep the dialog open and reach no drive. On a real Sorvex
// link no frame goes out.
TEST(SpindleMsg, ASpeedThatIsNoNumberIsNamedAndReachesNoDrive) {
    // Selects all and deletes before typing, so the field ends up holding exactly the typed
    // keystrokes. The dialog is made active and the field focused so these key events act as an
    // operator's would.
    const auto typeSpeed = [](frmSpindleMsg& form, const char* text, bool enter) {
        form.show();
        QApplication::setActiveWindow(&form);
        form.txtSpecRpm->setFocus();
        form.txtSpecRpm->selectAll();
        QTest::keyClick(form.txtSpecRpm, Qt::Key_Backspace);
        QTest::keyClicks(form.txtSpecRpm, QLatin1String(text));
        if (enter)
            QTest::keyClick(form.txtSpecRpm, Qt::Key_Return);
        else
            QTest::mouseClick(form.cmdOK, Qt::LeftButton);
    };
    // An empty field gets the shorter message, and any other text is quoted back inside the
    // message.
    const auto named = [](const char* text) {
        return *text ? QStringLiteral("Speed (RPM) is required and must be numeric: \"%1\" is "
                                      "not a number (the decimal point is \".\").")
                           .arg(QLatin1String(text))
                     : QStringLiteral("Speed (RPM) is required and must be numeric.");
    };
    for (const bool sorvex : {true, false}) {
        // Covers a decimal comma, a number followed by a unit, and an empty field.
        for (const char* text : {"1,500", "800 rpm", ""}) {
            SCOPED_TRACE(std::string(sorvex ? "Sorvex " : "TECO ") + text);
            DialogRig rig;
            rig.settings.SerialSpindleControl = sorvex ? 1 : 0;
            rig.drive.SorvexOnline = sorvex;
            rig.settings.Teco7300CVSpindle = !sorvex;
            rig.drive.Teco7300CVPresent = !sorvex;
            // The Sorvex pass submits with Enter and the TECO pass with OK, so one loop exercises
            // both ways of submitting.
            typeSpeed(rig.form, text, sorvex);
            EXPECT_EQ(rig.form.txtSpecRpm->text(), QLatin1String(text));
            EXPECT_TRUE(rig.drives.calls.isEmpty()) << rig.drives.calls.join('|').toStdString();
            EXPECT_EQ(rig.machine.SpindleState, 0);
            EXPECT_TRUE(rig.form.isVisible());
            ASSERT_EQ(rig.prompts.boxes.size(), 1u);
            EXPECT_EQ(rig.prompts.boxes[0].text, named(text));
            EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("Spindle Control"));
        }
    }

    SorvexLinkRig r;
    ASSERT_TRUE(r.online());
    // A known stored speed, so the test can show that the rejected text leaves svLastRpm
    // untouched.
    r.drive.svLastRpm = 1500;
    frmSpindleMsg form(r.drives, r.drive, r.settings, r.machine, r.prompts);
    typeSpeed(form, "1,500", true);
    EXPECT_TRUE(r.sim.frames().isEmpty());
    EXPECT_EQ(r.drive.svLastRpm, 1500);
    EXPECT_EQ(r.machine.SpindleState, 0);
    EXPECT_TRUE(form.isVisible());
    ASSERT_FALSE(r.prompts.boxes.empty());
    EXPECT_EQ(r.prompts.boxes.back().text, named("1,500"));
}

// The dialog on a real Sorvex link: the frequency of 800 rpm reaches the drive.
TEST(SpindleMsg, ReverseAtEightHundredOnASorvexDrive) {
    SorvexLinkRig r;
    ASSERT_TRUE(r.online());

    frmSpindleMsg form(r.drives, r.drive, r.settings, r.machine, r.prompts);
    form.show();
    form.txtSpecRpm->setText(QStringLiteral("800"));
    form.Option1_1->setChecked(true);
    QTest::keyClick(form.txtSpecRpm, Qt::Key_Return);
    // Enter sends exactly one frame; the reverse choice gives spindle state 2 and the typed speed
    // becomes svLastRpm.
    ASSERT_EQ(r.sim.frames().size(), 1);
    EXPECT_EQ(r.sim.frames()[0].mid(2, 16), QStringLiteral("01?1FVW025  6000")); // capped at 60 Hz
    EXPECT_EQ(r.machine.SpindleState, 2);
    EXPECT_EQ(r.drive.svLastRpm, 800);
    // Runs only when the environment variable names a directory. A fresh dialog is shown, the test
    // waits until the window is exposed, and the dialog is saved there as a PNG.
    if (const QByteArray dir = qgetenv("CORVANE_GRAB_DIR"); !dir.isEmpty()) {
        frmSpindleMsg shown(r.drives, r.drive, r.settings, r.machine, r.prompts);
        shown.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
        shown.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmSpindleMsg.png"));
    }
}

TEST(WidgetDriveWindow, CaptionsAndTheRpmLabel) {
    QWidget window;
    // Parented to the window, which owns and deletes the group boxes and the label.
    auto* outputs = new QGroupBox(QStringLiteral("Outputs:"), &window);
    auto* fileInfo = new QGroupBox(QStringLiteral("Current File Info:"), &window);
    auto* rpm = new QLabel(&window);
    int shown = 0;
    // Judging by the checks below, the three callbacks answer scrollLockOn (true) and
    // commLogChordHeld (false), and the third runs each time showCommLog is called; the counter
    // proves it ran exactly once.
    WidgetDriveWindow view(window, *outputs, *fileInfo, *rpm,
                           {[] { return true; }, [] { return false; }, [&shown] { ++shown; }});
    view.setOutputsCaption(QStringLiteral("Spindle Speed: 10 RPM"));
    EXPECT_EQ(outputs->title(), QStringLiteral("Spindle Speed: 10 RPM"));
    EXPECT_EQ(view.outputsCaption(), outputs->title());
    view.setFileInfoCaption(QStringLiteral("Z IPS: .0000000   Slow At: 0.500"));
    EXPECT_EQ(fileInfo->title(), QStringLiteral("Z IPS: .0000000   Slow At: 0.500"));
    view.showSpindleRpm(780);
    // The rpm value is shown in the label as plain decimal text.
    EXPECT_EQ(rpm->text(), QStringLiteral("780"));
    EXPECT_TRUE(view.scrollLockOn());
    EXPECT_FALSE(view.commLogChordHeld());
    view.showCommLog();
    EXPECT_EQ(shown, 1);
}

} // namespace
