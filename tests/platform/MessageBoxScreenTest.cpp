// A 1024 x 768 screen (tests/fixtures/offscreen-small-and-large.json): every message box fits it,
// whatever its text, and the whole text stays readable under its details.
#include "platform/forms/QtOperatorPrompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// What the box showed: its outer frame, the usable area of its screen, and its main and detailed
// texts.
struct Shown {
    QRect frame;
    QRect screen;
    QString text;
    QString details;
};

// Shows the box as the program does and reads it once it is on the screen.
Shown show(const QString& text) {
    Shown seen;
    // messageBox blocks in its own modal loop, so a 1 ms timer started beforehand is what reads
    // the box and closes it from inside that loop.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer can fire before the box is active or shown; it then simply waits for the next
        // tick.
        if (!box || !box->isVisible())
            return;
        poll.stop();
        seen.frame = box->frameGeometry();
        seen.screen = box->screen()->availableGeometry();
        seen.text = box->text();
        seen.details = box->detailedText();
        // Clicking Ok ends the modal loop, which lets messageBox return and then show return.
        box->button(QMessageBox::Ok)->click();
    });
    poll.start();
    QtOperatorPrompts prompts;
    prompts.messageBox(text, MsgButtons::OkOnly, MsgIcon::Exclamation,
                       QStringLiteral("System Message"), 1);
    return seen;
}

QString repeated(const QString& line, int times) {
    QString out;
    // %1 takes the line number, and each line ends in \r\n.
    for (int n = 0; n < times; ++n)
        out += line.arg(n) + QStringLiteral("\r\n");
    return out;
}

} // namespace

TEST(MessageBoxOnASmallScreen, EveryBoxFitsItsScreenAndKeepsTheWholeText) {
    struct Case {
        const char* name;
        QString text;
    };
    // The third text is 4000 spaces, each replaced by "word ", giving 20,000 characters with no
    // line break.
    const Case cases[] = {
        {"a refused number of 400 digits",
         QStringLiteral("The X Position is not a number: \"") + QString(400, QLatin1Char('9')) +
             QStringLiteral("\".")},
        {"a list of 400 lines",
         repeated(QStringLiteral("ARC (handle %1, line 1234) cut in straight moves: too far "
                                 "from the origin for an arc line to give it"),
                  400)},
        {"one line of 20,000 characters", QString(20000 / 5, QLatin1Char(' ')).replace(
                                              QLatin1Char(' '), QStringLiteral("word "))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shown seen = show(c.text);
        ASSERT_FALSE(seen.screen.isEmpty());
        EXPECT_EQ(seen.screen.size(), QSize(1024, 768));
        EXPECT_LE(seen.frame.width(), 1024);
        EXPECT_LE(seen.frame.height(), 768);
        // The whole frame, not just its size, must lie inside the available area, so a box pushed
        // past an edge also fails.
        EXPECT_TRUE(seen.screen.contains(seen.frame))
            << seen.frame.x() << "," << seen.frame.y() << " " << seen.frame.width() << "x"
            << seen.frame.height();
        QString whole = c.text;
        // The box shows \n line ends, so the expected details are the input with each \r\n turned
        // into \n.
        whole.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        EXPECT_EQ(seen.details, whole);
    }
}

TEST(MessageBoxOnASmallScreen, AnOrdinaryMessageIsShownWholeWithoutDetails) {
    const Shown seen = show(QStringLiteral("Program Stopped.\r\nLine 12: G01 Z-1 F20"));
    // Short text goes into the main text with \r\n turned into \n, and no details section is
    // added.
    EXPECT_EQ(seen.text, QStringLiteral("Program Stopped.\nLine 12: G01 Z-1 F20"));
    EXPECT_TRUE(seen.details.isEmpty());
}
