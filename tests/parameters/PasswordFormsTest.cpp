// The password prompt and the Password page with real widgets, offscreen.
#include "OnModal.h"
#include "parameters/forms/frmGetPW.h"
#include "parameters/forms/PasswordPage.h"
#include "parameters/ParameterPasswordCheck.h"
#include "PasswordFiles.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Looks a child up by object name. A missing one fails the test with that name and comes back as
// null.
template <typename T> T* child(QWidget& w, const char* name) {
    T* c = w.findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// Saves a window's picture when CORVANE_PARAMETER_SHOTS names a folder, to look at it.
void shoot(QWidget& w, const char* name) {
    const QString folder = qEnvironmentVariable("CORVANE_PARAMETER_SHOTS");
    // When the variable is unset or empty nothing is written, so ordinary runs leave no picture
    // files.
    if (folder.isEmpty())
        return;
    // The picture goes into that folder as the given name plus ".png".
    w.grab().save(QDir(folder).filePath(QLatin1String(name) + QStringLiteral(".png")));
}

TEST(frmGetPW, AcceptHandsBackWhatWasTypedAndEmptiesTheBox) {
    frmGetPW prompt;
    // The prompt's box takes at most 11 characters and masks them. Its buttons carry the Accept
    // and Cancel mnemonics.
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter Access Password"));
    auto* box = child<QLineEdit>(prompt, "txtPWGuess");
    EXPECT_EQ(box->maxLength(), 11);
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QPushButton>(prompt, "cmdOK")->text(), QStringLiteral("&Accept"));
    EXPECT_EQ(child<QPushButton>(prompt, "cmdCancel")->text(), QStringLiteral("&Cancel"));

    // The action is set up before exec, since exec blocks until the prompt closes.
    onModal<frmGetPW>([](frmGetPW* w) {
        QLineEdit* b = w->findChild<QLineEdit*>(QStringLiteral("txtPWGuess"));
        // The text has a comma, quotes and a trailing blank, to show the guess comes back exactly
        // as typed.
        QTest::keyClicks(b, QStringLiteral("a, \"b\" "));
        shoot(*w, "frmGetPW");
        QTest::keyClick(b, Qt::Key_Return); // Enter is Accept
    });
    prompt.exec();
    ASSERT_TRUE(prompt.guess().has_value());
    EXPECT_EQ(*prompt.guess(), QStringLiteral("a, \"b\" "));
    // After Accept the box is emptied, so the typed text does not stay in the widget.
    EXPECT_TRUE(box->text().isEmpty());
}

TEST(frmGetPW, CancelAndEscapeGiveNoGuess) {
    // Runs once with the Cancel button and once with Escape, each time on a fresh prompt.
    for (const bool escape : {false, true}) {
        frmGetPW prompt;
        onModal<frmGetPW>([escape](frmGetPW* w) {
            QLineEdit* b = w->findChild<QLineEdit*>(QStringLiteral("txtPWGuess"));
            QTest::keyClicks(b, QStringLiteral("secret"));
            if (escape)
                QTest::keyClick(b, Qt::Key_Escape);
            else
                w->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
        });
        prompt.exec();
        // Although "secret" was typed, neither way of closing hands a guess back, and the box is
        // cleared as well.
        EXPECT_FALSE(prompt.guess().has_value());
        EXPECT_TRUE(child<QLineEdit>(prompt, "txtPWGuess")->text().isEmpty());
    }
}

using PageRig = PasswordFiles;

TEST(PasswordPage, OpensSwitchedOffWithoutAPasswordAndSetsOneWhenSwitchedOn) {
    PageRig rig;
    PasswordPage page(rig.password, rig.prompts);
    auto* disable = child<QCheckBox>(page, "chkDisablePW");
    auto* pw = child<QLineEdit>(page, "txtPW");
    auto* pw2 = child<QLineEdit>(page, "txtPW2");
    auto* set = child<QPushButton>(page, "cmdSetPW");
    // With no password file yet, the page opens with protection switched off and the entry widgets
    // disabled.
    EXPECT_TRUE(disable->isChecked());
    for (QWidget* w : std::initializer_list<QWidget*>{pw, pw2, set, child<QLabel>(page, "Label11"),
                                                      child<QLabel>(page, "Label12")})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // Here the limit is 10 characters, one fewer than the prompt's box.
    EXPECT_EQ(pw->maxLength(), 10);

    disable->click();
    EXPECT_TRUE(pw->isEnabled());
    EXPECT_TRUE(set->isEnabled());

    // Mismatch: the warning, both boxes emptied, no file.
    QTest::keyClicks(pw, QStringLiteral("lathe"));
    // Only the letter case differs, and the page still counts it as a mismatch.
    QTest::keyClicks(pw2, QStringLiteral("LATHE"));
    set->click();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text,
              QStringLiteral("Passwords DO NOT match!! Please Re-Enter."));
    EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Exclamation);
    EXPECT_TRUE(pw->text().isEmpty());
    EXPECT_TRUE(pw2->text().isEmpty());
    EXPECT_FALSE(rig.exists("code.dat"));

    // Empty: refused.
    set->click();
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_FALSE(rig.exists("code.dat"));

    // Agreeing entries: "Password Set", and the boxes no longer show it.
    QTest::keyClicks(pw, QStringLiteral("lathe"));
    QTest::keyClicks(pw2, QStringLiteral("lathe"));
    shoot(page, "PasswordPage");
    set->click();
    ASSERT_EQ(rig.prompts.boxes.size(), 3u);
    EXPECT_EQ(rig.prompts.boxes[2].text, QStringLiteral("Password Set"));
    EXPECT_EQ(rig.prompts.boxes[2].title, QStringLiteral("System Message"));
    EXPECT_EQ(rig.prompts.boxes[2].icon, MsgIcon::Information);
    EXPECT_TRUE(pw->text().isEmpty());
    EXPECT_TRUE(pw2->text().isEmpty());
    // The password was set in lower case and is checked in upper case; verification ignores case.
    EXPECT_TRUE(rig.password.verify(QStringLiteral("LATHE")));
}

// The check box moves the password file the moment it is clicked, with no Accept step.
TEST(PasswordPage, TheBoxSwitchesTheFilesAtOnce) {
    PageRig rig;
    ASSERT_EQ(rig.password.setPassword(QStringLiteral("pw"), QStringLiteral("pw")),
              ParameterPassword::SetOutcome::Set);
    {
        PasswordPage page(rig.password, rig.prompts);
        auto* disable = child<QCheckBox>(page, "chkDisablePW");
        EXPECT_FALSE(disable->isChecked());
        // Switching protection off moves code.dat to code.old.
        disable->click();
        EXPECT_FALSE(rig.exists("code.dat"));
        EXPECT_TRUE(rig.exists("code.old"));
    }
    // A later opening finds protection off and leaves it so.
    PasswordPage again(rig.password, rig.prompts);
    auto* disable = child<QCheckBox>(again, "chkDisablePW");
    EXPECT_TRUE(disable->isChecked());
    EXPECT_TRUE(rig.exists("code.old"));
    // Switching protection back on restores code.dat and the same password.
    disable->click();
    EXPECT_TRUE(rig.exists("code.dat"));
    EXPECT_TRUE(rig.password.verify(QStringLiteral("pw")));
}

// The real QtPasswordPrompt with its frmGetPW stands in front of a launcher that only counts
// openings.
TEST(ParameterPasswordCheck, ThePromptWindowStandsBeforeTheDialog) {
    struct Launchers final : DialogLaunchers {
        void show(Dialog) override { ++opened; }
        int opened = 0;
    } dialogs;
    PageRig rig;
    ASSERT_EQ(rig.password.setPassword(QStringLiteral("tool"), QStringLiteral("tool")),
              ParameterPassword::SetOutcome::Set);
    QtPasswordPrompt prompt(nullptr);
    ParameterPasswordCheck check(dialogs, rig.password, prompt, rig.prompts);
    const auto typeAndAccept = [](const QString& text) {
        onModal<frmGetPW>([text](frmGetPW* w) {
            QTest::keyClicks(w->findChild<QLineEdit*>(QStringLiteral("txtPWGuess")), text);
            w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
    };
    // "Tool" against the set "tool" opens the dialog, because case is ignored.
    typeAndAccept(QStringLiteral("Tool"));
    check.show(DialogLaunchers::Dialog::MachineParameters);
    EXPECT_EQ(dialogs.opened, 1);
    // "tools" is one character longer, so it is refused: the count stays at 1 and one message box
    // is shown.
    typeAndAccept(QStringLiteral("tools"));
    check.show(DialogLaunchers::Dialog::MachineParameters);
    EXPECT_EQ(dialogs.opened, 1);
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Incorrect Password!!"));
    // Nothing of the guess is left in the data folder.
    EXPECT_EQ(QDir(rig.home.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("code.dat")});
}

} // namespace
