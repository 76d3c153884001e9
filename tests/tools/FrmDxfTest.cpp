#include "tools/forms/frmDXF.h"
#include "DxfFixtures.h"
#include "ImportRig.h"
#include "MainWindowRig.h"
#include "OnModal.h"
#include "tools/DxfImport.h"
#include "tools/forms/DxfView.h"
#include "tools/forms/DxfWindowLauncher.h"
#include "tools/forms/frmDXFfinal.h"

#include <gtest/gtest.h>

#include <functional>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The main window with the shipped inch set-up and the DXF import on its File menu.
struct DxfWindowRig : MainWindowRig {
    DxfWindowRig() : MainWindowRig(false) {
        loadShippedSetup();
        startWindow();
        w.setWindowLaunchers(launcher);
        QDir(home.path()).mkdir(QStringLiteral("DXF"));
        QDir(home.path()).mkdir(QStringLiteral("CNC"));
    }
    QString drawing(const char* fixture, const QString& name) {
        const QString path = home.file(QStringLiteral("DXF/") + name);
        EXPECT_TRUE(QFile::copy(dxfFixture(fixture), path));
        return path;
    }
    // File > Import .DXF with the drawing, converted into `cnc`; `finish` answers the
    // after-conversion dialog.
    void importDrawing(const QString& drawingPath, const QString& cnc,
                       std::function<void(frmDXFfinal*)> finish) {
        dialog.answer(drawingPath);
        dialog.answer(cnc);
        onModal<frmDXF>([finish](frmDXF* d) {
            onModal<frmDXFfinal>(finish);
            d->cmdGenGcode->click();
        });
        action("mnuFileImportDXF")->trigger();
    }

    UnavailableWindowLaunchers noPrinting{prompts};
    MainWindowDxfHost host{w.files(), state.Program, w, w, w, errors, paths};
    DxfWindowLauncher launcher{
        {state.Part, state.Settings, state.FileAccessed, paths, dialog, prompts, errors, host},
        &w,
        noPrinting};
};

// A window of its own over an import with scripted dialogs.
struct FormRig : ImportRig {
    frmDXF form{import};
};

TEST(frmDXF, HasItsCaptionControlsAndDesignValues) {
    FormRig r;
    EXPECT_EQ(r.form.windowTitle(), QStringLiteral("DXF View / Import"));
    EXPECT_EQ(r.form.height(), 450);
    EXPECT_GE(r.form.width(), 626);
    // Every caption shows whole.
    for (QWidget* w : r.form.findChildren<QAbstractButton*>())
        EXPECT_GE(w->width(), w->sizeHint().width()) << w->objectName().toStdString();
    EXPECT_GE(r.form.Label2->width(), r.form.Label2->sizeHint().width());
    EXPECT_EQ(r.form.cmdOpenDXF->text(), QStringLiteral("Open .DXF File"));
    EXPECT_EQ(r.form.cmdGenGcode->text(), QStringLiteral("Convert to G-code"));
    EXPECT_EQ(r.form.cmdZoomIn->text(), QStringLiteral("Zoom +"));
    EXPECT_EQ(r.form.cmdZoomOut->text(), QStringLiteral("Zoom -"));
    EXPECT_EQ(r.form.chkShowAxis->text(), QStringLiteral("Show Axis"));
    EXPECT_FALSE(r.form.chkShowAxis->isChecked());
    EXPECT_EQ(r.form.Frame1->title(), QStringLiteral("Conversion Parameters:"));
    EXPECT_EQ(r.form.txtDXFfeedRate->text(), QStringLiteral("10"));
    EXPECT_EQ(r.form.Label2->text(), QStringLiteral("Feedrate (in/min.)"));
    EXPECT_TRUE(r.form.chkAutoAlign->isChecked());
    EXPECT_EQ(r.form.DXFReader1->geometry(), QRect(8, 8, 609, 361));
}

TEST(frmDXF, ShowsTheDrawingZoomsAndDrawsTheAxesInDarkRed) {
    FormRig r;
    r.dialog.answer(dxfFixture("all_entities.dxf"));
    ASSERT_TRUE(r.form.LoadDrawing());
    r.form.show();
    DxfView* view = r.form.DXFReader1;
    // Circles, the bulge and the inserted block are drawn beyond the lines: x from 0 to 15.
    EXPECT_NEAR(view->outline().boundingRect().left(), 0.0, 1e-9);
    EXPECT_NEAR(view->outline().boundingRect().right(), 15.0, 1e-6);
    const auto darkRed = [&] {
        const QImage image = view->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == QColor(128, 0, 0);
        return n;
    };
    EXPECT_EQ(darkRed(), 0);
    r.form.chkShowAxis->click();
    EXPECT_TRUE(view->axisVisible());
    EXPECT_GT(darkRed(), view->width());
    r.form.chkShowAxis->click(); // unchecking leaves them shown
    EXPECT_GT(darkRed(), view->width());

    const double fitted = view->scale();
    r.form.cmdZoomIn->click();
    EXPECT_DOUBLE_EQ(view->scale(), fitted * 1.5);
    r.form.cmdZoomOut->click();
    r.form.cmdZoomOut->click();
    EXPECT_DOUBLE_EQ(view->scale(), fitted / 1.5);
}

// The frame on Layout1's sheet is no part of the drawing the window shows and converts: the
// view fits the part, 100 long and 10 deep.
TEST(frmDXF, ShowsTheModelSpaceWithoutTheLayoutsSheet) {
    FormRig r;
    r.dialog.answer(dxfFixture("paper_space.dxf"));
    ASSERT_TRUE(r.form.LoadDrawing());
    const QRectF drawn = r.form.DXFReader1->outline().boundingRect();
    EXPECT_NEAR(drawn.left(), 0.0, 1e-9);
    EXPECT_NEAR(drawn.right(), 100.0, 1e-9);
    EXPECT_NEAR(drawn.top(), -10.0, 1e-9);
    EXPECT_NEAR(drawn.bottom(), 0.0, 1e-9);
}

TEST(frmDXF, ABlockThatInsertsItselfIsDrawnToALimitedDepth) {
    DxfEntity line;
    line.type = "LINE";
    line.kind = DxfEntity::Kind::Line;
    line.p1 = {1, 0};
    DxfEntity insert;
    insert.type = "INSERT";
    insert.kind = DxfEntity::Kind::Insert;
    insert.text = "LOOP";
    insert.p0 = {0, 1};
    DxfDrawing drawing;
    drawing.blocks["LOOP"].entities = {line, insert};
    drawing.entities = {insert};
    DxfView view;
    view.setDrawing(drawing);
    // One line a level, each a unit higher than the one before.
    EXPECT_EQ(view.outline().elementCount(), 16);
    EXPECT_DOUBLE_EQ(view.outline().boundingRect().height(), 7.0);
}

// A drawing whose model space holds a LINE from (0, -0.5) to (-2, -0.5), one INSERT of block B0
// and a LINE from (-2, 3) to (-1, 3); each of `levels` blocks inserts the next `width` times (the
// last inserts itself when `self`), and holds a LINE of its own when `draws`.
QByteArray fanOut(int levels, int width, bool self, bool draws) {
    QByteArray out = "0\nSECTION\n2\nBLOCKS\n";
    for (int level = 0; level < levels; ++level) {
        const QByteArray name = "B" + QByteArray::number(level);
        const QByteArray inserted =
            level + 1 < levels ? "B" + QByteArray::number(level + 1) : (self ? name : "");
        out += "0\nBLOCK\n2\n" + name + "\n10\n0\n20\n0\n";
        if (draws)
            out += "0\nLINE\n10\n0\n20\n0\n11\n0.001\n21\n0\n";
        for (int k = 0; !inserted.isEmpty() && k < width; ++k)
            out +=
                "0\nINSERT\n2\n" + inserted + "\n10\n" + QByteArray::number(k * 0.01) + "\n20\n0\n";
        out += "0\nENDBLK\n";
    }
    out += "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
           "0\nLINE\n10\n0\n20\n-0.5\n11\n-2\n21\n-0.5\n"
           "0\nINSERT\n2\nB0\n10\n0\n20\n0\n"
           "0\nLINE\n10\n-2\n20\n3\n11\n-1\n21\n3\n0\nENDSEC\n0\nEOF\n";
    return out;
}

// Blocks that insert one another many times over place more entities than any part has in a
// few hundred bytes: the window walks them only as far as a bounded amount of work (entities
// looked at, drawn or not), shows what it got to and says what it left out.
TEST(frmDXF, FanOutsOfInsertsOpenAfterABoundedWalkAndSayWhatIsLeftOut) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    QFile tester(QStringLiteral(CORVANE_DXF_HOSTILE_2 "/self_fanout_10.dxf"));
    ASSERT_TRUE(tester.open(QIODevice::ReadOnly));
    const Case cases[] = {
        {"a block that inserts itself 10 times (the tester's file)", tester.readAll()},
        {"a block that inserts itself 30 times", fanOut(1, 30, true, false)},
        {"9 blocks each inserting the next 12 times", fanOut(9, 12, false, false)},
        {"40 blocks each inserting the next 3 times", fanOut(40, 3, false, false)},
        {"a block that inserts itself 3000 times", fanOut(1, 3000, true, false)},
        {"7 blocks each drawing a line and inserting the next 9 times", fanOut(7, 9, false, true)},
        {"2 blocks each drawing a line and inserting itself 700 times", fanOut(2, 700, true, true)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRig r;
        const QString path = r.home.file(QStringLiteral("DXF/fanout.dxf"));
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        r.dialog.answer(path);
        ASSERT_TRUE(r.form.LoadDrawing());
        const DxfView* view = r.form.DXFReader1;
        const long entities = static_cast<long>(r.import.drawing()->entities.size());
        ASSERT_LE(view->entitiesVisited(), entities + kDxfMostPlacedEntities);
        EXPECT_TRUE(view->leftOut().startsWith(QLatin1String("Not shown: ")))
            << view->leftOut().toStdString();
        // The drawing's own lines are there, the one after the insert too, and what the blocks
        // drew near them.
        const QRectF drawn = view->outline().boundingRect();
        EXPECT_NEAR(drawn.left(), -2.0, 1e-9);
        EXPECT_LE(drawn.top(), -0.5);
        EXPECT_LT(drawn.right(), 100.0);
        if (&c != &cases[0]) { // the tester's file ends with its insert
            EXPECT_NEAR(drawn.bottom(), 3.0, 1e-9);
        }
        // The window paints it, the note below the drawing included.
        const QImage image = r.form.DXFReader1->grab().toImage();
        int dark = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                dark += image.pixelColor(x, y) == QColor(Qt::darkGray);
        EXPECT_GT(dark, 0);
    }
}

// A polyline of many vertices whose bulges each make nearly a whole turn would be drawn with
// dozens of points a vertex: it is drawn up to the view's bound of points, and says so.
TEST(frmDXF, APolylineOfManyWholeTurnsIsDrawnUpToTheBoundOfPoints) {
    DxfEntity turns;
    turns.type = "LWPOLYLINE";
    turns.kind = DxfEntity::Kind::Polyline;
    for (int i = 0; i < 100000; ++i)
        turns.vertices.push_back({static_cast<double>(i), 0, 1e9});
    DxfDrawing drawing;
    drawing.entities = {turns};
    DxfView view;
    view.setDrawing(drawing);
    EXPECT_GT(view.outline().elementCount(), kDxfMostPoints / 2);
    EXPECT_LE(view.outline().elementCount(), kDxfMostPoints + 100);
    EXPECT_EQ(
        view.leftOut(),
        QStringLiteral("Not shown: what lies beyond the first %1 points.").arg(kDxfMostPoints));
}

// A bulge whose arc cannot be told from its chord is drawn as the chord, not as an arc about a
// centre so far off that its rounding throws the arc across the view.
TEST(frmDXF, ANearStraightBulgeIsDrawnAlongItsChord) {
    for (const char* bulge : {"1e-20", "-1e-20", "1e-50", "-1e-300", "3e-12", "1e-7"}) {
        SCOPED_TRACE(bulge);
        FormRig r;
        const QString path = r.home.file(QStringLiteral("DXF/bulge.dxf"));
        QFile tester(QStringLiteral(CORVANE_DXF_HOSTILE_2 "/bulge_nx_1e-20.dxf"));
        ASSERT_TRUE(tester.open(QIODevice::ReadOnly));
        ASSERT_TRUE(writeFileBytes(path, tester.readAll().replace("1e-20", bulge)));
        r.dialog.answer(path);
        ASSERT_TRUE(r.form.LoadDrawing());
        const QRectF drawn = r.form.DXFReader1->outline().boundingRect();
        EXPECT_NEAR(drawn.left(), -2.0, 1e-9);
        EXPECT_NEAR(drawn.right(), 0.0, 1e-9);
        EXPECT_NEAR(drawn.top(), -0.5, 1e-6);
        EXPECT_NEAR(drawn.bottom(), -0.5, 1e-6);
        EXPECT_TRUE(r.form.DXFReader1->leftOut().isEmpty());
    }
}

TEST(frmDXF, CancelInTheFirstOpenDialogShowsNoWindowAndNoMessage) {
    DxfWindowRig r;
    r.action("mnuFileImportDXF")->trigger();
    EXPECT_EQ(r.dialog.requests.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes.empty());
    EXPECT_EQ(r.launcher.showDxfImport().errorNumber, 364);
}

TEST(frmDXF, ImportConvertAutoLoadAndRunInGraphicMode) {
    DxfWindowRig r;
    const QString cnc = r.home.file(QStringLiteral("CNC/shaft.cnc"));
    QString created, finalTitle;
    bool boxesChecked = false, captionsShown = false;
    r.importDrawing(
        r.drawing("worked_example.dxf", QStringLiteral("shaft.dxf")), cnc, [&](frmDXFfinal* f) {
            created = f->lblCreateMsg->text();
            finalTitle = f->windowTitle();
            captionsShown =
                f->chkAutoLoadPP->text() == QStringLiteral("Auto-Load Part Program") &&
                f->chkResizePart->text() == QStringLiteral("Re-size part material to fit");
            for (QCheckBox* box : {f->chkAutoLoadPP, f->chkResizePart})
                captionsShown = captionsShown && box->width() >= box->sizeHint().width() &&
                                box->geometry().right() < f->width();
            boxesChecked = f->chkAutoLoadPP->isChecked() && f->chkResizePart->isChecked();
            f->cmdOK->click();
        });
    EXPECT_EQ(created, QStringLiteral("shaft.cnc created."));
    EXPECT_EQ(finalTitle, QStringLiteral("DXF Auto-Select Features"));
    EXPECT_TRUE(captionsShown);
    EXPECT_TRUE(boxesChecked);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(r.prompts.boxes.empty());
    // The program is the current one: file, editor, line list and label.
    EXPECT_EQ(r.state.Program.ProgramPath, cnc);
    EXPECT_EQ(r.state.Program.ShortFileName, QStringLiteral("shaft.cnc"));
    EXPECT_EQ(r.label("lblGcodeFile"), QStringLiteral("shaft.cnc"));
    EXPECT_EQ(r.w.editorText().toLatin1(), r.read(cnc));
    // The worked example's nine lines and the inch drawing's G70 line; the run below reads it.
    EXPECT_EQ(r.state.Program.ProgramLineCount, 10);
    EXPECT_TRUE(r.state.Program.ProgramSaved);

    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(QLatin1String("End of Program.")))
        << r.prompts.boxes[0].text.toStdString();
    EXPECT_EQ(r.state.Part.ProgramTested, 1);
}

TEST(frmDXF, WithoutAutoLoadTheCurrentProgramKeepsItsFile) {
    DxfWindowRig r;
    const QString old = r.write(QStringLiteral("OLD.CNC"), "G0 X1 Z1\r\nM2\r\n");
    r.state.Program.ProgramPath = old;
    ASSERT_EQ(r.w.load2(0), 0);
    r.w.ExtractFilename(old);
    r.w.setProgramLabel(QStringLiteral("OLD.CNC"));
    r.state.Program.ProgramTitle = QStringLiteral("OLD.CNC");
    const QString cnc = r.home.file(QStringLiteral("CNC/shaft.cnc"));
    r.importDrawing(r.drawing("worked_example.dxf", QStringLiteral("shaft.dxf")), cnc,
                    [](frmDXFfinal* f) {
                        f->chkAutoLoadPP->setChecked(false);
                        f->chkResizePart->setChecked(false);
                        f->cmdOK->click();
                    });
    EXPECT_EQ(r.state.Program.ProgramPath, old);
    EXPECT_EQ(r.state.Program.ShortFileName, QStringLiteral("OLD.CNC"));
    EXPECT_EQ(r.label("lblGcodeFile"), QStringLiteral("OLD.CNC"));
    // A save afterwards writes the old program's file, not over the new one.
    const QByteArray converted = r.read(cnc);
    r.editor()->setPlainText(QStringLiteral("G0 X2 Z2\nM2"));
    r.action("mnuFileSave")->trigger();
    EXPECT_EQ(r.read(cnc), converted);
    EXPECT_TRUE(r.read(old).startsWith("G0 X2 Z2"));
}

TEST(frmDXF, TheCloseBoxOfTheAfterConversionDialogDoesNeither) {
    DxfWindowRig r;
    const QString cnc = r.home.file(QStringLiteral("CNC/shaft.cnc"));
    r.importDrawing(r.drawing("worked_example.dxf", QStringLiteral("shaft.dxf")), cnc,
                    [](frmDXFfinal* f) { f->close(); });
    EXPECT_TRUE(QFileInfo::exists(cnc));
    EXPECT_NE(r.state.Program.ProgramPath, cnc);
    EXPECT_TRUE(r.w.editorText().isEmpty());
}

TEST(frmDXF, AutoLoadAsksBeforeReplacingAnUnsavedProgram) {
    DxfWindowRig r;
    r.editor()->setPlainText(QStringLiteral("G0 X1 Z1"));
    r.state.Program.ProgramSaved = false;
    r.prompts.answer(AnswerCancel);
    const QString cnc = r.home.file(QStringLiteral("CNC/shaft.cnc"));
    r.importDrawing(r.drawing("worked_example.dxf", QStringLiteral("shaft.dxf")), cnc,
                    [](frmDXFfinal* f) { f->cmdOK->click(); });
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(r.w.editorText(), QStringLiteral("G0 X1 Z1"));
    EXPECT_NE(r.state.Program.ProgramPath, cnc);
}

} // namespace
