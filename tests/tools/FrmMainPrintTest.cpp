#include "mainwindow/forms/MainScreen.h"
#include "MainWindowRig.h"
#include "PdfText.h"
#include "tools/forms/frmPrintDialog.h"
#include "tools/forms/PrintWindowLauncher.h"
#include "tools/forms/QtPrintOutput.h"

#include <gtest/gtest.h>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>

namespace {
class AcceptingPrinterDialog final : public PrinterDialog {
public:
    bool exec(QPrinter&) override { return true; }
};

// The main window with the print window wired as the program wires it, printing to a PDF file.
struct PrintingMainWindow {
    PrintingMainWindow() {
        printers.name = QStringLiteral("Office");
        output.printToFile(pdf());
        rig.w.setWindowLaunchers(launcher);
    }
    QString pdf() const { return rig.home.file(QStringLiteral("printed.pdf")); }
    frmPrintDialog* openFromFileMenu() {
        rig.action("mnuFilePrint")->trigger();
        return launcher.window();
    }

    MainWindowRig rig;
    FakePrinterInfo printers;
    AcceptingPrinterDialog dialog;
    QtPrintOutput output{printers, dialog, &rig.w};
    MainScreenPicture picture{rig.w.mainScreen()};
    CountingEventPump pump;
    FakeClock clock;
    UnavailableWindowLaunchers noDxf{rig.prompts};
    PrintWindowLauncher launcher{{rig.state.Program, rig.state.FileAccessed, rig.w, rig.errors,
                                  rig.prompts, pump, clock, rig.paths, picture, output},
                                 noDxf,
                                 &rig.w};
};
} // namespace

// File > Print opens the print window; the listing is the file on disk, not the editor's
// unsaved text, and the picture is the main window's lathe screen.
TEST(FrmMainPrint, FileMenuPrintsTheSavedFileAndTheLatheScreen) {
    SKIP_WITHOUT_POPPLER();
    PrintingMainWindow m;
    const QString path =
        m.rig.write(QStringLiteral("part.cnc"), "G90\r\nG01 X0.5 Z-1.25\r\nM02\r\n");
    ASSERT_EQ(m.rig.w.files().OpenProgramFile(path), 0);
    m.rig.editor()->setPlainText(QStringLiteral("G01 X9 UNSAVED"));
    // Something on the lathe screen to find on paper: a block in yellow (colour 14).
    m.rig.w.mainScreen().canvas().fillRect(QRect(20, 20, 120, 60), 14);

    frmPrintDialog* w = m.openFromFileMenu();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    w->PrnDlgOpt3->setChecked(true);
    w->cmdPrint->click();
    EXPECT_EQ(m.rig.w.statusPanelText(2), QStringLiteral("STATUS: Idle"));

    const QStringList pages = pdfPages(m.pdf());
    ASSERT_FALSE(pages.isEmpty());
    EXPECT_TRUE(pages[0].contains(QStringLiteral("CNC PROGRAM: PART.CNC")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("G01 X0.5 Z-1.25")));
    EXPECT_FALSE(pages.join(QString()).contains(QStringLiteral("UNSAVED")));

    // The lathe screen's yellow block is on paper too.
    const QImage page = pdfPageImage(m.pdf(), 1, m.rig.home.file(QStringLiteral("page")));
    ASSERT_FALSE(page.isNull());
    int yellow = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            yellow += (qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 80) ? 1 : 0;
        }
    EXPECT_GT(yellow, 100);
    const QImage saved(m.rig.home.file(QStringLiteral("scrnpic.bmp")), "BMP");
    EXPECT_EQ(saved.size(), m.rig.w.mainScreen().canvas().picture().size());
}
