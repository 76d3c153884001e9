/*
 * Checks what accepting the parameter dialog does: which controller, drive and redraw calls it
 * makes and in what order, and which settings it stores from the page's text boxes. AcceptRig
 * loads the page from the settings, takes the opening values and clears the call trace, so each
 * test sees only what Accept does. A test that changes settings before opening must call open()
 * again. The trace records calls as strings, which tests compare whole, by their tail, or filtered
 * by prefix. SettingsSnapshot is checked for putting the settings back on cancel.
 */
#include "ParameterFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <QFile>
#include <QFileInfo>

using Calls = std::vector<std::string>;
using Drive = ParameterPage::Drive;

namespace {
// The dialog as it opens: the page loaded from the settings and the opening values taken.
struct AcceptRig : ParameterRig {
    AcceptRig() { open(); }
    void open() {
        page = ParameterPage{};
        LoadParameterPage(settings, part, machine, page);
        // Accept receives these along with the page. The tool-origin and drive tests show that
        // values matching them leave the picture and the drive link alone.
        opening = {part.ToolOrigin, storedSpindleSignature(settings), true};
        // Cleared so the calls made while loading do not appear in what Accept is checked against.
        trace.calls.clear();
    }
    void accept() { apply().Accept(page, opening); }
    ParameterPage page;
    OpeningValues opening;
};
} // namespace

TEST(ApplyParameters, AnUnchangedPageStillReinitialisesTheBoardAndRedraws) {
    AcceptRig r;
    r.link.RX720InUse = 1;
    r.machine.CoolantOn = 1;
    r.settings.ParametersChanged = 0;
    r.accept();
    EXPECT_EQ(r.trace.calls,
              (Calls{"UpdateOutputButtons", "CloseControllerPort", "UpdateStatusLabels",
                     "InitControllerCard RX720 0", "RedrawLatheScreen"}));
    // Even with nothing changed, an open controller link is closed and the card set up again at
    // address 0. ParametersChanged becomes −1, coolant is switched off, ControllerOnline becomes 4
    // and the board rate 150000.
    EXPECT_EQ(r.settings.ParametersChanged, -1);
    EXPECT_EQ(r.machine.CoolantOn, 0);
    EXPECT_EQ(r.machine.ControllerOnline, 4);
    EXPECT_EQ(r.settings.BoardMaxRate, 150000);
    EXPECT_TRUE(r.prompts.boxes.empty());
}

TEST(ApplyParameters, ANewlyOpenedRx720LinkLoadsTheStartPositionAndReadsTheCounters) {
    AcceptRig r;
    r.link.RX720InUse = 0;
    r.accept();
    // With no link open before, there is no CloseControllerPort. After the card starts, the start
    // position is loaded and the counters are read and shown.
    EXPECT_EQ(r.trace.calls,
              (Calls{"UpdateOutputButtons", "UpdateStatusLabels", "InitControllerCard RX720 0",
                     "InitAsStartPosition", "ReadCounters", "UpdatePositionCounters",
                     "RedrawLatheScreen"}));
}

TEST(ApplyParameters, ABusCardGetsItsAddressAndTypeAgainWithoutTheStartPosition) {
    AcceptRig r;
    r.link.RX720InUse = 1;
    r.page.card = ParameterPage::Card::Brindle;
    r.page.baseAddress = QStringLiteral("768");
    r.links.driverType = 1;
    r.accept();
    EXPECT_EQ(r.trace.calls,
              (Calls{"UpdateOutputButtons", "CloseControllerPort", "UpdateStatusLabels",
                     "InitControllerCard BRINDLE 768", "RedrawLatheScreen"}));
    // This card is set up at the address typed on the page, with a board rate of 32760 and
    // ControllerOnline 1.
    EXPECT_EQ(r.settings.BoardMaxRate, 32760);
    EXPECT_EQ(r.machine.ControllerOnline, 1);
}

TEST(ApplyParameters, AUnitsChangeConvertsFirstReadsThePageInTheNewUnitsAndAsksToRestore) {
    AcceptRig r;
    r.settings.XLimitPos = 10;
    r.page.unitsInch = false;
    r.page.jogRes = {QStringLiteral("2.54"), QStringLiteral("0.254"), QStringLiteral("0.127"),
                     QStringLiteral("0.0254")};
    r.page.xLimit = QStringLiteral("254"); // the box followed the switch
    r.accept();
    ASSERT_FALSE(r.trace.calls.empty());
    // Switching the page to metric converts every stored value first, and the page boxes are then
    // read in the new units. The jog boxes come out divided by 25.4 (2.54 gives 0.1, 0.0254 gives
    // 0.001), while the X limit box is stored as 254, and the old units are kept as I.
    EXPECT_EQ(r.trace.calls.front(), "ConvertAll I>M");
    EXPECT_EQ(r.trace.calls.back(), "RestoreGraphics");
    EXPECT_EQ(r.settings.Units, QStringLiteral("M"));
    EXPECT_EQ(r.settings.OldUnits, QStringLiteral("I"));
    EXPECT_NEAR(r.settings.JogResolution1, 0.1, 1e-7);
    EXPECT_NEAR(r.settings.JogResolution4, 0.001, 1e-9);
    EXPECT_EQ(r.settings.XLimitPos, 254);
}

TEST(ApplyParameters, AToolOriginChangeReloadsThePictureAndAsksToRestore) {
    AcceptRig r;
    r.page.toolTop = false;
    r.accept();
    // Only the last three calls are compared; the calls before them are the usual
    // reinitialisation.
    const Calls tail(r.trace.calls.end() - 3, r.trace.calls.end());
    EXPECT_EQ(tail, (Calls{"ShowToolPicture", "RedrawLatheScreen", "RestoreGraphics"}));
    EXPECT_EQ(r.part.ToolOrigin, QStringLiteral("BOTTOM"));
}

TEST(ApplyParameters, AnUnchangedSorvexPageLeavesTheDriveLinkAlone) {
    AcceptRig r;
    r.settings.SerialSpindleControl = 1;
    r.settings.SpindleControlComPort = 3;
    r.settings.SerialSpindleBaudRate = QStringLiteral("9600");
    r.settings.SerialSpindleCommSettings = QStringLiteral("N,8,1");
    r.spindle.SorvexOnline = true;
    r.open();
    r.accept();
    // When the drive settings match the opening ones, no traced call may contain sv.
    for (const std::string& call : r.trace.calls)
        EXPECT_EQ(call.find("sv"), std::string::npos) << call;
    EXPECT_TRUE(r.spindle.SorvexOnline);
}

TEST(ApplyParameters, AChangedDrivePageClosesTheOpenLinkThenOpensTheChosenOne) {
    struct Case {
        Drive before;
        bool sorvexOpen, tecoOpen;
        Drive after;
        QString port;
        Calls drive;
    };
    const Case cases[] = {
        {Drive::Sorvex,
         true,
         false,
         Drive::Sorvex,
         QStringLiteral("4"),
         {"svStopAndClose", "svInitComm 4 9600 N,8,1"}},
        {Drive::Sorvex, true, false, Drive::None, QStringLiteral("3"), {"svStopAndClose"}},
        {Drive::None,
         false,
         false,
         Drive::Teco,
         QStringLiteral("3"),
         {"Teco7300_InitComm 3 9600 N,8,1"}},
        {Drive::Teco,
         false,
         true,
         Drive::Sorvex,
         QStringLiteral("3"),
         {"Teco7300_CloseComm", "svInitComm 3 9600 N,8,1"}},
    };
    for (const Case& c : cases) {
        AcceptRig r;
        r.settings.SerialSpindleControl = c.before == Drive::Sorvex ? 1 : 0;
        r.settings.Teco7300CVSpindle = c.before == Drive::Teco;
        r.settings.SpindleControlComPort = 3;
        r.settings.SerialSpindleBaudRate = QStringLiteral("9600");
        r.settings.SerialSpindleCommSettings = QStringLiteral("N,8,1");
        r.spindle.SorvexOnline = c.sorvexOpen;
        r.spindle.Teco7300CVPresent = c.tecoOpen;
        r.open();
        r.page.drive = c.after;
        r.page.spindlePort = c.port;
        r.accept();
        Calls drive;
        for (const std::string& call : r.trace.calls) {
            // rfind at position 0 tests whether the call starts with the prefix, so only the two
            // drives' link calls are kept, in their order.
            if (call.rfind("sv", 0) == 0 || call.rfind("Teco", 0) == 0)
                drive.push_back(call);
        }
        // An open link is closed first, then the chosen drive is opened on the page's port with
        // the stored baud rate and line settings. Choosing None only closes.
        EXPECT_EQ(drive, c.drive) << c.drive.front();
        // The links are opened after the controller.
        if (drive.size() == 2) {
            const auto init =
                std::find(r.trace.calls.begin(), r.trace.calls.end(), "InitControllerCard RX720 0");
            const auto open = std::find(r.trace.calls.begin(), r.trace.calls.end(), drive[1]);
            EXPECT_LT(init, open);
        }
        EXPECT_EQ(r.settings.SerialSpindleControl, c.after == Drive::Sorvex ? 1 : 0);
        EXPECT_EQ(r.settings.Teco7300CVSpindle, c.after == Drive::Teco);
        // SpindlePortCode comes out as 5 in every case, whatever port was typed.
        EXPECT_EQ(r.settings.SpindlePortCode, 5);
    }
}

TEST(ApplyParameters, OnlyABacklashChangeShowsTheRestartMessage) {
    AcceptRig r;
    r.settings.XBacklash = 0.002f;
    r.open();
    r.page.xBacklash = QStringLiteral("0.002");
    r.accept();
    // A backlash box showing the stored 0.002 is not a change, so no box appears.
    EXPECT_TRUE(r.prompts.boxes.empty());

    r.open();
    r.page.zBacklashDir = -1;
    r.accept();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    // A changed Z backlash direction brings up the restart box with an exclamation icon, and the
    // new direction is stored.
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("Restart Corvane"));
    EXPECT_EQ(r.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_EQ(r.settings.ZBacklashDirection, -1);
}

TEST(ApplyParameters, ValuesThatDoNotConvertLeaveTheirSettingsAndTheRestIsStored) {
    AcceptRig r;
    r.settings.XStepsInRev = 400;
    r.settings.ToolChangeLockOutput = 5;
    r.settings.CardType = QStringLiteral("strobel");
    r.settings.BoardMaxRate = 12345;
    r.open();
    r.page.xStepsRev = QStringLiteral("70000");
    r.page.zStepsRev = QStringLiteral("3.5");
    r.page.lockOutput = QStringLiteral("x");
    r.page.comPort = QStringLiteral("COM10");
    r.page.chords = QStringLiteral("7201");
    r.page.feedScale = QStringLiteral("0.09");
    r.page.extraDelay = QStringLiteral("1.5");
    r.page.delayOn[3] = QStringLiteral("0.25");
    r.accept();
    EXPECT_EQ(r.settings.XStepsInRev, 400);
    // A box that does not convert leaves its setting as it was: 70000 steps is refused and 400
    // kept, and "x" keeps lock output 5. 3.5 is rounded to 4.
    EXPECT_EQ(r.settings.ZStepsInRev, 4);
    EXPECT_EQ(r.settings.ToolChangeLockOutput, 5);
    EXPECT_EQ(r.settings.RX720ComPort, 10);
    // COM10 gives port number 10. Values out of range are replaced rather than kept: 7201 chords
    // becomes 360 and is written back to the page as well, a feed scale of 0.09 becomes 1, an
    // extra delay of 1.5 becomes 0, and a delay of 0.25 is stored as 0.3.
    EXPECT_EQ(r.settings.ChordsPerCircle, 360);
    EXPECT_EQ(r.page.chords, QStringLiteral("360"));
    EXPECT_EQ(r.settings.MachiningFeedScale, 1);
    EXPECT_EQ(r.settings.ExtraCommDelay, 0);
    EXPECT_FLOAT_EQ(r.settings.DelayAfterOn[3], 0.3f);
    // A card type none of the options names stays with its rate.
    EXPECT_EQ(r.settings.CardType, QStringLiteral("strobel"));
    EXPECT_EQ(r.settings.BoardMaxRate, 12345);
}

TEST(ApplyParameters, ToolChangerLockAndInPositionWaitNeedTheirChangerType) {
    for (int16_t type : {0, 1, 2}) {
        AcceptRig r;
        r.page.axis3 = type;
        r.page.toolChangeLock = true;
        r.page.inPositionInput = true;
        r.accept();
        // Type 0 means no tool changer: the lock needs type 1 or 2, the in-position wait needs
        // type 2 only, and the type text follows the type.
        EXPECT_EQ(r.settings.ToolChangeLock, type != 0) << type;
        EXPECT_EQ(r.settings.ToolChangeWaitForInPosInput, type == 2) << type;
        EXPECT_EQ(r.settings.Axis3TypeText, type == 1   ? QStringLiteral("turret")
                                            : type == 2 ? QStringLiteral("electric pulse turret")
                                                        : QString());
    }
    AcceptRig rotary;
    rotary.settings.Axis4Type = 1;
    rotary.settings.Axis4TypeText = QStringLiteral("rotary");
    rotary.open();
    rotary.accept();
    // An Axis4 type and text loaded into the page come back unchanged.
    EXPECT_EQ(rotary.settings.Axis4Type, 1);
    EXPECT_EQ(rotary.settings.Axis4TypeText, QStringLiteral("rotary"));
}

TEST(SettingsSnapshot, CancelPutsBackWhatALoadChangedAndAFailedWriteDoesNotMatter) {
    ParameterRig r;
    r.settings.ParametersChanged = -1;
    SettingsSnapshot snapshot({r.settings, r.tools, r.part, r.run, r.interpreter});
    // take writes tmpvalue.txt in the rig's home folder and leaves ParametersChanged as it was.
    snapshot.take(r.setupFile);
    EXPECT_TRUE(QFileInfo::exists(r.home.file(QStringLiteral("tmpvalue.txt"))));
    EXPECT_EQ(r.settings.ParametersChanged, -1);
    // A later write of the snapshot file fails; the copy in memory still serves.
    QFile::remove(r.home.file(QStringLiteral("tmpvalue.txt")));
    r.settings.MaximumSpeed = 9999;
    r.settings.SetupFileName = QStringLiteral("other.kvs");
    r.tools.ToolCount = 7;
    r.part.ZOrigin = 1;
    // restore uses the copy held in memory, so the removed file does not matter. Every field
    // returns to its value at take, including the setup file name.
    snapshot.restore();
    EXPECT_EQ(r.settings.MaximumSpeed, 0);
    EXPECT_EQ(r.settings.SetupFileName, QStringLiteral("lathe.kvs"));
    EXPECT_EQ(r.tools.ToolCount, 0);
    EXPECT_EQ(r.part.ZOrigin, -1);
    EXPECT_EQ(r.settings.ParametersChanged, -1);
}
