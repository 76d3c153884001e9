/*
 * Drives the print options window through PrintWindowLauncher as the program does, with
 * QtPrintOutput writing every print to a PDF file in a temporary home. The fixture wires the
 * program text, status sink, scripted prompts, a scripted printer dialog and a fixed green picture
 * into one launcher. Each test opens the window through the launcher, sets its options and clicks
 * a button. It then reads the PDF back as text with pdfPages, or as a rendered page with
 * pdfPageImage, to check page counts, layout, status text and error boxes. Tests that read the PDF
 * skip when Poppler is missing.
 */
#include "tools/forms/frmPrintDialog.h"
#include "PdfText.h"
#include "platform/AppPaths.h"
#include "settings/ErrorReporter.h"
#include "settings/ProgramText.h"
#include "TempHome.h"
#include "TestDoubles.h"
#include "tools/forms/PrintWindowLauncher.h"
#include "tools/forms/QtPrintOutput.h"
#include "tools/PagePainter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrintPreviewWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {
// Stands for the operator in the printer dialog: accepts with A4 paper, or cancels.
class ScriptedPrinterDialog final : public PrinterDialog {
public:
    // Each showing is counted, and A4 with 10 mm margins is set whether or not it accepts. That
    // lets the listing test call it on a reference printer to learn the same printable height.
    bool exec(QPrinter& printer) override {
        ++shown;
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
        return accept;
    }
    // What exec returns; every test shown leaves it true.
    bool accept = true;
    int shown = 0;
};

// Returns the same image on each call; the fixture makes it plain green so it can be found on a
// rendered page by colour.
class FixedPicture final : public ToolPathPicture {
public:
    QImage toolPathImage() const override { return image; }
    QImage image;
};

// Counts DXF requests and answers error 364, so a test can see that the launcher hands the DXF
// import on unchanged; print requests are ignored.
class RecordingLaunchers final : public ProgramWindowLaunchers {
public:
    Result showDxfImport() override {
        ++dxf;
        return {364, QStringLiteral("closed")};
    }
    void showPrintDialog() override {}
    int dxf = 0;
};

// With CORVANE_KEEP_PRINTS naming a folder, what a test printed is kept there to look at.
void keepCopy(const QString& path, const QString& name) {
    // Only copies when the variable is set; QFile::copy does not overwrite, so a file already kept
    // under that name stays.
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_PRINTS"))
        QFile::copy(path, QDir(qEnvironmentVariable("CORVANE_KEEP_PRINTS")).filePath(name));
}

// Lets deleteLater() of a closed window take effect.
void flushDeletes() {
    // Runs pending deleteLater calls now, so launcher.window() reads null as soon as printing has
    // unloaded the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class FrmPrintDialogTest : public testing::Test {
protected:
    FrmPrintDialogTest() {
        // 400 x 250 pixels of (0, 128, 0), the colour isGreen looks for after rendering.
        picture.image = QImage(400, 250, QImage::Format_RGB32);
        picture.image.fill(QColor(0, 128, 0));
        program.ProgramPath = home.file(QStringLiteral("part.cnc"));
        // The title the printed header shows as "CNC PROGRAM: PART.CNC".
        program.ProgramTitle = QStringLiteral("PART.CNC");
        printers.name = QStringLiteral("Office");
        // From here on, printing and the printer dialog's result go into pdf() rather than to a
        // printer.
        output.printToFile(pdf());
        writeProgram(20);
    }
    ~FrmPrintDialogTest() override {
        // A window left open by a test is deleted here, and the flush lets its deferred deletes
        // finish before the next test.
        if (frmPrintDialog* w = launcher.window())
            delete w;
        flushDeletes();
    }
    // Writes lines such as "N3 G01 X3.5 Z-2" with CRLF endings. A failed write stops only this
    // helper, and the test then goes on with the old file.
    void writeProgram(int lines) {
        QByteArray text;
        for (int i = 1; i <= lines; ++i)
            text += "N" + QByteArray::number(i) + " G01 X" + QByteArray::number(i) + ".5 Z-2\r\n";
        ASSERT_TRUE(writeFileBytes(program.ProgramPath, text));
    }
    // Goes through the launcher like the menu does; the result is whatever window the launcher now
    // holds.
    frmPrintDialog* open() {
        launcher.showPrintDialog();
        return launcher.window();
    }
    QString pdf() const { return home.file(QStringLiteral("printed.pdf")); }

    // Members are built in declaration order, so paths, errors, output and launcher find the
    // members they refer to already built; the launcher must stay last.
    TempHome home;
    AppPaths paths{home.path(), {}};
    ProgramText program;
    QString fileAccessed;
    RecordingStatusSink status;
    ScriptedPrompts prompts;
    ErrorReporter errors{fileAccessed, prompts};
    CountingEventPump pump;
    FakeClock clock;
    FixedPicture picture;
    FakePrinterInfo printers;
    ScriptedPrinterDialog dialog;
    QtPrintOutput output{printers, dialog, nullptr};
    RecordingLaunchers others;
    PrintWindowLauncher launcher{
        {program, fileAccessed, status, errors, prompts, pump, clock, paths, picture, output},
        others,
        nullptr};
};
} // namespace

// The combo's 15 sizes end with 72 at index 14, and 6 is the first selection.
TEST_F(FrmPrintDialogTest, OpensWithItsDesignValues) {
    frmPrintDialog* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Print Options"));
    EXPECT_TRUE(w->PrnDlgOpt1->isChecked());
    EXPECT_EQ(w->PrnDlgOpt3->text(), QStringLiteral("CNC Code and Graphic"));
    EXPECT_EQ(w->cboFontSize->currentText(), QStringLiteral("6"));
    EXPECT_TRUE(w->cboFontSize->isEditable());
    EXPECT_EQ(w->cboFontSize->count(), 15);
    EXPECT_EQ(w->cboFontSize->itemText(14), QStringLiteral("72"));
    EXPECT_TRUE(w->cmdPrint->isDefault());
    EXPECT_EQ(w->cmdPrnPreview->text(), QStringLiteral("Print Pre&view"));
    // Opening it again shows the same window.
    EXPECT_EQ(open(), w);
}

// The listing printed through QPrinter's PDF output: every line of the file once, in order,
// with as many pages as the font's lines fill.
TEST_F(FrmPrintDialogTest, PrintsTheListingPageByPageForEachFontSize) {
    SKIP_WITHOUT_POPPLER();
    writeProgram(200);
    struct Case {
        const char* size;
        double points;
    };
    // "11" is not one of the listed sizes; its expected page count still comes from the real
    // 11-point line height.
    for (const Case c :
         {Case{"6", 6}, Case{"10", 10}, Case{"12", 12}, Case{"24", 24}, Case{"11", 11}}) {
        SCOPED_TRACE(c.size);
        // Removed first so that output from the previous size cannot pass these checks.
        QFile::remove(pdf());
        frmPrintDialog* w = open();
        w->cboFontSize->setEditText(QString::fromLatin1(c.size));
        w->cmdPrint->click();
        flushDeletes();
        // Because printing unloads the window, the next open builds a fresh one with defaults, and
        // each pass sets its size again.
        EXPECT_EQ(launcher.window(), nullptr) << "printing unloads the window";
        EXPECT_EQ(status.panels[2], QStringLiteral("STATUS: Idle"));

        // A second printer given the same dialog settings yields the printable height the real
        // print used.
        QPrinter reference(QPrinter::HighResolution);
        reference.setOutputFormat(QPrinter::PdfFormat);
        dialog.exec(reference);
        // The reference call is taken back off the count, so the final check sees exactly one
        // dialog per print.
        --dialog.shown;
        const double height = reference.pageLayout().paintRectPoints().height();
        // The tiny epsilon keeps floor from losing a line when a quotient that should be whole
        // comes out as 107.9999999.
        const int perPage = static_cast<int>(std::floor(
            height / fontLineHeight(PageFont{QStringLiteral("Courier New"), c.points}) + 1e-9));
        // Ceiling division over three header lines plus 200 program lines; with 100 lines a page,
        // (203 + 99) / 100 gives 3 pages.
        const int expectedPages = (3 + 200 + perPage - 1) / perPage;
        const QStringList pages = pdfPages(pdf());
        EXPECT_EQ(pages.size(), expectedPages);
        ASSERT_FALSE(pages.isEmpty());
        EXPECT_TRUE(pages[0].contains(QStringLiteral("CNC PROGRAM: PART.CNC")));
        EXPECT_TRUE(pages[0].contains(QStringLiteral("Generated by: Corvane Pro for Windows")));
        QStringList listed;
        // Only lines starting with N are collected, which skips the header. Exactly 200 means no
        // program line was dropped or repeated at a page break.
        for (const QString& page : pages)
            for (const QString& line : pageLines(page))
                if (line.trimmed().startsWith(QLatin1Char('N')))
                    listed << line.trimmed();
        ASSERT_EQ(listed.size(), 200);
        EXPECT_EQ(listed.front(), QStringLiteral("N1 G01 X1.5 Z-2"));
        EXPECT_EQ(listed.back(), QStringLiteral("N200 G01 X200.5 Z-2"));
        keepCopy(pdf(), QStringLiteral("code-%1.pdf").arg(QLatin1String(c.size)));
    }
    // Five prints, five showings of the printer dialog.
    EXPECT_EQ(dialog.shown, 5);
}

TEST_F(FrmPrintDialogTest, CodeAndGraphicPrintsThePictureAboveTheListing) {
    SKIP_WITHOUT_POPPLER();
    frmPrintDialog* w = open();
    w->PrnDlgOpt3->setChecked(true);
    w->cboFontSize->setEditText(QStringLiteral("10"));
    w->cmdPrint->click();
    flushDeletes();
    EXPECT_EQ(dialog.shown, 1);
    const QStringList pages = pdfPages(pdf());
    // Twenty lines at 10 points fit with the picture on one page.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("CNC PROGRAM: PART.CNC")));
    EXPECT_TRUE(pages[0].contains(QString(60, QLatin1Char('*'))));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("N20 G01 X20.5 Z-2")));
    // The asterisk rule comes before the first program line in the page text.
    EXPECT_LT(pages[0].indexOf(QLatin1Char('*')), pages[0].indexOf(QStringLiteral("N1 G01")));

    // The picture sits at a quarter of the width, at the top, above the listing.
    const QString png = home.file(QStringLiteral("page1"));
    const QImage page = pdfPageImage(pdf(), 1, png);
    ASSERT_FALSE(page.isNull());
    keepCopy(pdf(), QStringLiteral("code-and-graphic.pdf"));
    // Matches the fixture's green and not black text or white paper.
    const auto isGreen = [](QRgb c) { return qGreen(c) > 100 && qRed(c) < 60 && qBlue(c) < 60; };
    // Starts the box empty, so greenRight stays -1 when no green pixel is found.
    int greenLeft = page.width(), greenRight = -1, greenBottom = -1;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (isGreen(page.pixel(x, y))) {
                greenLeft = std::min(greenLeft, x);
                greenRight = std::max(greenRight, x);
                greenBottom = std::max(greenBottom, y);
            }
    ASSERT_GE(greenRight, 0) << "no picture on page 1";
    // 10 mm margins on A4 at 50 dpi: the printable area starts 20 pixels in and is 374 wide.
    EXPECT_NEAR(greenLeft, 20 + 374 / 4, 3);
    // 400 pixels at half scale, 13.23 twips each: 3.67 inches, 184 pixels at 50 dpi.
    EXPECT_NEAR(greenRight - greenLeft + 1, 184, 3);
    // The whole picture sits in the upper half of the page.
    EXPECT_LT(greenBottom, page.height() / 2);
}

// The graphic alone skips the printer dialog, prints no G-code, and saves the screen picture as
// scrnpic.bmp in home.
TEST_F(FrmPrintDialogTest, GraphicPrintsWithoutThePrinterDialog) {
    SKIP_WITHOUT_POPPLER();
    frmPrintDialog* w = open();
    w->PrnDlgOpt2->setChecked(true);
    w->cmdPrint->click();
    flushDeletes();
    EXPECT_EQ(dialog.shown, 0);
    const QStringList pages = pdfPages(pdf());
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("GENERATED BY:")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Corvane Pro for Windows")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("G01")));
    EXPECT_TRUE(QFile::exists(home.file(QStringLiteral("scrnpic.bmp"))));
    keepCopy(pdf(), QStringLiteral("graphic.pdf"));
}

// Qt's own printer dialog, cancelled: its print-to-file box and selection range were off, the
// window stays open, nothing is printed and the status bar says idle again.
TEST_F(FrmPrintDialogTest, CancellingThePrinterDialogLeavesIdle) {
    // Qt's real dialog is used so its options can be read. A separate launcher keeps the scripted
    // dialog out of this test.
    QtPrinterDialog realDialog;
    QtPrintOutput realOutput(printers, realDialog, nullptr);
    realOutput.printToFile(pdf());
    PrintWindowLauncher realLauncher(
        {program, fileAccessed, status, errors, prompts, pump, clock, paths, picture, realOutput},
        others, nullptr);
    realLauncher.showPrintDialog();
    frmPrintDialog* w = realLauncher.window();
    bool seen = false, printToFile = true, selection = true;
    // The timer fires inside the modal dialog's event loop, once the click below is blocked in
    // exec. If no QPrintDialog is active, seen stays false.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = true;
        printToFile = box->testOption(QAbstractPrintDialog::PrintToFile);
        selection = box->testOption(QAbstractPrintDialog::PrintSelection);
        box->reject();
    });
    w->cmdPrint->click();
    flushDeletes();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(printToFile);
    EXPECT_FALSE(selection);
    EXPECT_EQ(status.panels[2], QStringLiteral("STATUS: Idle"));
    // Cancelling leaves the same window loaded and shown.
    ASSERT_EQ(realLauncher.window(), w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(QFile::exists(pdf()));
    EXPECT_TRUE(prompts.boxes.empty());
}

TEST_F(FrmPrintDialogTest, WithoutAPrinterTheErrorIsShown) {
    // With no printer name, printing fails before the printer dialog and reports error 484 through
    // the prompts. The window is still unloaded.
    printers.name.reset();
    frmPrintDialog* w = open();
    w->cmdPrint->click();
    flushDeletes();
    ASSERT_EQ(prompts.boxes.size(), 1u);
    EXPECT_EQ(prompts.boxes[0].title, QStringLiteral("System Message"));
    EXPECT_TRUE(
        prompts.boxes[0].text.startsWith(QStringLiteral("frmPrintDialog.cmdPrint_Click ( )")));
    EXPECT_TRUE(prompts.boxes[0].text.contains(
        QStringLiteral("Error #484 :  Problem getting printer information")));
    EXPECT_EQ(dialog.shown, 0);
    EXPECT_EQ(status.panels[2], QStringLiteral("STATUS: Idle"));
    EXPECT_EQ(launcher.window(), nullptr);
}

// The preview hides the window with its choices; printing unloads it, so the next opening starts
// again with "CNC Code" and 6.
TEST_F(FrmPrintDialogTest, PreviewShowsThePagesAndKeepsTheChoices) {
    // 130 lines, so the preview runs to several pages.
    writeProgram(130);
    frmPrintDialog* w = open();
    w->PrnDlgOpt3->setChecked(true);
    w->cboFontSize->setEditText(QStringLiteral("10"));
    // The preview only hides the window; the launcher keeps it, so reopening returns it with
    // PrnDlgOpt3 and 10 still set.
    w->cmdPrnPreview->click();
    QPrintPreviewDialog* preview = output.previewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    auto* pages = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(pages, nullptr);
    // Lets the preview widget lay out its pages before pageCount is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(pages->pageCount(), 4);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(launcher.window(), w);

    EXPECT_EQ(open(), w);
    EXPECT_TRUE(w->PrnDlgOpt3->isChecked());
    EXPECT_EQ(w->cboFontSize->currentText(), QStringLiteral("10"));
    // A size the table lacks pages by its nearest neighbour: 11 points as 12, 56 lines a page.
    w->cboFontSize->setEditText(QStringLiteral("11"));
    w->cmdPrnPreview->click();
    pages = output.previewWindow()->findChild<QPrintPreviewWidget*>();
    QCoreApplication::processEvents();
    EXPECT_EQ(pages->pageCount(), 1 + 3);

    // Shows the hidden window again before printing from it.
    open();
    w->cmdPrint->click();
    flushDeletes();
    // After printing, the window is rebuilt with its defaults.
    frmPrintDialog* again = open();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->PrnDlgOpt1->isChecked());
    EXPECT_EQ(again->cboFontSize->currentText(), QStringLiteral("6"));

    // Screenshots of the window and of preview pages one and two are saved only when a keep folder
    // is named.
    if (!qEnvironmentVariableIsEmpty("CORVANE_KEEP_PRINTS")) {
        const QDir keep(qEnvironmentVariable("CORVANE_KEEP_PRINTS"));
        again->grab().save(keep.filePath(QStringLiteral("frmPrintDialog.png")));
        output.previewWindow()->resize(900, 800);
        QCoreApplication::processEvents();
        output.previewWindow()->grab().save(keep.filePath(QStringLiteral("preview.png")));
        pages->setCurrentPage(2);
        QCoreApplication::processEvents();
        output.previewWindow()->grab().save(keep.filePath(QStringLiteral("preview-2.png")));
    }
}

TEST_F(FrmPrintDialogTest, TheDxfImportGoesToTheOtherLaunchers) {
    // The launcher passes the other launchers' result back as it came.
    EXPECT_EQ(launcher.showDxfImport().errorNumber, 364);
    EXPECT_EQ(others.dxf, 1);
}
