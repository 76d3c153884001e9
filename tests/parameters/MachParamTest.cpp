/*
 * Exercises the Machine Parameters dialog offscreen: how its controls follow the stored settings
 * and each other, and how Accept, Save, Cancel and Load read, check, store and roll back values.
 * It also covers the page actions for spindle detection, jog key assignment and the password.
 * DialogRig holds every record and service the dialog takes and builds a fresh dialog on each
 * open, so a test sets the records first and opens after. ActionRig adds detection over
 * FakeDetectionLinks and the jog key assigner. Controls are looked up by object name, and a
 * missing one fails the test.
 */
#include "parameters/forms/machParam.h"
#include "DecimalComma.h"
#include "FakeDetectionLinks.h"
#include "OnModal.h"
#include "ParameterFixture.h"
#include "parameters/ComPorts.h"
#include "parameters/forms/frmAssignJK.h"
#include "parameters/forms/ParameterPageActions.h"
#include "parameters/forms/PasswordPage.h"
#include "parameters/JogKeyAssignment.h"
#include "parameters/ParameterPassword.h"
#include "platform/forms/KeycapPictures.h"
#include "settings/RunState.h"
#include "settings/UnitConversion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

namespace {
// Ports 2 and 3 are present.
const ComPorts kPorts([](int n) { return QString::number(n); },
                      [](const QString& device) {
                          // Maps a port number to its decimal text as the device name and reports
                          // only "2" and "3" as present, so the dialog's port lists are built from
                          // those two.
                          return device == QLatin1String("2") || device == QLatin1String("3");
                      });

// Sets the RX720 link to port 2 at 9600 with both encoders off; tests change these records before
// open, which reads them.
struct DialogRig : ParameterRig {
    DialogRig() {
        settings.RX720ComPort = 2;
        settings.RX720BaudRate = 9600;
        settings.XEncoderActive = settings.ZEncoderActive = 0;
    }
    // make_unique builds the new dialog before the assignment destroys any earlier one. The unit
    // callback runs ConvertAll over the rig's records.
    machParam& open(machParam::PageActions actions = {}) {
        dialog = std::make_unique<machParam>(
            machParam::Records{settings, tools, part, machine, run, interpreter, link, spindle,
                               fileAccessed},
            machParam::Services{setupFile, defaults, links, window, prompts, fileDialog, errors,
                                paths, kPorts, password, [this] { units.ConvertAll(); },
                                std::move(actions)});
        return *dialog;
    }
    // A missing control records a failure that names it; the null is still returned to the caller.
    template <typename T = QWidget> T* w(const char* name) {
        T* found = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    bool enabled(const char* name) { return w(name)->isEnabled(); }
    // Uses the button's own click, which toggles a checkable button and emits its click signals.
    void click(const char* name) { w<QAbstractButton>(name)->click(); }
    // A setup file in the data folder with the given maximum speed.
    void writeSetup(const QString& name, int32_t maximumSpeed) {
        // Only the file gets the given speed: the settings are copied, changed for the "S" write
        // and put back, so memory is as it was.
        const MachineSettings kept = settings;
        settings.MaximumSpeed = maximumSpeed;
        setupFile.SetupKVP(QStringLiteral("S"), name, QString());
        settings = kept;
    }

    ScriptedFileDialog fileDialog;
    FakeClock passwordClock;
    // The password shares the rig's paths and reads the time from the fake clock.
    ParameterPassword password{paths, passwordClock};
    float view[6] = {};
    CountingEventPump pump;
    RunState run;
    // UnitConversion takes references into the six view lengths, and view is declared before it.
    UnitConversion units{
        settings, tools, part,
        machine,  run,   ViewLengths{view[0], view[1], view[2], view[3], view[4], view[5]},
        pump,     errors};
    // Declared last, the dialog is destroyed before the members it holds references to.
    std::unique_ptr<machParam> dialog;
};

// Collects every item text in list order, for comparing whole lists.
QStringList items(QComboBox* list) {
    QStringList all;
    for (int i = 0; i < list->count(); ++i)
        all << list->itemText(i);
    return all;
}
} // namespace

// Opening fills the port lists and shows the settings. It also writes tmpvalue.txt in the home
// folder and sends the speed limits once.
TEST(MachParam, OpensWithThePortListsTheSettingsAndASnapshot) {
    DialogRig r;
    r.settings.MaximumSpeed = 4000;
    r.settings.SpindleControlComPort = 3;
    r.open();
    EXPECT_EQ(r.dialog->windowTitle(), QStringLiteral("Machine Parameters"));
    EXPECT_EQ(r.dialog->tabs()->count(), 12);
    EXPECT_EQ(r.dialog->tabs()->currentIndex(), 0);
    // lstCOMPort lists USB first and then the present ports with a COM prefix, while CmbCOMPort
    // lists only "3" here.
    EXPECT_EQ(items(r.w<QComboBox>("lstCOMPort")),
              (QStringList{QStringLiteral("USB"), QStringLiteral("COM2"), QStringLiteral("COM3")}));
    EXPECT_EQ(items(r.w<QComboBox>("CmbCOMPort")), QStringList{QStringLiteral("3")});
    EXPECT_EQ(r.w<QComboBox>("lstCOMPort")->currentText(), QStringLiteral("COM2"));
    EXPECT_EQ(items(r.w<QComboBox>("cmbToolChangeLockOutput")).size(), 7); // "2" to "8"
    // The setup file name lathe.kvs is shown upper-cased.
    EXPECT_EQ(r.w<QLineEdit>("txtRM")->text(), QStringLiteral("4000"));
    EXPECT_EQ(r.w<QLineEdit>("txtSelFile")->text(), QStringLiteral("LATHE.KVS"));
    EXPECT_TRUE(QFileInfo::exists(r.home.file(QStringLiteral("tmpvalue.txt"))));
    EXPECT_TRUE(r.dialog->opening().gearChanged);
    EXPECT_EQ(r.trace.calls, (std::vector<std::string>{"SendSpeedLimits"}));
}

// The strobel plus card opens with a base address box, no COM port, no contouring choice, and five
// lock outputs where the default card has seven.
TEST(MachParam, ControllerOptionsSwitchTheirControlsAndTheJogPage) {
    DialogRig r;
    r.settings.CardType = QStringLiteral("strobel plus");
    r.open();
    EXPECT_EQ(items(r.w<QComboBox>("cmbToolChangeLockOutput")).size(), 5); // "2" to "6"
    EXPECT_TRUE(r.enabled("txtBaseAddress"));
    EXPECT_FALSE(r.enabled("lstCOMPort"));
    EXPECT_FALSE(r.enabled("chkUseContinuousContouring"));
    EXPECT_TRUE(r.w("txtJogTapSteps")->isVisibleTo(r.dialog.get()) ||
                !r.w("txtjogres1")->isVisibleTo(r.w("txtjogres1")->parentWidget()));

    // Choosing RX720 swaps the address controls for the serial ones and shows the jog resolution
    // boxes in place of the tap steps box.
    r.click("optRX720");
    EXPECT_FALSE(r.enabled("txtBaseAddress"));
    EXPECT_FALSE(r.enabled("lblControllerAddr"));
    EXPECT_TRUE(r.enabled("lstCOMPort"));
    EXPECT_TRUE(r.enabled("lstBAUDRate"));
    EXPECT_TRUE(r.enabled("chkUseContinuousContouring"));
    EXPECT_TRUE(r.w("txtjogres1")->isVisibleTo(r.w("txtjogres1")->parentWidget()));
    EXPECT_FALSE(r.w("txtJogTapSteps")->isVisibleTo(r.w("txtJogTapSteps")->parentWidget()));
    r.dialog->tabs()->setCurrentIndex(2);
    EXPECT_FALSE(r.enabled("txtFastJS"));
    EXPECT_FALSE(r.enabled("Label17"));
    // The stored bus card keeps its short output list whatever is chosen.
    EXPECT_EQ(items(r.w<QComboBox>("cmbToolChangeLockOutput")).size(), 5);

    // USB takes no baud rate, so the baud list and its label switch off; a COM port switches them
    // back on.
    r.w<QComboBox>("lstCOMPort")->setCurrentText(QStringLiteral("USB"));
    EXPECT_FALSE(r.enabled("lstBAUDRate"));
    EXPECT_FALSE(r.enabled("Label8"));
    r.w<QComboBox>("lstCOMPort")->setCurrentText(QStringLiteral("COM3"));
    EXPECT_TRUE(r.enabled("lstBAUDRate"));

    // After BRIND is chosen, tab 2 is left and entered again before txtFastJS is checked as
    // enabled.
    r.click("optBRIND");
    EXPECT_TRUE(r.enabled("txtBaseAddress"));
    EXPECT_FALSE(r.enabled("lstBAUDRate"));
    r.dialog->tabs()->setCurrentIndex(0);
    r.dialog->tabs()->setCurrentIndex(2);
    EXPECT_TRUE(r.enabled("txtFastJS"));
}

// Under brindle the closed loop controls stay off while both encoders are off and come on when
// either encoder is active.
TEST(MachParam, ClosedLoopGroupFollowsEitherEncoderExceptUnderTheStoredRx720) {
    DialogRig r;
    r.settings.CardType = QStringLiteral("brindle");
    r.open();
    EXPECT_FALSE(r.enabled("txtEncoderTol"));
    EXPECT_FALSE(r.enabled("lblEncAddr"));
    r.click("chkZencActive");
    EXPECT_TRUE(r.enabled("txtEncoderTol"));
    r.click("chkXencActive");
    r.click("chkXencActive"); // X off while Z is on: still enabled
    EXPECT_TRUE(r.enabled("chkEncAutoFix"));
    r.click("chkZencActive");
    EXPECT_FALSE(r.enabled("txtEncoderAddr"));

    // The second rig keeps its default card type, which the test name calls the stored RX720. With
    // the X encoder active every encoder control opens off, and chkXencActive is still off after
    // optSTROB.
    DialogRig rx;
    rx.settings.XEncoderActive = 1;
    rx.open();
    for (const char* name : {"chkXencActive", "chkZencActive", "chkEncAutoFix", "txtEncoderAddr",
                             "txtEncoderTol", "lblEncTol", "lblEncAddr", "txtMultiplexRes"})
        EXPECT_FALSE(rx.enabled(name)) << name;
    rx.click("optSTROB");
    EXPECT_FALSE(rx.enabled("chkXencActive"));
}

// With X limit direction 0, no chords and both axis types 0, the dependent boxes open disabled;
// each click then enables its own.
TEST(MachParam, LimitChordAxisAndChangerRulesRunOnLoadAndOnClicks) {
    DialogRig r;
    r.settings.XLimitDir = 0;
    r.settings.ZLimitDir = 1;
    r.settings.UseChords = false;
    r.settings.Axis4Type = 0;
    r.settings.Axis3Type = 0;
    r.settings.ToolChangePause = 1;
    r.open();
    EXPECT_FALSE(r.enabled("txtXlimit"));
    EXPECT_TRUE(r.enabled("txtZlimit"));
    EXPECT_FALSE(r.enabled("txtChordsPerCircle"));
    EXPECT_FALSE(r.enabled("txtHomeSpeedpotSteps"));
    EXPECT_FALSE(r.enabled("txtStepsPerToolStation"));
    EXPECT_FALSE(r.enabled("cmbToolChangeLockOutput"));
    r.click("optXminus");
    EXPECT_TRUE(r.enabled("lblXlimit"));
    r.click("chkUseChords");
    EXPECT_TRUE(r.enabled("lblChordsPerCircle"));
    r.click("optAxis4spindle");
    EXPECT_TRUE(r.enabled("txtStepsPerDegRPM"));

    // Choosing the electric pulse turret checks its companion boxes and renames the lock box to
    // the indexing output. It also unchecks pause and disables the turret speed box.
    r.click("optElectricPulseTurret");
    EXPECT_TRUE(r.w<QCheckBox>("chkUnidirectionalTurret")->isChecked());
    EXPECT_TRUE(r.w<QCheckBox>("chkToolChangeLock")->isChecked());
    EXPECT_EQ(r.w<QCheckBox>("chkToolChangeLock")->text(),
              QStringLiteral("Tool Chg Indexing - Output"));
    EXPECT_TRUE(r.w<QCheckBox>("chkInPositionInput")->isChecked());
    EXPECT_FALSE(r.w<QCheckBox>("chkToolChangePause")->isChecked());
    EXPECT_TRUE(r.enabled("cmbToolChangeInPosInput"));
    EXPECT_FALSE(r.enabled("txtTurretSpeed"));
    // Choosing no third axis disables the in-position input but leaves it and the unidirectional
    // box checked, and makes pause available again.
    r.click("optAxis3none");
    EXPECT_FALSE(r.enabled("chkInPositionInput"));
    EXPECT_TRUE(r.w<QCheckBox>("chkInPositionInput")->isChecked());
    EXPECT_TRUE(r.w<QCheckBox>("chkUnidirectionalTurret")->isChecked());
    EXPECT_TRUE(r.enabled("chkToolChangePause"));
}

// With no serial drive chosen the spindle fields start off; optSV150 enables the port and gear
// fields but not the write-defaults button.
TEST(MachParam, SerialSpindleChoiceEnablesItsFields) {
    DialogRig r;
    r.open();
    EXPECT_FALSE(r.enabled("CmbCOMPort"));
    EXPECT_FALSE(r.enabled("txtGear"));
    EXPECT_FALSE(r.enabled("cmdGetSpindleCommSettings")); // no detection given
    r.click("optSV150");
    EXPECT_TRUE(r.enabled("CmbCOMPort"));
    EXPECT_TRUE(r.enabled("lblGearMsg"));
    EXPECT_FALSE(r.enabled("cmdWriteVFDSettings"));
}

// Switching units converts the box texts: 0.1 inch shows as 2.54 mm and an X limit of -10 as -254.
// Switching back shows the inch values again.
TEST(MachParam, SwitchingUnitsConvertsTheJogAndLimitBoxesAndRoundsJogBoxesInInches) {
    DialogRig r;
    r.settings.XLimitPos = -10;
    r.open();
    EXPECT_EQ(r.w<QLineEdit>("txtjogres1")->text(), QStringLiteral("0.1"));
    r.click("optUnitsMetric");
    EXPECT_EQ(r.w<QLabel>("lbljogres1")->text(), QStringLiteral("Jog Res High (MM)"));
    EXPECT_EQ(r.w<QLineEdit>("txtjogres1")->text(), QStringLiteral("2.54"));
    EXPECT_EQ(r.w<QLineEdit>("txtXlimit")->text(), QStringLiteral("-254"));
    r.dialog->tabs()->setCurrentIndex(6);
    EXPECT_EQ(r.w<QGroupBox>("fraXBacklash")->title(), QStringLiteral("X-Backlash (MM)"));
    r.click("optUnitsInch");
    EXPECT_EQ(r.w<QLineEdit>("txtjogres1")->text(), QStringLiteral("0.1"));
    EXPECT_EQ(r.w<QLineEdit>("txtXlimit")->text(), QStringLiteral("-10"));

    // Leaving a jog box in inches rounds it to whole motor steps.
    QLineEdit* box = r.w<QLineEdit>("txtjogres4");
    // Example: 0.0005 in the finest jog box becomes 0.001 once the box loses focus.
    box->setText(QStringLiteral("0.0005"));
    // The FocusOut event is sent straight to the box, so the rounding runs without any other
    // widget taking focus.
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(box, &out);
    EXPECT_EQ(box->text(), QStringLiteral("0.001"));
}

// The dialog destroyed with the focus in one of its pages: the control gives the focus up as it
// goes, after the dialog's own part is gone, and nothing of the dialog answers that (no jog box
// rounded, no page scrolled). Under the sanitizers an answer is a use of a destroyed object.
TEST(MachParam, NothingOfTheDialogAnswersTheFocusLeavingAsItIsDestroyed) {
    // One pass has the focus in a jog box, the other on the tab strip.
    for (const char* focused : {"txtjogres4", "TabStrip1"}) {
        SCOPED_TRACE(focused);
        DialogRig r;
        r.open();
        r.dialog->show();
        QApplication::setActiveWindow(r.dialog.get());
        r.dialog->tabs()->setCurrentIndex(5);
        QLineEdit* jog = r.w<QLineEdit>("txtjogres4");
        // Leaving the box would round this text, so any rounding during destruction would show up
        // in written.
        jog->setText(QStringLiteral("0.0005"));
        QWidget* focus = QLatin1String(focused) == QLatin1String("TabStrip1")
                             ? static_cast<QWidget*>(r.dialog->tabs()->tabBar())
                             : jog;
        focus->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), focus);
        QStringList written;
        QObject watcher;
        // watcher is the connection's context, so the connection ends when watcher goes at the end
        // of the pass; written catches any text change before then.
        QObject::connect(jog, &QLineEdit::textChanged, &watcher,
                         [&written](const QString& text) { written << text; });
        // Destroys the dialog while the chosen widget still holds the focus.
        r.dialog.reset();
        EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char('|')).toStdString();
    }
}

// Accept after switching to metric stores Units "M" and the typed speed. Backlash 0.002 becomes
// 0.0508 and the X limit -10 becomes -254, while JogResolution1 is stored as 0.1.
TEST(MachParam, AcceptStoresTheUnitsAndASpeedRedrawsAndCloses) {
    DialogRig r;
    r.link.RX720InUse = 1;
    r.settings.MaximumSpeed = 4000;
    r.settings.XBacklash = 0.002f;
    r.settings.XLimitPos = -10;
    machParam& d = r.open();
    r.click("optUnitsMetric");
    r.w<QLineEdit>("txtRM")->setText(QStringLiteral("5000"));
    r.trace.calls.clear();
    r.click("cmdGlobalApply");
    EXPECT_EQ(r.settings.Units, QStringLiteral("M"));
    EXPECT_EQ(r.settings.MaximumSpeed, 5000);
    EXPECT_NEAR(r.settings.JogResolution1, 0.1, 1e-7);
    // The length boxes followed the switch: nothing is read 25.4 times off, and an unchanged
    // backlash asks for no restart.
    EXPECT_FLOAT_EQ(r.settings.XLimitPos, -254);
    EXPECT_FLOAT_EQ(r.settings.XBacklash, 0.0508f);
    EXPECT_TRUE(r.prompts.boxes.empty());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(r.trace.calls.back(), "track tool shown");
    EXPECT_NE(std::find(r.trace.calls.begin(), r.trace.calls.end(), "RestoreGraphics"),
              r.trace.calls.end());
}

// A box that takes only a few characters as the operator types shows a kept value longer than
// that whole: Accept keeps the value, where a cut text was once read back as another number.
TEST(MachParam, AKeptValueLongerThanItsBoxTypesIsShownWholeAndKept) {
    DialogRig r;
    r.link.RX720InUse = 1;
    // 12.75 takes five characters, one more than the four the box allows when the kept value fits.
    r.settings.ToolChangeInPositionExtraDelay = 12.75f;
    r.open();
    QLineEdit* delay = r.w<QLineEdit>("txtInPositionDelay");
    EXPECT_EQ(delay->text().toStdString(), "12.75");
    r.click("cmdGlobalApply");
    EXPECT_EQ(r.settings.ToolChangeInPositionExtraDelay, 12.75f);

    // A value that fits leaves the box its few characters to type.
    r.settings.ToolChangeInPositionExtraDelay = 0.5f;
    r.open();
    EXPECT_EQ(r.w<QLineEdit>("txtInPositionDelay")->maxLength(), 4);
}

// The process locale set to a decimal comma after the application object, as a platform or
// dialog plug-in may: typed numbers still read with "." and the boxes still show it.
TEST(MachParam, TypedDecimalsReadAndShowWithAPointUnderADecimalCommaLocale) {
    // The comma locale is set up before open, so the dialog is built and read under it.
    DialogRig r;
    r.link.RX720InUse = 1;
    r.settings.XBacklash = 0.002f;
    r.settings.XLimitPos = -10;
    DecimalCommaLocale comma;
    ASSERT_TRUE(comma.made()) << "the decimal-comma test locale is missing";
    r.open();
    EXPECT_EQ(r.w<QLineEdit>("txtXbacklash")->text(), QStringLiteral("0.002"));
    r.w<QLineEdit>("txtXbacklash")->setText(QStringLiteral("0.5"));
    // "-.125", with no leading zero, still has to read as a number.
    r.w<QLineEdit>("txtXlimit")->setText(QStringLiteral("-.125"));
    // Leaving a jog box rounds it to whole motor steps, through the number and back.
    QLineEdit* jog = r.w<QLineEdit>("txtjogres4");
    jog->setText(QStringLiteral("0.0005"));
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(jog, &out);
    EXPECT_EQ(jog->text(), QStringLiteral("0.001"));
    r.click("optUnitsMetric");
    // Example: 0.5 inch is 12.7 mm and -0.125 inch is -3.175 mm; Accept stores those metric
    // values.
    EXPECT_EQ(r.w<QLineEdit>("txtXbacklash")->text(), QStringLiteral("12.7"));
    EXPECT_EQ(r.w<QLineEdit>("txtXlimit")->text(), QStringLiteral("-3.175"));
    r.click("cmdGlobalApply");
    EXPECT_FLOAT_EQ(r.settings.XBacklash, 12.7f);
    EXPECT_FLOAT_EQ(r.settings.XLimitPos, -3.175f);
}

// Each pass loads other.kvs from the file list, then cancels either with the button or by closing
// the shown window. Both ways have to restore the speed, the setup file name and the shown name.
TEST(MachParam, CancelAfterLoadPutsBackTheSettingsAndTheSetupFileName) {
    DialogRig r;
    r.settings.MaximumSpeed = 4000;
    r.setupFile.SetupKVP(QStringLiteral("S"), QStringLiteral("lathe.kvs"), QString());
    r.writeSetup(QStringLiteral("other.kvs"), 1234);
    // Both passes share one rig, so each pass ends by reloading lathe.kvs, and the next pass
    // starts from the same settings.
    for (bool byFrame : {false, true}) {
        machParam& d = r.open();
        QListWidget* files = r.w<QListWidget>("flbSelMSU");
        const QList<QListWidgetItem*> found =
            files->findItems(QStringLiteral("other.kvs"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        files->setCurrentItem(found[0]);
        r.click("cmdLoad");
        EXPECT_EQ(r.settings.MaximumSpeed, 1234);
        EXPECT_EQ(r.w<QLineEdit>("txtRM")->text(), QStringLiteral("1234"));
        EXPECT_EQ(r.w<QLineEdit>("txtSelFile")->text(), QStringLiteral("OTHER.KVS"));
        EXPECT_EQ(r.window.shownName, QStringLiteral("OTHER.KVS"));
        if (byFrame) {
            d.show();
            d.close();
        } else
            r.click("cmdGlobalCancel");
        EXPECT_EQ(d.result(), QDialog::Rejected);
        EXPECT_EQ(r.settings.MaximumSpeed, 4000) << byFrame;
        EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe.kvs"));
        EXPECT_EQ(r.window.shownName, QStringLiteral("LATHE.KVS"));
        // The file that Load read is not changed.
        r.settings.MaximumSpeed = 0;
        // Loading other.kvs with "L" after zeroing the speed shows that the file still holds the
        // 1234 written before.
        r.setupFile.SetupKVP(QStringLiteral("L"), QStringLiteral("other.kvs"), QString());
        EXPECT_EQ(r.settings.MaximumSpeed, 1234);
        r.setupFile.SetupKVP(QStringLiteral("L"), QStringLiteral("lathe.kvs"), QString());
    }
}

// A Sorvex drive the session gave up over a fault (SerialSpindleControl cleared in memory): the
// tab opens on the drive the set-up names. Accepted as it opened, the drive is set up again;
// another choice on the tab ends the given-up state; a setup file loaded names the drive afresh,
// and Cancel puts the given-up state back with the settings.
TEST(MachParam, ADriveGivenUpIsTheOneTheTabShows) {
    // Each case starts from a Sorvex drive given up in memory: SerialSpindleControl is 0 with the
    // given-up flag set, yet optSV150 opens checked.
    enum class Then { Accept, ChooseNone, ChooseTeco, LoadAFileNamingNoneThenCancel };
    const struct {
        const char* name;
        Then then;
        int16_t drive; // SerialSpindleControl afterwards
        bool teco;
        bool givenUp;     // the given-up state afterwards
        const char* init; // the drive set up again, or null
    } cases[] = {
        {"accepted as it opened", Then::Accept, 1, false, false, "svInitComm"},
        {"None chosen", Then::ChooseNone, 0, false, false, nullptr},
        {"the TECO chosen", Then::ChooseTeco, 0, true, false, "Teco7300_InitComm"},
        {"a file naming none loaded, then Cancel", Then::LoadAFileNamingNoneThenCancel, 0, false,
         true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig r;
        r.setupFile.keepDriveGivenUp(r.spindle.SorvexGivenUp);
        r.settings.SpindleControlComPort = 3;
        // nodrive.kvs is written before the drive fields are set for the case; loading it below
        // selects optNoSerialSpindle.
        r.writeSetup(QStringLiteral("nodrive.kvs"), 4000);
        r.settings.SerialSpindleControl = 0;
        r.spindle.SorvexOnline = false;
        r.spindle.SorvexGivenUp = true;
        r.open();
        EXPECT_TRUE(r.w<QRadioButton>("optSV150")->isChecked());
        EXPECT_FALSE(r.w<QRadioButton>("optNoSerialSpindle")->isChecked());
        r.trace.calls.clear();
        switch (c.then) {
        case Then::Accept:
            r.click("cmdGlobalApply");
            break;
        case Then::ChooseNone:
            r.click("optNoSerialSpindle");
            r.click("cmdGlobalApply");
            break;
        case Then::ChooseTeco:
            r.click("opt7300CV");
            r.click("cmdGlobalApply");
            break;
        case Then::LoadAFileNamingNoneThenCancel: {
            QListWidget* files = r.w<QListWidget>("flbSelMSU");
            const QList<QListWidgetItem*> found =
                files->findItems(QStringLiteral("nodrive.kvs"), Qt::MatchExactly);
            ASSERT_EQ(found.size(), 1);
            files->setCurrentItem(found[0]);
            r.click("cmdLoad");
            EXPECT_TRUE(r.w<QRadioButton>("optNoSerialSpindle")->isChecked());
            EXPECT_FALSE(r.spindle.SorvexGivenUp);
            r.click("cmdGlobalCancel");
            break;
        }
        }
        EXPECT_EQ(r.settings.SerialSpindleControl, c.drive);
        EXPECT_EQ(r.settings.Teco7300CVSpindle, c.teco);
        EXPECT_EQ(r.spindle.SorvexGivenUp, c.givenUp);
        bool initialised = false;
        // rfind(x, 0) == 0 is a prefix test. Each call starting with svInitComm has to be the
        // case's expected init, and that init has to appear exactly when the case names one.
        for (const std::string& call : r.trace.calls) {
            EXPECT_TRUE(call.rfind("svInitComm", 0) != 0 || (c.init && call.rfind(c.init, 0) == 0))
                << call;
            initialised = initialised || (c.init && call.rfind(c.init, 0) == 0);
        }
        EXPECT_EQ(initialised, c.init != nullptr);
    }
}

// Save writes lathe.kvs. Zeroing the speed in memory and loading the file with "L" proves that 777
// came from the file, and ParametersChanged is 0 after the load.
TEST(MachParam, SaveAcceptsAndWritesTheCurrentSetupFile) {
    DialogRig r;
    r.open();
    r.w<QLineEdit>("txtMU")->setText(QStringLiteral("777"));
    r.click("cmdGlobalSave");
    r.settings.MaximumUnrampedSpeed = 0;
    r.setupFile.SetupKVP(QStringLiteral("L"), QStringLiteral("lathe.kvs"), QString());
    EXPECT_EQ(r.settings.MaximumUnrampedSpeed, 777);
    EXPECT_EQ(r.settings.ParametersChanged, 0);
}

// 70000 does not fit the steps box, so Accept names the box, selects its tab 3 and stays open
// without storing anything. 3.5 then passes and is stored as 4.
TEST(MachParam, AcceptNamesABoxThatDoesNotFitAndStaysOpen) {
    DialogRig r;
    r.settings.XStepsInRev = 400;
    machParam& d = r.open();
    d.show();
    r.w<QLineEdit>("txtXLSPR")->setText(QStringLiteral("70000"));
    r.click("cmdGlobalApply");
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(
        QStringLiteral("X Logical Steps per Revolution: \"70000\" is too large")));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(r.dialog->tabs()->currentIndex(), 3);
    EXPECT_EQ(r.settings.XStepsInRev, 400);
    EXPECT_EQ(r.settings.ParametersChanged, 0);
    r.w<QLineEdit>("txtXLSPR")->setText(QStringLiteral("3.5"));
    r.click("cmdGlobalApply");
    EXPECT_EQ(r.settings.XStepsInRev, 4);
    EXPECT_FALSE(d.isVisible());
}

// A number typed with a decimal comma (or anything else that is no number as a whole) is not
// read as its leading number: Accept and Save name the box, keep the dialog open on its tab and
// store and write nothing; leaving a jog box or switching units keeps the text for that.
TEST(MachParam, ABoxThatIsNoNumberAsAWholeIsNamedAndNothingIsStoredOrSaved) {
    // Each row gives a box, the name its message uses and the tab the box sits on, all checked
    // with the text "0,5".
    struct Case {
        const char* box;
        const char* named;
        int tab;
    };
    const Case cases[] = {
        {"txtXbacklash", "X-Backlash", 6},
        {"txtMachFeedScale", "Feed Rate Scale", 0},
        {"txtMachiningScale", "Machining Scale", 0},
        {"txtXLSP", "X Lead Screw Pitch", 3},
        {"txtZlimit", "Z-Limit", 4},
        {"txtjogres2", "Jog Res Med-High", 5},
        {"txtXLSPR", "X Logical Steps per Revolution", 3},
        {"txtStepsPerDegRPM", "Steps per RPM", 7},
        {"txtExtraCommDelay", "Extra Delay During Mach Moves", 7},
        {"txtInPositionDelay", "Extra Delay after In-Position", 8},
        {"txtMU", "Max Unramped", 2},
        {"txtDelayOff3", "Output 3 Delay After Off", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        DialogRig r;
        r.link.RX720InUse = 1;
        // RX720 as both the link in use and the card type.
        r.settings.CardType = QStringLiteral("RX720");
        r.settings.XBacklash = 0.002f;
        r.settings.MachiningFeedScale = 1;
        // Every box of the table enabled: a Z limit sensor, an AC motor changer, a spindle axis.
        r.settings.ZLimitDir = 1;
        r.settings.Axis3Type = 2;
        r.settings.Axis4Type = 2;
        // Writes lathe.kvs and clears ParametersChanged before the file's bytes are kept, so the
        // comparison below shows whether Accept or Save wrote it.
        r.setupFile.SetupKVP(QStringLiteral("S"), QStringLiteral("lathe.kvs"), QString());
        r.settings.ParametersChanged = 0;
        const QByteArray saved =
            fileBytes(r.setupFile.setupFilePath(QStringLiteral("lathe.kvs"), QString()));
        machParam& d = r.open();
        const MachineSettings before = r.settings; // with the defaults the opening writes back
        d.show();
        QApplication::setActiveWindow(&d);
        r.dialog->tabs()->setCurrentIndex(c.tab);
        QLineEdit* box = r.w<QLineEdit>(c.box);
        box->setFocus();
        // Selecting everything makes the typed text replace the old value.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("0,5"));
        // Leaving the box, and a switch of units, keep what was typed.
        r.w<QWidget>("cmdGlobalApply")->setFocus();
        r.click("optUnitsMetric");
        r.click("optUnitsInch");
        EXPECT_EQ(box->text(), QStringLiteral("0,5"));
        // Leaving the box's tab lets the check show that the message brings that tab back.
        r.dialog->tabs()->setCurrentIndex(1);
        for (const char* button : {"cmdGlobalApply", "cmdGlobalSave"}) {
            r.prompts.boxes.clear();
            // The button is pressed with a mouse event, and the check below then needs the focus
            // back on the named box.
            QTest::mouseClick(r.w<QPushButton>(button), Qt::LeftButton);
            ASSERT_EQ(r.prompts.boxes.size(), 1u) << button;
            EXPECT_EQ(r.prompts.boxes[0].text,
                      QLatin1String(c.named) +
                          QStringLiteral(" is required and must be numeric: \"0,5\" is not a "
                                         "number (the decimal point is \".\")."));
            EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("System Message"));
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(r.dialog->tabs()->currentIndex(), c.tab);
            EXPECT_EQ(QApplication::focusWidget(), box);
        }
        EXPECT_EQ(r.settings.XBacklash, before.XBacklash);
        EXPECT_EQ(r.settings.MachiningFeedScale, before.MachiningFeedScale);
        EXPECT_EQ(r.settings.XScrewPitch, before.XScrewPitch);
        EXPECT_EQ(r.settings.XStepsInRev, before.XStepsInRev);
        EXPECT_EQ(r.settings.DelayAfterOff[3], before.DelayAfterOff[3]);
        EXPECT_EQ(r.settings.MaximumUnrampedSpeed, before.MaximumUnrampedSpeed);
        EXPECT_EQ(r.settings.ParametersChanged, 0);
        // The file on disk is byte for byte as it was before either button was pressed.
        EXPECT_EQ(fileBytes(r.setupFile.setupFilePath(QStringLiteral("lathe.kvs"), QString())),
                  saved);
        // Put right, the box is read with its point.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("0.5"));
        r.prompts.boxes.clear();
        r.click("cmdGlobalApply");
        EXPECT_FALSE(d.isVisible());
    }
}

namespace {
// The dialog with the real page actions: detection over links that answer where a test says,
// and the key assignment window.
struct ActionRig : DialogRig {
    // Hands the dialog page actions built over the detection and the assigner held in this rig.
    machParam& openWithActions() { return open(parameterPageActions(detection, assigner)); }
    bool showsKeycap(const char* image, int picture) {
        return w<QLabel>(image)->pixmap().toImage() == keycapPicture(picture).toImage();
    }

    FakeDetectionLinks detectionLinks{spindle};
    // Detection works on the same spindle and settings records as the dialog, so the test sees
    // what it finds through settings.
    SpindleDriveDetection detection{{spindle, settings}, detectionLinks, prompts, pump};
    JogKeyAssignment jogKeys;
    JogKeyAssigner assigner{jogKeys, settings, prompts};
};

// Saves a screenshot only when CORVANE_PARAMETER_SHOTS names a folder.
void shoot(QWidget& w, const char* name) {
    const QString folder = qEnvironmentVariable("CORVANE_PARAMETER_SHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}
} // namespace

// Tab 5 carries the jog keys; each image shows the picture for the code in its box.
TEST(MachParamActions, AssignSetsTheCodeBoxAndItsKeycap) {
    ActionRig r;
    r.settings.XPlus = 77;
    r.settings.ZMinus = 44;
    machParam& d = r.openWithActions();
    d.tabs()->setCurrentIndex(5);
    EXPECT_TRUE(r.showsKeycap("imgXP", 77));
    EXPECT_TRUE(r.showsKeycap("imgZM", 44));

    // Scripts the window that AssignXP opens: A gives code 30, which goes into the box, the
    // setting and the keycap.
    onModal<frmAssignJK>([](frmAssignJK* w) {
        QTest::keyClick(w, Qt::Key_A);
        QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lblAccept")), Qt::LeftButton);
    });
    r.click("AssignXP");
    EXPECT_EQ(r.w<QLineEdit>("txtJKXplus")->text(), QStringLiteral("30"));
    EXPECT_EQ(r.settings.XPlus, 30);
    EXPECT_TRUE(r.showsKeycap("imgXP", 30));

    // CANCEL leaves box, setting and keycap as they were.
    onModal<frmAssignJK>([](frmAssignJK* w) {
        QTest::keyClick(w, Qt::Key_B);
        QTest::mouseClick(w->findChild<QLabel*>(QStringLiteral("lblCancel")), Qt::LeftButton);
    });
    r.click("AssignZM");
    EXPECT_EQ(r.w<QLineEdit>("txtJKZminus")->text(), QStringLiteral("44"));
    EXPECT_EQ(r.settings.ZMinus, 44);
    EXPECT_TRUE(r.showsKeycap("imgZM", 44));

    // A typed code shows its keycap; one without a picture shows the blank one.
    r.w<QLineEdit>("txtJKZplus")->setText(QStringLiteral("45"));
    EXPECT_TRUE(r.showsKeycap("imgZP", 45));
    // 95 has no picture of its own, so the blank picture 1 shows.
    r.w<QLineEdit>("txtJKZplus")->setText(QStringLiteral("95"));
    EXPECT_TRUE(r.showsKeycap("imgZP", 1));
    shoot(d, "machParamJogKeys");
}

// For both drive options the detection answers only at "19200 E,7,1" on port 3, and it makes eight
// tries in all. It selects the baud and line settings it found, and only the TECO choice enables
// writing defaults.
TEST(MachParamActions, GetSettingsSelectsWhatTheDetectionFound) {
    const struct {
        const char* option;
        bool writeEnabled;
    } cases[] = {{"optSV150", false}, {"opt7300CV", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ActionRig r;
        r.settings.SpindleControlComPort = 3;
        r.detectionLinks.answersAt = {QStringLiteral("19200 E,7,1")};
        machParam& d = r.openWithActions();
        EXPECT_TRUE(r.enabled("cmdGetSpindleCommSettings")); // live at opening, "None" on
        r.click(c.option);
        EXPECT_TRUE(r.enabled("cmdGetSpindleCommSettings"));
        EXPECT_FALSE(r.enabled("cmdWriteVFDSettings"));

        // Queues a Yes for the prompt the detection raises.
        r.prompts.answer(AnswerYes);
        r.click("cmdGetSpindleCommSettings");
        EXPECT_EQ(r.w<QComboBox>("cmbSpindleBaud")->currentText(), QStringLiteral("19200"));
        EXPECT_EQ(r.w<QComboBox>("cmbSpindleSettings")->currentText(), QStringLiteral("E,7,1"));
        EXPECT_EQ(r.settings.SerialSpindleBaudRate, QStringLiteral("19200"));
        // Every try went to the port the list shows.
        EXPECT_EQ(r.detectionLinks.tries.size(), 8);
        EXPECT_EQ(r.detectionLinks.lastPort, 3);
        EXPECT_EQ(r.enabled("cmdWriteVFDSettings"), c.writeEnabled);
        EXPECT_TRUE(d.isEnabled());
        EXPECT_FALSE(r.w("lblWait")->isVisibleTo(&d));
        // After detection the window is enabled again, the wait label is hidden and no override
        // cursor is left.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        if (c.writeEnabled) {
            r.click("cmdWriteVFDSettings");
            EXPECT_EQ(r.detectionLinks.calls.back(),
                      QStringLiteral("Teco7300_WriteDefaults VK Lathe 1236.CV7"));
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
    }
}

// The page opens as the drive configured leaves it: with "None", "Get Settings" is live while the
// line fields wait for a drive, and pressing it tries nothing and says so; a drive configured
// opens its fields. Choosing "None" afterwards switches "Get Settings" off.
TEST(MachParamActions, TheSerialSpindlePageOpensAsTheConfiguredDriveLeavesIt) {
    // Cases cover no drive, a Sorvex, and a TECO that did or did not answer; the write-defaults
    // button is live only for the TECO that answered.
    enum class Configured { None, Sorvex, TecoAnswered, TecoSilent };
    const struct {
        const char* name;
        Configured drive;
        bool lineFields, writeDefaults;
    } cases[] = {{"none", Configured::None, false, false},
                 {"Sorvex", Configured::Sorvex, true, false},
                 {"TECO answered", Configured::TecoAnswered, true, true},
                 {"TECO silent", Configured::TecoSilent, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ActionRig r;
        r.settings.SpindleControlComPort = 3;
        // The Sorvex is chosen by SerialSpindleControl 1; the TECO has its own flag, and
        // Teco7300CVPresent marks that it answered.
        r.settings.SerialSpindleControl = c.drive == Configured::Sorvex ? 1 : 0;
        r.settings.Teco7300CVSpindle =
            c.drive == Configured::TecoAnswered || c.drive == Configured::TecoSilent;
        r.spindle.Teco7300CVPresent = c.drive == Configured::TecoAnswered;
        r.detectionLinks.answersAt = {QStringLiteral("9600 N,8,1")};
        machParam& d = r.openWithActions();
        d.tabs()->setCurrentIndex(9);
        ASSERT_EQ(d.tabs()->tabText(9), QStringLiteral("Serial Spindle"));
        EXPECT_TRUE(r.enabled("cmdGetSpindleCommSettings"));
        EXPECT_EQ(r.enabled("cmdWriteVFDSettings"), c.writeDefaults);
        for (const char* field : {"CmbCOMPort", "cmbSpindleBaud", "cmbSpindleSettings", "txtGear",
                                  "txtThrStr", "txtAcc", "lblGearMsg"})
            EXPECT_EQ(r.enabled(field), c.lineFields) << field;
        // Only the None case goes on to press Get Settings.
        if (c.drive != Configured::None)
            continue;

        r.click("cmdGetSpindleCommSettings");
        EXPECT_TRUE(r.detectionLinks.tries.isEmpty());
        ASSERT_EQ(r.prompts.boxes.size(), 1u);
        EXPECT_EQ(r.prompts.boxes[0].text,
                  QStringLiteral("The detection could not determine the Serial Spindle settings."));
        EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Detection Not Successful"));
        EXPECT_EQ(r.prompts.boxes[0].icon, MsgIcon::Information);
        EXPECT_EQ(r.settings.SerialSpindleControl, 0);
        EXPECT_FALSE(r.settings.Teco7300CVSpindle);
        EXPECT_TRUE(d.isEnabled());
        EXPECT_FALSE(r.w("lblWait")->isVisibleTo(&d));

        // Choosing a drive and then None again shows that None turns Get Settings and the port
        // list off.
        r.click("optSV150");
        EXPECT_TRUE(r.enabled("CmbCOMPort"));
        r.click("optNoSerialSpindle");
        EXPECT_FALSE(r.enabled("cmdGetSpindleCommSettings"));
        EXPECT_FALSE(r.enabled("CmbCOMPort"));
    }
}

// An empty port list gives a port below 1. The result is a single refused try, the failure box,
// and the baud list left on 9600.
TEST(MachParamActions, APortListWithoutANumberStopsAtTheInvalidPort) {
    ActionRig r;
    r.detectionLinks.answersAt = {QStringLiteral("4800 N,8,1")};
    r.openWithActions();
    r.click("optSV150");
    r.w<QComboBox>("CmbCOMPort")->clear();
    r.click("cmdGetSpindleCommSettings");
    EXPECT_EQ(r.detectionLinks.tries.size(), 1);
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Detection Not Successful"));
    EXPECT_EQ(r.w<QComboBox>("cmbSpindleBaud")->currentText(), QStringLiteral("9600"));
}

// Tab 11 holds the password page. The disable box starts checked, and clearing it lets a password
// be set.
TEST(MachParamActions, ThePasswordTabSetsAndSwitchesTheAccessPassword) {
    ActionRig r;
    machParam& d = r.openWithActions();
    ASSERT_NE(d.passwordPage(), nullptr);
    EXPECT_EQ(d.tabs()->widget(11)->findChild<PasswordPage*>(), d.passwordPage());
    auto* disable = r.w<QCheckBox>("chkDisablePW");
    EXPECT_TRUE(disable->isChecked());
    disable->click();
    r.w<QLineEdit>("txtPW")->setText(QStringLiteral("lathe"));
    r.w<QLineEdit>("txtPW2")->setText(QStringLiteral("lathe"));
    r.click("cmdSetPW");
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].text, QStringLiteral("Password Set"));
    EXPECT_TRUE(r.password.protectionOn());
    // verify accepts "LATHE" for a password set as "lathe".
    EXPECT_TRUE(r.password.verify(QStringLiteral("LATHE")));
    d.tabs()->setCurrentIndex(11);
    shoot(d, "machParamPassword");
    // Switching it off takes effect at once, whatever Cancel does.
    disable->click();
    r.click("cmdGlobalCancel");
    EXPECT_FALSE(r.password.protectionOn());
}

// Each write fails, either into a missing folder or into a folder path that is a plain file. Every
// message is an OK-only System Message box, no shutdown is asked for, and the setup name stays
// lathe.kvs.
TEST(MachParam, ASetupWriteThatFailsNamesTheFileAndTheProgramGoesOn) {
    enum class Write { Save, SaveAs, SetAsDefault };
    struct Case {
        const char* name;
        Write write;
        bool underAFile; // else the data folder is missing
    };
    for (const Case c : {Case{"Save, missing folder", Write::Save, false},
                         Case{"Save, under a file", Write::Save, true},
                         Case{"Save As, missing folder", Write::SaveAs, false},
                         Case{"Save As, under a file", Write::SaveAs, true},
                         Case{"Set As Default, missing folder", Write::SetAsDefault, false},
                         Case{"Set As Default, under a file", Write::SetAsDefault, true}}) {
        SCOPED_TRACE(c.name);
        DialogRig r;
        bool ended = false;
        // The hook sets ended if the error handling would shut the program down.
        r.errors.setShutdownHook([&] { ended = true; });
        QString folder = r.home.file(QStringLiteral("missing"));
        if (c.underAFile) {
            ASSERT_TRUE(writeFileBytes(r.home.file(QStringLiteral("plain")), "x"));
            folder = r.home.file(QStringLiteral("plain"));
        }
        // The paths point at the failing folder before open, so opening already fails to write its
        // copy there.
        r.paths = AppPaths(folder, {});
        machParam& d = r.open();
        d.show();
        r.w<QLineEdit>("txtMU")->setText(QStringLiteral("777"));
        // Save aims at lathe.kvs in the folder, Save As at the name the file dialog gives, and Set
        // As Default at fenra.def.
        QString target = folder + QStringLiteral("/lathe.kvs");
        if (c.write == Write::Save) {
            r.click("cmdGlobalSave");
        } else if (c.write == Write::SaveAs) {
            r.fileDialog.answer(folder + QStringLiteral("/mine.kvs"));
            target = folder + QStringLiteral("/mine.kvs");
            r.click("cmdSaveAs");
        } else {
            target = folder + QStringLiteral("/fenra.def");
            r.click("cmdSetDefaults");
        }
        // Opening already told that the dialog's own copy of the settings could not be written.
        ASSERT_FALSE(r.prompts.boxes.empty());
        // Set As Default names no file the next start cannot find: there is none to name.
        EXPECT_EQ(r.prompts.boxes.back().text,
                  c.write == Write::SetAsDefault
                      ? QStringLiteral("LATHE.KVS cannot be set as Default.\r\rThere is no such "
                                       "file in the program folder: the next start would not "
                                       "find it. Save the setup first.")
                      : QStringLiteral("Cannot save ") + target +
                            QStringLiteral(": Path not found."));
        for (const auto& box : r.prompts.boxes) {
            EXPECT_EQ(box.buttons, MsgButtons::OkOnly) << box.text.toStdString();
            EXPECT_EQ(box.title, QStringLiteral("System Message"));
        }
        EXPECT_FALSE(ended);
        EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe.kvs"));
        if (c.write != Write::SetAsDefault) {
            // The settings stay in memory, still to be saved.
            EXPECT_EQ(r.settings.MaximumUnrampedSpeed, 777);
            EXPECT_NE(r.settings.ParametersChanged, 0);
        }
        if (c.write == Write::SaveAs) {
            EXPECT_EQ(r.window.shownName, QStringLiteral("LATHE.KVS"));
        }
        if (c.underAFile) {
            // The plain file keeps its one byte "x", so no write went through it.
            EXPECT_EQ(fileBytes(folder), QByteArray("x"));
        }
    }
}
