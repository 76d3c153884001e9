// The access password of the machine parameters dialog: its files, its hash and the check that
// stands in front of the dialog.
#include "parameters/ParameterPassword.h"
#include "mainwindow/DialogLaunchers.h"
#include "parameters/ParameterPasswordCheck.h"
#include "PasswordFiles.h"

#include <gtest/gtest.h>

#include <string>

#include <QDir>

#include <deque>
#include <sys/stat.h>

namespace {

class RecordingLaunchers final : public DialogLaunchers {
public:
    void show(Dialog d) override { shown.push_back(d); }
    std::vector<Dialog> shown;
};

class ScriptedPasswordPrompt final : public PasswordPrompt {
public:
    std::optional<QString> askPassword() override {
        ++asked;
        if (guesses.empty())
            return std::nullopt;
        const std::optional<QString> g = std::move(guesses.front());
        guesses.pop_front();
        return g;
    }
    std::deque<std::optional<QString>> guesses;
    int asked = 0;
};

struct PasswordRig : PasswordFiles {
    ScriptedPasswordPrompt prompt;
    RecordingLaunchers dialogs;
    ParameterPasswordCheck check{dialogs, password, prompt, prompts};

    // Opens the machine parameters dialog through the check with this guess; true when it
    // opened.
    bool openWith(std::optional<QString> guess) {
        prompt.guesses = {std::move(guess)};
        const size_t before = dialogs.shown.size();
        check.show(DialogLaunchers::Dialog::MachineParameters);
        return dialogs.shown.size() > before;
    }
};

using Outcome = ParameterPassword::SetOutcome;

TEST(ParameterPassword, SetStoresAPrivateHashAndVerifiesWithoutRegardToCase) {
    PasswordRig rig;
    EXPECT_FALSE(rig.password.protectionOn());
    ASSERT_EQ(rig.password.setPassword(QStringLiteral("lathe"), QStringLiteral("lathe")),
              Outcome::Set);
    EXPECT_TRUE(rig.password.protectionOn());

    const QByteArray stored = fileBytes(rig.home.file(QStringLiteral("code.dat")));
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.constData();
    EXPECT_FALSE(stored.toUpper().contains("LATHE"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(rig.home.file(QStringLiteral("code.dat"))).constData(), &st),
              0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Only the password file is left in the folder: no temporary or hand-over file.
    EXPECT_EQ(QDir(rig.home.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("code.dat")});

    const double before = rig.clock.seconds();
    EXPECT_TRUE(rig.password.verify(QStringLiteral("LATHE")));
    EXPECT_TRUE(rig.password.verify(QStringLiteral("LaThE")));
    EXPECT_EQ(rig.clock.seconds(), before); // a right guess does not wait
    EXPECT_FALSE(rig.password.verify(QStringLiteral("lathes")));
    EXPECT_NEAR(rig.clock.seconds() - before, 1.0, 0.01);
}

TEST(ParameterPassword, RefusedEntriesLeaveTheFilesAlone) {
    PasswordRig rig;
    // The two entries must agree exactly, letter case included; an empty password is refused.
    EXPECT_EQ(rig.password.setPassword(QStringLiteral("lathe"), QStringLiteral("LATHE")),
              Outcome::Mismatch);
    EXPECT_EQ(rig.password.setPassword(QString(), QString()), Outcome::Empty);
    EXPECT_FALSE(rig.exists("code.dat"));

    ASSERT_EQ(rig.password.setPassword(QStringLiteral("first"), QStringLiteral("first")),
              Outcome::Set);
    const QByteArray hash = fileBytes(rig.home.file(QStringLiteral("code.dat")));
    EXPECT_EQ(rig.password.setPassword(QStringLiteral("second"), QStringLiteral("Second")),
              Outcome::Mismatch);
    EXPECT_EQ(fileBytes(rig.home.file(QStringLiteral("code.dat"))), hash);
    EXPECT_TRUE(rig.password.verify(QStringLiteral("first")));
}

// Each text a test case of its own: every check hashes the password, which takes a while on a
// busy machine.
class ParameterPasswordText : public ::testing::TestWithParam<const char*> {};

TEST_P(ParameterPasswordText, AnyTypedTextComesBackAsItWasSet) {
    PasswordRig rig;
    const QString text = QString::fromUtf8(GetParam());
    ASSERT_EQ(rig.password.setPassword(text, text), Outcome::Set);
    EXPECT_TRUE(rig.password.verify(text));
    EXPECT_TRUE(rig.password.verify(text.toUpper()));
    // Nothing is cut at a comma or trimmed of its blanks.
    EXPECT_FALSE(
        rig.password.verify(text.section(QLatin1Char(','), 0, 0).trimmed() + QStringLiteral("!")));
}

std::string textName(const ::testing::TestParamInfo<const char*>& info) {
    static const char* const names[] = {"Comma", "Blanks", "Quotes", "NonAscii"};
    return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Texts, ParameterPasswordText,
                         ::testing::Values("a,b", " x y ", "\"q\"'s", "grüße"), textName);

TEST(ParameterPassword, SwitchingOffKeepsThePasswordForSwitchingOnAgain) {
    PasswordRig rig;
    rig.password.setProtectionDisabled(true); // no password yet: nothing to move
    EXPECT_FALSE(rig.exists("code.dat"));
    EXPECT_FALSE(rig.exists("code.old"));

    ASSERT_EQ(rig.password.setPassword(QStringLiteral("pw"), QStringLiteral("pw")), Outcome::Set);
    rig.password.setProtectionDisabled(true);
    EXPECT_FALSE(rig.password.protectionOn());
    EXPECT_TRUE(rig.exists("code.old"));
    EXPECT_TRUE(rig.openWith(std::nullopt));
    EXPECT_EQ(rig.prompt.asked, 0);

    rig.password.setProtectionDisabled(false);
    EXPECT_TRUE(rig.password.protectionOn());
    EXPECT_FALSE(rig.exists("code.old"));
    EXPECT_TRUE(rig.password.verify(QStringLiteral("PW")));

    // A new password while one is switched off replaces it for good.
    rig.password.setProtectionDisabled(true);
    ASSERT_EQ(rig.password.setPassword(QStringLiteral("new"), QStringLiteral("new")), Outcome::Set);
    EXPECT_FALSE(rig.exists("code.old"));
    rig.password.setProtectionDisabled(false);
    EXPECT_TRUE(rig.password.verify(QStringLiteral("new")));
}

TEST(ParameterPasswordCheck, OpensTheDialogOnlyForTheRightPassword) {
    PasswordRig rig;
    // No protection: the dialog opens without a prompt.
    EXPECT_TRUE(rig.openWith(std::nullopt));
    EXPECT_EQ(rig.prompt.asked, 0);

    ASSERT_EQ(rig.password.setPassword(QStringLiteral("chuck"), QStringLiteral("chuck")),
              Outcome::Set);
    EXPECT_TRUE(rig.openWith(QStringLiteral("CHUCK")));
    EXPECT_TRUE(rig.openWith(QStringLiteral("chuck")));
    EXPECT_TRUE(rig.prompts.boxes.empty());

    // Cancelled or empty: nothing opens and nothing is said, and no wait.
    const double before = rig.clock.seconds();
    EXPECT_FALSE(rig.openWith(std::nullopt));
    EXPECT_FALSE(rig.openWith(QString()));
    EXPECT_TRUE(rig.prompts.boxes.empty());
    EXPECT_EQ(rig.clock.seconds(), before);

    // Wrong, also a guess one character longer: the message after a second's wait.
    for (const QString& wrong : {QStringLiteral("chucks"), QStringLiteral("chuc")}) {
        rig.prompts.boxes.clear();
        EXPECT_FALSE(rig.openWith(wrong));
        ASSERT_EQ(rig.prompts.boxes.size(), 1u);
        EXPECT_EQ(rig.prompts.boxes[0].text, QStringLiteral("Incorrect Password!!"));
        EXPECT_EQ(rig.prompts.boxes[0].icon, MsgIcon::Critical);
        EXPECT_EQ(rig.prompts.boxes[0].title, QStringLiteral("System Message"));
    }
    EXPECT_NEAR(rig.clock.seconds() - before, 2.0, 0.01);

    // Other dialogs never ask.
    const int asked = rig.prompt.asked;
    rig.check.show(DialogLaunchers::Dialog::ToolChest);
    EXPECT_EQ(rig.prompt.asked, asked);
    EXPECT_EQ(rig.dialogs.shown.back(), DialogLaunchers::Dialog::ToolChest);
    // Nothing is ever handed over through a file.
    EXPECT_FALSE(rig.exists("temp.dat"));
}

TEST(ParameterPasswordCheck, AFileThatIsNoHashOfOursOpensNothing) {
    PasswordRig rig;
    // An old scrambled file, or one edited by hand, is in force but matches no guess: none is
    // asked for, and without the operator's Yes to setting a new password nothing opens.
    for (const QByteArray& bytes : {QByteArray("190\r\n189\r\n"), QByteArray(300, '$')}) {
        ASSERT_TRUE(writeFileBytes(rig.home.file(QStringLiteral("code.dat")), bytes));
        EXPECT_FALSE(rig.password.readable());
        rig.prompts.answer(AnswerNo);
        EXPECT_FALSE(rig.openWith(QStringLiteral("AB")));
        EXPECT_EQ(rig.prompt.asked, 0);
        ASSERT_FALSE(rig.prompts.boxes.empty());
        EXPECT_TRUE(rig.prompts.boxes.back().text.startsWith(
            QStringLiteral("The password file cannot be read:")));
        EXPECT_EQ(fileBytes(rig.home.file(QStringLiteral("code.dat"))), bytes);
    }
}

} // namespace
