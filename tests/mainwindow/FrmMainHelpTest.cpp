/*
 * Checks the PDF help window and the main window's Help, Options and Tools commands. frmPDFHelp is
 * driven directly on a PDF written by writePdf: it opens at page 1, moves to a page, holds a page
 * past the end at the last one, and refuses a damaged or missing file. Through a MainWindowRig,
 * Contents and Search share one maximised help window at pages 2 and 1, a manual that will not
 * open falls back to boxes, and menu items are routed to a recording DialogLaunchers rather than
 * opened. The About box is read and closed by a timer polling from inside its own modal loop.
 */
#include "mainwindow/DialogLaunchers.h"
#include "mainwindow/forms/frmPDFHelp.h"
#include "MainWindowRig.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QListWidget>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {
// A PDF of `pages` pages, each naming its number.
void writePdf(const QString& path, int pages) {
    // The painter is destroyed before the writer, so painting ends and the file is complete when
    // the function returns.
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int p = 1; p <= pages; ++p) {
        // A new page only between pages, so a PDF of 3 pages gets exactly two newPage calls.
        if (p > 1)
            writer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(p));
    }
}

// Keeps each dialog the window asks for, in order, instead of opening it.
struct RecordingLaunchers final : DialogLaunchers {
    void show(Dialog dialog) override { shown.push_back(dialog); }
    std::vector<Dialog> shown;
};

// Destroys objects queued with deleteLater, so a help window that went away is gone before
// pdfHelpWindow is checked.
void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
} // namespace

TEST(frmPDFHelp, OpensAPdfAtAPage) {
    TempHome home;
    writePdf(home.file("small.pdf"), 3);
    frmPDFHelp window;
    ASSERT_TRUE(window.loadFile(home.file("small.pdf")));
    window.showMaximized();
    EXPECT_EQ(window.pageCount(), 3);
    EXPECT_EQ(window.currentPage(), 1);
    auto* view = window.findChild<QPdfView*>(QStringLiteral("AcroPDF1"));
    ASSERT_NE(view, nullptr);
    // The scroll position at page 1, to compare once page 2 is shown.
    const int top = view->verticalScrollBar()->value();
    window.goToPage(2);
    EXPECT_EQ(window.currentPage(), 2);
    EXPECT_GT(view->verticalScrollBar()->value(), top); // the view shows that page
    window.goToPage(7);                                 // beyond the end: the last page
    EXPECT_EQ(window.currentPage(), 3);
    EXPECT_EQ(window.windowTitle(), "KVORN PDF Help");
    EXPECT_NE(window.findChild<QWidget*>(QStringLiteral("AcroPDF1")), nullptr);

    QFile broken(home.file("broken.pdf"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a PDF");
    broken.close();
    EXPECT_FALSE(window.loadFile(home.file("broken.pdf")));
    EXPECT_FALSE(window.loadFile(home.file("missing.pdf")));
}

// getAllText counts pages from 0, so index 1 is the second page, the page the help window calls 2.
TEST(frmMainHelp, TheBuiltManualHasItsContentsOnPageTwo) {
    QPdfDocument manual;
    ASSERT_EQ(manual.load(testpaths::in(testpaths::manualPdf)), QPdfDocument::Error::None);
    ASSERT_GE(manual.pageCount(), 3);
    EXPECT_TRUE(manual.getAllText(1).text().startsWith(QStringLiteral("Contents")));
    EXPECT_TRUE(manual.getAllText(0).text().contains(QStringLiteral("Corvane Pro")));
}

TEST(frmMainHelp, ContentsAndSearchShowTheManualMaximised) {
    MainWindowRig rig;
    ASSERT_TRUE(
        QFile::copy(testpaths::in(testpaths::manualPdf), rig.home.file("kvorn_manual.pdf")));
    // The manual is copied under the name the Contents command opens from the rig's home.
    rig.action("mnuHelpContents")->trigger();
    frmPDFHelp* window = rig.w.pdfHelpWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->windowState() & Qt::WindowMaximized);
    QApplication::processEvents(); // showing the window leaves the page alone
    EXPECT_EQ(window->currentPage(), 2);
    // The thumbnail list counts rows from 0: row 1 is page 2.
    EXPECT_EQ(window->findChild<QListWidget*>(QStringLiteral("thumbnails"))->currentRow(), 1);

    rig.action("mnuHelpSearch")->trigger();
    EXPECT_EQ(rig.w.pdfHelpWindow(), window); // the one window serves both
    EXPECT_EQ(window->currentPage(), 1);

    rig.w.toolbarButton(25)->trigger(); // the toolbar's Help is Contents
    EXPECT_EQ(window->currentPage(), 2);
    EXPECT_TRUE(rig.prompts.boxes.empty());
}

TEST(frmMainHelp, AManualThatWillNotOpenFallsBackToOlderHelp) {
    MainWindowRig rig;
    rig.write("kvorn_manual.pdf", "damaged");
    rig.write("kvorn.hlp", "old help");
    // Yes to the first box, whose title the next check names; the fallback then ends in a message.
    rig.prompts.answer(AnswerYes);
    rig.action("mnuHelpContents")->trigger();
    flushDeletes();
    EXPECT_EQ(rig.w.pdfHelpWindow(), nullptr);
    ASSERT_EQ(rig.prompts.boxes.size(), 2u);
    EXPECT_EQ(rig.prompts.boxes[0].title, "Adober Reader Not Found !");
    // No viewer for the older formats here: the command ends in the message.
    EXPECT_EQ(rig.prompts.boxes[1].text, "Unable to display Help Contents.");

    // The second attempt asks nothing and goes straight to the message, making three boxes in all.
    rig.action("mnuHelpSearch")->trigger(); // no question
    ASSERT_EQ(rig.prompts.boxes.size(), 3u);
    EXPECT_EQ(rig.prompts.boxes[2].text, "Unable to display Help Contents.");
}

TEST(frmMainHelp, OptionsAndWizardsOpenTheirDialogs) {
    MainWindowRig rig;
    RecordingLaunchers launchers;
    rig.w.setDialogLaunchers(launchers);
    using D = DialogLaunchers::Dialog;
    const std::pair<const char*, D> items[] = {
        {"mnuOptMachParam", D::MachineParameters}, {"mnuOptBlankSize", D::MaterialSize},
        {"mnuToolsStrtPos", D::ToolStart},         {"mnuToolsToolGeom", D::ToolChest},
        {"mnuToolsTapering", D::Tapering},         {"mnuToolsThreading", D::Threading},
        {"mnuToolsSpeedsFeeds", D::CuttingSpeed}};
    for (const auto& [name, dialog] : items) {
        // Cleared for each item, so each menu command must ask for exactly its one dialog.
        launchers.shown.clear();
        rig.action(name)->trigger();
        EXPECT_EQ(launchers.shown, std::vector<D>{dialog}) << name;
    }
    // The setup file's name runs Machine Parameters; the toolbar's Tool Chest the tool chest.
    launchers.shown.clear();
    // Shown so the mouse click reaches Label8.
    rig.w.show();
    QTest::mouseClick(rig.widget("Label8"), Qt::LeftButton);
    rig.w.toolbarButton(18)->trigger();
    EXPECT_EQ(launchers.shown, (std::vector<D>{D::MachineParameters, D::ToolChest}));
}

TEST(frmMainHelp, UntilTheDialogsExistTheOperatorIsTold) {
    MainWindowRig rig;
    // With no launchers set on the window, Threading ends in this message rather than a dialog.
    rig.action("mnuToolsThreading")->trigger();
    ASSERT_EQ(rig.prompts.boxes.size(), 1u);
    EXPECT_EQ(rig.prompts.boxes[0].text, "The Threading window is not available yet.");
}

TEST(frmMainHelp, TheAboutBoxShowsVersionAndDriver) {
    struct Case {
        const char* cardType;
        const char* driver;
    } cases[] = {{"rx720", "RX720 Dynamic Link Library v1.0"},
                 {"strobel plus", "Halvern Library v0"}}; // off line: nothing answered
    for (const Case& c : cases) {
        MainWindowRig rig;
        rig.state.Settings.CardType = QString::fromLatin1(c.cardType);
        QMap<QString, QString> seen;
        // The driver's version is asked before the box opens, and that question lets events
        // run: the box is answered once it is there.
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                return;
            poll.stop();
            seen["caption"] = box->windowTitle();
            seen["name"] = box->objectName();
            for (const char* label : {"lblTitle", "lblVersion", "lblDescription", "lblHVDrvRev"})
                seen[label] = box->findChild<QLabel*>(QLatin1String(label))->text();
            box->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        poll.start();
        rig.action("mnuHelpAbout")->trigger();
        EXPECT_EQ(seen["name"], "frmAbout");
        EXPECT_EQ(seen["caption"], "Application Information");
        EXPECT_EQ(seen["lblTitle"], "Corvane Pro   2014");
        EXPECT_EQ(seen["lblVersion"], "Version 1.0.000");
        EXPECT_EQ(seen["lblHVDrvRev"], c.driver);
        EXPECT_TRUE(seen["lblDescription"].startsWith("Turning Machine Control"));
        // OK closed the box and no other modal window was left open.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
}
