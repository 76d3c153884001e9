// The access password's file as Options > Machine Parameters meets it in the main window: the
// real prompt, the real dialog and its Password page.
#include "OnModal.h"
#include "parameters/forms/frmGetPW.h"
#include "parameters/forms/machParam.h"
#include "parameters/ParameterPasswordCheck.h"
#include "ParametersWindowRig.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

// The main window with the program's Machine Parameters launcher behind the password check.
struct PasswordWindow : ParametersWindowRig {
    PasswordWindow() {
        w.show();
        w.setDialogLaunchers(check);
    }
    QtPasswordPrompt passwordPrompt{&w};
    ParameterPasswordCheck check{launcher, password, passwordPrompt, prompts};

    QString codeFile() const { return home.file(QStringLiteral("code.dat")); }
    QStringList boxTexts() const {
        QStringList texts;
        for (const auto& box : prompts.boxes)
            texts << box.text;
        return texts;
    }
};

// Answers every prompt shown while it stands with the guess, and counts them.
struct PromptAnswer {
    explicit PromptAnswer(QString guess) {
        timer->setInterval(5);
        QObject::connect(timer.get(), &QTimer::timeout, [this, guess] {
            auto* prompt = qobject_cast<frmGetPW*>(QApplication::activeModalWidget());
            if (!prompt || prompt->property("answered").toBool())
                return;
            prompt->setProperty("answered", true);
            ++asked;
            QTest::keyClicks(prompt->findChild<QLineEdit*>(QStringLiteral("txtPWGuess")), guess);
            prompt->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        timer->start();
    }
    std::unique_ptr<QTimer> timer = std::make_unique<QTimer>();
    int asked = 0;
};

// Options > Machine Parameters; `act` runs in the dialog when it opens. True when it opened.
bool openParameters(PasswordWindow& r, std::function<void(machParam*)> act = {}) {
    bool opened = false;
    auto watch = std::make_unique<QTimer>();
    watch->setInterval(5);
    QObject::connect(watch.get(), &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<machParam*>(QApplication::activeModalWidget());
        if (!dialog || opened)
            return;
        opened = true;
        if (act)
            act(dialog);
        dialog->findChild<QPushButton*>(QStringLiteral("cmdGlobalCancel"))->click();
    });
    watch->start();
    r.action("mnuOptMachParam")->trigger();
    return opened;
}

} // namespace

// A password file that holds no password this program can check (cut short, garbage, empty, in
// another program's form) asks for no guess and never says a guess was wrong: the operator is
// told the file cannot be read. No opens nothing and leaves the file; Yes opens the dialog,
// whose Password page sets a new password, and from then on the prompt checks that one.
TEST(PasswordFileWindow, AFileThatCannotBeReadIsToldAndANewPasswordCanBeSet) {
    QByteArray whole;
    {
        PasswordWindow seed;
        ASSERT_EQ(seed.password.setPassword(QStringLiteral("chuck"), QStringLiteral("chuck")),
                  ParameterPassword::SetOutcome::Set);
        whole = fileBytes(seed.codeFile());
        ASSERT_GT(whole.size(), 60);
    }
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {{"cut to 60 bytes", whole.left(60)},
                 {"garbage", "garbage"},
                 {"empty", ""},
                 {"another program's scrambled numbers", "190\r\n189\r\n177\r\n"}};
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        PasswordWindow r;
        ASSERT_TRUE(writeFileBytes(r.codeFile(), f.bytes));
        const QString told =
            QStringLiteral("The password file cannot be read:\r\n") + r.codeFile() +
            QStringLiteral("\r\n\r\nIt is damaged or was not written by this program, so no "
                           "password can be checked against it.\r\n\r\nOpen the Machine "
                           "Parameters to set a new access password on their Password page?");
        {
            PromptAnswer guess(QStringLiteral("chuck"));
            r.prompts.answer(AnswerNo);
            EXPECT_FALSE(openParameters(r));
            EXPECT_EQ(guess.asked, 0);
            ASSERT_EQ(r.prompts.boxes.size(), 1u) << r.boxTexts().join('|').toStdString();
            EXPECT_EQ(r.prompts.boxes[0].text, told);
            EXPECT_EQ(r.prompts.boxes[0].buttons, MsgButtons::YesNo);
            EXPECT_EQ(r.prompts.boxes[0].defaultButton, 2);
            EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("System Message"));
            EXPECT_EQ(fileBytes(r.codeFile()), f.bytes);
        }
        // Yes: the dialog opens on the Password page the question names, with protection on,
        // and a new password is set there.
        r.prompts.boxes.clear();
        r.prompts.answer(AnswerYes);
        bool protectionShownOn = false;
        QString openedOn;
        EXPECT_TRUE(openParameters(r, [&](machParam* dialog) {
            openedOn = dialog->tabs()->tabText(dialog->tabs()->currentIndex());
            protectionShownOn =
                !dialog->findChild<QCheckBox*>(QStringLiteral("chkDisablePW"))->isChecked();
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtPW")),
                             QStringLiteral("lathe"));
            QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("txtPW2")),
                             QStringLiteral("lathe"));
            dialog->findChild<QPushButton*>(QStringLiteral("cmdSetPW"))->click();
        }));
        EXPECT_EQ(openedOn.toStdString(), "Password");
        EXPECT_TRUE(protectionShownOn);
        EXPECT_EQ(r.boxTexts(), (QStringList{told, QStringLiteral("Password Set")}));
        EXPECT_TRUE(r.password.readable());

        // The new password is the one in force: a wrong guess is told as such, the right one
        // opens the dialog.
        r.prompts.boxes.clear();
        {
            PromptAnswer guess(QStringLiteral("chuck"));
            EXPECT_FALSE(openParameters(r));
            EXPECT_EQ(guess.asked, 1);
        }
        EXPECT_EQ(r.boxTexts(), QStringList{QStringLiteral("Incorrect Password!!")});
        {
            // The right guess opens the dialog as ever, on its first page.
            PromptAnswer guess(QStringLiteral("Lathe"));
            EXPECT_TRUE(openParameters(r, [&](machParam* dialog) {
                openedOn = dialog->tabs()->tabText(dialog->tabs()->currentIndex());
            }));
            EXPECT_EQ(guess.asked, 1);
            EXPECT_EQ(openedOn.toStdString(), "Machine");
        }
        EXPECT_EQ(r.boxTexts(), QStringList{QStringLiteral("Incorrect Password!!")});
    }
}

// A file that can be read keeps its password: a wrong guess is "Incorrect Password!!" and
// nothing offers a way round it.
TEST(PasswordFileWindow, AReadableFileIsNeverOfferedAWayRound) {
    PasswordWindow r;
    ASSERT_EQ(r.password.setPassword(QStringLiteral("chuck"), QStringLiteral("chuck")),
              ParameterPassword::SetOutcome::Set);
    const QByteArray before = fileBytes(r.codeFile());
    {
        PromptAnswer guess(QStringLiteral("lathe"));
        EXPECT_FALSE(openParameters(r));
        EXPECT_EQ(guess.asked, 1);
    }
    EXPECT_EQ(r.boxTexts(), QStringList{QStringLiteral("Incorrect Password!!")});
    EXPECT_EQ(fileBytes(r.codeFile()), before);
}
