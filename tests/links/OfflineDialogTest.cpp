/*
 * Checks the RX720 communication-error dialog: its texts, and how each way of closing it sets the
 * link's OfflineChoice and the machine's ControllerOnline. As the tests show, choice 1 is retry, 2
 * is continue offline and 99 is skip checking for the session.
 */
#include "links/ControllerLink.h"
#include "links/forms/frmRX720CommError.h"
#include "settings/MachineState.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// Starts from an on-line machine and choice 1, so each answer visibly changes them.
struct Dialog {
    // link and machine are declared before form, so they already exist when the form is given
    // them.
    Dialog() : form(link, machine) {
        machine.ControllerOnline = 4;
        link.OfflineChoice = 1;
    }
    ControllerLink link;
    MachineState machine;
    frmRX720CommError form;
};

} // namespace

TEST(RX720CommError, CaptionsAndTheChoiceTheLoadAssumes) {
    ControllerLink link;
    MachineState machine;
    frmRX720CommError form(link, machine);
    // Building the form alone sets choice 2, continue offline, which holds if the dialog is never
    // answered.
    EXPECT_EQ(link.OfflineChoice, 2);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("RX720 Communication"));
    EXPECT_EQ(form.Label1->text(), QStringLiteral("The RX720 does not appear to be online."));
    EXPECT_EQ(form.Label2->text(), QStringLiteral("Make sure your RX720 controller is turned on."));
    // The cable sentence is split across two labels.
    EXPECT_EQ(form.Label3->text() + QLatin1Char(' ') + form.Label4->text(),
              QStringLiteral("Make sure the correct communications cable is plugged in."));
    EXPECT_EQ(form.OKButton->text(), QStringLiteral("&Retry Controller"));
    EXPECT_EQ(form.CancelButton->text(), QStringLiteral("&Continue Offline"));
    EXPECT_EQ(form.chkSkipCheckingRX720->text(),
              QStringLiteral("Skip checking for a controller connection for this session."));
    EXPECT_TRUE(form.OKButton->isDefault());
}

TEST(RX720CommError, RetryAndContinueOfflineAsAnswered) {
    {
        Dialog d;
        d.form.show();
        QTest::mouseClick(d.form.OKButton, Qt::LeftButton);
        EXPECT_EQ(d.link.OfflineChoice, 1);
        // Retry leaves the machine marked on line.
        EXPECT_EQ(d.machine.ControllerOnline, 4);
        EXPECT_FALSE(d.form.isVisible());
    }
    {
        Dialog d;
        d.form.show();
        QTest::mouseClick(d.form.CancelButton, Qt::LeftButton);
        EXPECT_EQ(d.link.OfflineChoice, 2);
        // Continue Offline also marks the machine off line.
        EXPECT_EQ(d.machine.ControllerOnline, 0);
        EXPECT_FALSE(d.form.isVisible());
    }
}

TEST(RX720CommError, SkipBoxDisablesRetryAndAnyCloseSkipsForTheSession) {
    {
        Dialog d;
        d.form.show();
        // Ticking the box disables Retry, and unticking it enables Retry again.
        QTest::mouseClick(d.form.chkSkipCheckingRX720, Qt::LeftButton);
        EXPECT_FALSE(d.form.OKButton->isEnabled());
        QTest::mouseClick(d.form.chkSkipCheckingRX720, Qt::LeftButton);
        EXPECT_TRUE(d.form.OKButton->isEnabled());
        QTest::mouseClick(d.form.chkSkipCheckingRX720, Qt::LeftButton);
        // With the box ticked, Continue Offline gives 99 instead of 2.
        QTest::mouseClick(d.form.CancelButton, Qt::LeftButton);
        EXPECT_EQ(d.link.OfflineChoice, 99);
    }
    {
        Dialog d;
        d.link.OfflineChoice = 2;
        d.form.show();
        d.form.chkSkipCheckingRX720->setChecked(true);
        // Closing by the frame with the box ticked also gives 99, whatever choice was set before.
        d.form.close(); // by its frame
        EXPECT_EQ(d.link.OfflineChoice, 99);
    }
}
