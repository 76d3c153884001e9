// The jog key assignment window with key presses and clicks, offscreen.
#include "OnModal.h"
#include "parameters/forms/frmAssignJK.h"
#include "parameters/JogKeyAssignment.h"
#include "platform/forms/KeycapPictures.h"
#include "settings/MachineSettings.h"
#include "TestDoubles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QTest>

namespace {

// The refusal text the window gives through the prompts when OK is clicked without a valid key; it
// is compared whole, carriage return included, so a change to the wording has to be made here as
// well.
const QString kInvalidKey = QStringLiteral("You have selected an Invalid Key for use with "
                                           "Jogging\rPlease select another key and click "
                                           "'Accept'");

// Gives each test its own state, settings and scripted prompts; assigner is declared last, so the
// three members it takes by reference are built before it.
struct AssignRig {
    JogKeyAssignment state;
    MachineSettings settings;
    ScriptedPrompts prompts;
    JogKeyAssigner assigner{state, settings, prompts};
};

// Finds a child label by object name; the result is null when no label has that name.
QLabel* label(frmAssignJK* w, const char* name) {
    return w->findChild<QLabel*>(QLatin1String(name));
}

// OK and CANCEL are labels in this window, so they are clicked through the label lookup rather
// than as buttons.
void click(frmAssignJK* w, const char* name) {
    QTest::mouseClick(label(w, name), Qt::LeftButton);
}

// Label1 holds the title, which reads "JogKey Assignment" on opening and "SCAN code: " followed by
// the number or INVALID once a key is pressed.
QString title(frmAssignJK* w) {
    return label(w, "Label1")->text();
}

// The pixmaps are compared as images, so equal pixels match even when the two pixmaps are separate
// objects.
bool showsKeycap(frmAssignJK* w, int code) {
    return label(w, "imgKeyCap")->pixmap().toImage() == keycapPicture(code).toImage();
}

// Saves a screenshot only when CORVANE_PARAMETER_SHOTS names a folder; without it the call does
// nothing.
void shoot(QWidget& w, const char* name) {
    const QString folder = qEnvironmentVariable("CORVANE_PARAMETER_SHOTS");
    if (!folder.isEmpty())
        w.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

TEST(frmAssignJK, TheLetterAGivesScanCode30AndOkStoresIt) {
    AssignRig rig;
    rig.settings.XPlus = 77;
    // The script acts on the window that assign opens further down, so it is set up before that
    // call.
    onModal<frmAssignJK>([](frmAssignJK* w) {
        EXPECT_EQ(title(w), QStringLiteral("JogKey Assignment"));
        QTest::keyClick(w, Qt::Key_A);
        EXPECT_EQ(title(w), QStringLiteral("SCAN code: 30"));
        EXPECT_TRUE(showsKeycap(w, 30));
        // The keycap sits in the middle of the window.
        const QRect cap = label(w, "imgKeyCap")->geometry();
        EXPECT_LE(std::abs(cap.center().x() - w->width() / 2), 1);
        shoot(*w, "frmAssignJK");
        click(w, "lblAccept");
    });
    // After OK, assign returns the code and writes it over the 77 in XPlus. It also empties the
    // state's two text fields and leaves PressedScanCode at 30.
    EXPECT_EQ(rig.assigner.assign(JogKey::XPlus, nullptr), std::optional<int16_t>(30));
    EXPECT_EQ(rig.settings.XPlus, 30);
    EXPECT_TRUE(rig.state.JogKeyToAssign.isEmpty());
    EXPECT_TRUE(rig.state.AssignedScanCode.isEmpty());
    EXPECT_EQ(rig.state.PressedScanCode, 30);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(frmAssignJK, InvalidKeysAreRefusedAndTheWindowStaysOpen) {
    AssignRig rig;
    onModal<frmAssignJK>([&rig](frmAssignJK* w) {
        // Each refused key leaves PressedScanCode at 0 and shows keycap picture 1. OK then raises
        // a refusal box instead of closing the window.
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F11}) {
            QTest::keyClick(w, key);
            EXPECT_EQ(title(w), QStringLiteral("SCAN code: INVALID"));
            EXPECT_TRUE(showsKeycap(w, 1));
            EXPECT_EQ(rig.state.PressedScanCode, 0);
            click(w, "lblAccept");
            EXPECT_TRUE(w->isVisible()); // Esc did not close it, nor did OK
        }
        // One box per OK click, so the two refused keys give exactly two.
        ASSERT_EQ(rig.prompts.boxes.size(), 2u);
        EXPECT_EQ(rig.prompts.boxes[0].text, kInvalidKey);
        EXPECT_EQ(rig.prompts.boxes[0].buttons, MsgButtons::OkOnly);
        EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::None);
        // Enter is a key like any other, not the window's OK.
        QTest::keyClick(w, Qt::Key_Return);
        EXPECT_EQ(title(w), QStringLiteral("SCAN code: 28"));
        EXPECT_TRUE(w->isVisible());
        QTest::keyClick(w, Qt::Key_B);
        click(w, "lblAccept");
    });
    // Only the last key before OK counts: B's 48 replaces the 28 from Return.
    EXPECT_EQ(rig.assigner.assign(JogKey::ZPlus, nullptr), std::optional<int16_t>(48));
    EXPECT_EQ(rig.settings.ZPlus, 48);
}

TEST(frmAssignJK, KeysAsTheJogWindowsReadThem) {
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int code;
    };
    const Case cases[] = {{Qt::Key_4, Qt::KeypadModifier, 75},
                          {Qt::Key_Left, Qt::KeypadModifier, 75}, // keypad 4 without Num Lock
                          {Qt::Key_Minus, Qt::NoModifier, 12},
                          {Qt::Key_Shift, Qt::ShiftModifier, 42},
                          {Qt::Key_Semicolon, Qt::NoModifier, 39},
                          {Qt::Key_F10, Qt::NoModifier, 68},
                          {Qt::Key_Up, Qt::NoModifier, 0}};
    AssignRig rig;
    onModal<frmAssignJK>([&](frmAssignJK* w) {
        for (const Case& c : cases) {
            QTest::keyClick(w, c.key, c.modifiers);
            // Streaming the key names the failing case in the message.
            EXPECT_EQ(rig.state.PressedScanCode, c.code) << c.key;
        }
        click(w, "lblCancel");
    });
    // CANCEL makes assign return no value.
    EXPECT_EQ(rig.assigner.assign(JogKey::XMinus, nullptr), std::nullopt);
}

TEST(frmAssignJK, EachOpeningStartsWithoutAKey) {
    AssignRig rig;
    rig.settings.ZMinus = 44;
    rig.settings.XMinus = 45;
    // D pressed, then CANCEL: nothing stored.
    onModal<frmAssignJK>([](frmAssignJK* w) {
        QTest::keyClick(w, Qt::Key_D);
        click(w, "lblCancel");
    });
    EXPECT_EQ(rig.assigner.assign(JogKey::ZMinus, nullptr), std::nullopt);
    EXPECT_EQ(rig.settings.ZMinus, 44);
    // The next opening does not store that D: OK with no key pressed is refused.
    onModal<frmAssignJK>([&rig](frmAssignJK* w) {
        // The opening title shows again, so the D pressed in the previous opening is not carried
        // over.
        EXPECT_EQ(title(w), QStringLiteral("JogKey Assignment"));
        click(w, "lblAccept");
        EXPECT_TRUE(w->isVisible());
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text, kInvalidKey);
        click(w, "lblCancel");
    });
    EXPECT_EQ(rig.assigner.assign(JogKey::XMinus, nullptr), std::nullopt);
    EXPECT_EQ(rig.settings.XMinus, 45);
}

// keycapPictureFor reads the code box text and allows surrounding spaces. Here 30, 57 and 94 keep
// their own picture, while 95, 0, -3, 1, an empty text and a non-number all give picture 1.
TEST(JogKeyAssignment, CodeBoxTextToKeycapPicture) {
    const std::pair<const char*, int> cases[] = {{"30", 30}, {" 94", 94}, {"95", 1},
                                                 {"0", 1},   {"-3", 1},   {"", 1},
                                                 {"x", 1},   {"1", 1},    {"57 ", 57}};
    for (const auto& [text, picture] : cases)
        EXPECT_EQ(keycapPictureFor(QString::fromLatin1(text)), picture) << text;
}

} // namespace
