#include "tools/forms/frmDXF.h"
#include "DxfFixtures.h"
#include "ImportRig.h"
#include "MainWindowRig.h"
#include "OnModal.h"
#include "TestPaths.h"
#include "tools/DxfImport.h"
#include "tools/DxfToGcode.h"
#include "tools/forms/DxfView.h"
#include "tools/forms/DxfWindowLauncher.h"
#include "tools/forms/frmDXFfinal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <set>
#include <string>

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

// The strokes of a view's outline: each straight piece from one point of the path to the next.
std::vector<QLineF> strokes(const DxfStrokes& path) {
    std::vector<QLineF> out;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!e.isMoveTo())
            out.emplace_back(path.elementAt(i - 1), QPointF(e));
    }
    return out;
}

double toStroke(QPointF p, const QLineF& s) {
    const QPointF d = s.p2() - s.p1();
    const double length2 = QPointF::dotProduct(d, d);
    const double t =
        length2 > 0 ? std::clamp(QPointF::dotProduct(p - s.p1(), d) / length2, 0.0, 1.0) : 0.0;
    const QPointF off = p - (s.p1() + t * d);
    return std::hypot(off.x(), off.y());
}

double toStrokes(QPointF p, const std::vector<QLineF>& list) {
    double best = INFINITY;
    for (const QLineF& s : list)
        best = std::min(best, toStroke(p, s));
    return best;
}

// What ezdxf says the drawing shows (make_dxf_fixtures.py writes it beside the drawing): each
// line, arc and circle of the model space and of the blocks its inserts place, in world
// coordinates, as strokes between points along it.
std::vector<QLineF> shownByEzdxf(const char* name) {
    QFile f(dxfFixture(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    std::vector<QLineF> out;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> words = line.trimmed().split(' ');
        if (words[0] != "shape")
            continue;
        for (qsizetype i = 3; i + 1 < words.size(); i += 2)
            out.emplace_back(QPointF(words[i - 2].toDouble(), words[i - 1].toDouble()),
                             QPointF(words[i].toDouble(), words[i + 1].toDouble()));
        if (words.size() == 3) // a single point
            out.emplace_back(QPointF(words[1].toDouble(), words[2].toDouble()),
                             QPointF(words[1].toDouble(), words[2].toDouble()));
    }
    return out;
}

// The view against what the drawing holds: every point of the drawing's shapes lies on a
// stroke of the view (room for its arcs' chords of 5 degrees at a radius of up to 1), and every
// stroke of the view, its ends and its middle, lies on a shape of the drawing.
void expectViewShows(const DxfStrokes& view, const std::vector<QLineF>& drawing) {
    constexpr double kRoom = 2e-3;
    const std::vector<QLineF> drawn = strokes(view);
    ASSERT_FALSE(drawing.empty());
    int missing = 0;
    for (const QLineF& s : drawing) {
        for (const QPointF& p : {s.p1(), s.p2()}) {
            const double d = toStrokes(p, drawn);
            if (d > kRoom && ++missing <= 5)
                ADD_FAILURE() << "(" << p.x() << ", " << p.y() << ") of the drawing is not shown ("
                              << d << " away)";
        }
    }
    EXPECT_EQ(missing, 0) << "points of the drawing not shown";
    int extra = 0;
    for (const QLineF& s : drawn) {
        for (const QPointF& p : {s.p1(), s.center(), s.p2()}) {
            const double d = toStrokes(p, drawing);
            if (d > kRoom && ++extra <= 5)
                ADD_FAILURE() << "the view strokes through (" << p.x() << ", " << p.y() << "), "
                              << d << " off the drawing";
        }
    }
    EXPECT_EQ(extra, 0) << "strokes that are not in the drawing";
}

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

// A drawing like fanOut's whose INSERT of B0 is an array of `columns` x `rows` copies
// `spacing` apart; B0 draws a LINE, or inserts an empty block B1 when `nested`.
QByteArray arrayOf(const char* columns, const char* rows, bool nested,
                   const char* spacing = "0.001") {
    QByteArray out = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n";
    out +=
        nested ? "0\nINSERT\n2\nB1\n10\n0\n20\n0\n" : "0\nLINE\n10\n0\n20\n0\n11\n0.001\n21\n0\n";
    out += "0\nENDBLK\n0\nBLOCK\n2\nB1\n10\n0\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
           "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n-0.5\n11\n-2\n21\n-0.5\n"
           "0\nINSERT\n2\nB0\n10\n0\n20\n0\n70\n" +
           QByteArray(columns) + "\n71\n" + rows + "\n44\n" + spacing + "\n45\n" + spacing +
           "\n"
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
    QFile tester(testpaths::in(testpaths::dxfHostile2, "/self_fanout_10.dxf"));
    ASSERT_TRUE(tester.open(QIODevice::ReadOnly));
    const Case cases[] = {
        {"a block that inserts itself 10 times (the tester's file)", tester.readAll()},
        {"a block that inserts itself 30 times", fanOut(1, 30, true, false)},
        {"9 blocks each inserting the next 12 times", fanOut(9, 12, false, false)},
        {"40 blocks each inserting the next 3 times", fanOut(40, 3, false, false)},
        {"a block that inserts itself 3000 times", fanOut(1, 3000, true, false)},
        {"7 blocks each drawing a line and inserting the next 9 times", fanOut(7, 9, false, true)},
        {"2 blocks each drawing a line and inserting itself 700 times", fanOut(2, 700, true, true)},
        {"an array of 32767 x 32767 lines", arrayOf("32767", "32767", false)},
        {"an array of 32767 x 32767 inserts of an empty block", arrayOf("32767", "32767", true)},
        {"an array of 2147483647 x 2147483647 lines",
         arrayOf("2147483647", "2147483647", false, "0.0001")},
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

// A block holding one text of 333 zero-width spaces, placed by an array of 1000 x 1000
// copies: 1.3 KB of file. Shaping such a text takes long; it is laid out and measured once for
// the block, not anew for each copy the walk places, so the view opens at once (bench_dxf
// times it).
TEST(frmDXF, ABlocksTextIsLaidOutOnceHoweverOftenItIsPlaced) {
    QByteArray blank;
    for (int i = 0; i < 333; ++i)
        blank += "\xE2\x80\x8B"; // U+200B, a zero-width space
    const QByteArray bytes =
        "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB0\n10\n0\n20\n0\n"
        "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" + blank + "\n"
        "0\nTEXT\n10\n0\n20\n2\n40\n1\n1\nPIN\n"
        "0\nENDBLK\n0\nENDSEC\n"
        "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n-20\n20\n0\n40\n1\n1\nSHAFT\n"
        "0\nINSERT\n2\nB0\n10\n0\n20\n0\n70\n1000\n71\n1000\n44\n10\n45\n10\n"
        "0\nENDSEC\n0\nEOF\n";
    ASSERT_LT(bytes.size(), 1500);
    FormRig r;
    const QString path = r.home.file(QStringLiteral("DXF/blanks.dxf"));
    ASSERT_TRUE(writeFileBytes(path, bytes));
    r.dialog.answer(path);
    ASSERT_TRUE(r.form.LoadDrawing());
    const DxfView* view = r.form.DXFReader1;
    ASSERT_LE(view->entitiesVisited(), 2 + kDxfMostPlacedEntities);
    // The drawing's own text, and each of the block's two texts once.
    EXPECT_EQ(view->textsLaidOut(), 3);
    // The copies that were walked are drawn: the text PIN of the array's first and of a far
    // copy, and the drawing's own text.
    const QRectF drawn = view->outline().boundingRect();
    EXPECT_LE(drawn.left(), -19.0);
    EXPECT_GE(drawn.right(), 100.0);
    EXPECT_GE(drawn.bottom(), 2.5);
}

// The rectangle of the view's points that lie in the area.
QRectF drawnWithin(const DxfStrokes& strokes, const QRectF& area) {
    QRectF box;
    for (int i = 0; i < strokes.elementCount(); ++i) {
        const QPointF p = strokes.elementAt(i);
        if (area.contains(p))
            box = box.isNull() ? QRectF(p, QSizeF(1e-9, 1e-9))
                               : box.united(QRectF(p, QSizeF(1e-9, 1e-9)));
    }
    return box;
}

// The rectangle of the view's points within 40 units of a row.
QRectF drawnAround(const DxfStrokes& strokes, double y);

// What laying out the drawing's texts costs is known before it is done: a text alternating two
// writing directions character by character (seconds of shaping) is drawn as its box without
// being laid out, and so are the texts beyond what the drawing's texts may cost together; a
// text of the most characters the reader keeps, written one way, is still laid out. The foot
// says which texts were drawn as boxes.
TEST(frmDXF, TextsTooCostlyToLayOutAreDrawnAsTheirBoxes) {
    const auto drawing = [](const std::vector<QByteArray>& texts) {
        QByteArray bytes = "0\nSECTION\n2\nENTITIES\n";
        for (size_t i = 0; i < texts.size(); ++i)
            bytes += "0\nTEXT\n10\n0\n20\n" + QByteArray::number(-100 * static_cast<int>(i)) +
                     "\n40\n1\n1\n" + texts[i] + "\n";
        return bytes + "0\nENDSEC\n0\nEOF\n";
    };
    const QString boxed = QStringLiteral("Texts too costly to lay out (very long, or changing "
                                         "writing direction often) are drawn as their boxes.");
    QByteArray alternating;
    for (int i = 0; i < kDxfLongestText / 2; ++i)
        alternating += "\xD7\x90"
                       "a"; // Hebrew alef, then a Latin a
    struct Case {
        const char* name;
        std::vector<QByteArray> texts;
        long laidOut;
        bool boxes;
    };
    const Case cases[] = {
        {"one alternating text", {alternating}, 0, true},
        {"the longest text written one way", {QByteArray(kDxfLongestText, 'X')}, 1, false},
        // Blanks but the last letter, so that the points the letters make stay far within the
        // view's bound of points.
        {"two hundred long texts", std::vector<QByteArray>(200, QByteArray(2999, ' ') + 'X'), -1,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRig r;
        const QString path = r.home.file(QStringLiteral("DXF/texts.dxf"));
        ASSERT_TRUE(writeFileBytes(path, drawing(c.texts)));
        r.dialog.answer(path);
        ASSERT_TRUE(r.form.LoadDrawing());
        const DxfView* view = r.form.DXFReader1;
        if (c.laidOut >= 0) {
            EXPECT_EQ(view->textsLaidOut(), c.laidOut);
        } else {
            EXPECT_GT(view->textsLaidOut(), 0);
            EXPECT_LT(view->textsLaidOut(), static_cast<long>(c.texts.size()));
        }
        EXPECT_EQ(view->leftOut(), c.boxes ? boxed : QString());
        // Every text is drawn, laid out or as its box: the last row too.
        const QRectF drawn = view->outline().boundingRect();
        EXPECT_LE(drawn.top(), -100.0 * (static_cast<double>(c.texts.size()) - 1));
        EXPECT_GT(drawn.width(), 1000.0);
    }
}

// The codes for the diameter, degree and plus-or-minus signs and %%% are drawn as the signs:
// each coded text is drawn as its twin beneath it that holds the signs themselves (the codes
// written out made the boxes up to twice as wide).
TEST(frmDXF, SignCodesAreDrawnAsTheSigns) {
    // Within a thousandth: the view keeps its points in single precision.
    FormRig r;
    r.dialog.answer(dxfFixture("texts_signs.dxf"));
    ASSERT_TRUE(r.form.LoadDrawing());
    const DxfStrokes& strokes = r.form.DXFReader1->outline();
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        const QRectF coded = drawnAround(strokes, -200.0 * row);
        const QRectF signs = drawnAround(strokes, -200.0 * row - 100);
        ASSERT_FALSE(coded.isNull());
        EXPECT_NEAR(coded.left(), signs.left(), 1e-3);
        EXPECT_NEAR(coded.width(), signs.width(), 1e-3);
        EXPECT_NEAR(coded.height(), signs.height(), 1e-3);
    }
    // The note's 42 blanks put its first letter well to the right of where it is placed.
    EXPECT_GT(drawnAround(strokes, -1000).left(), 10.0);
    EXPECT_TRUE(r.form.DXFReader1->leftOut().isEmpty());
}

// A polyline of many vertices whose bulges each make nearly a whole turn would be drawn with
// dozens of points a vertex. The drawing's own is drawn whole, its arcs as chords beyond the
// view's bound of points; one that a block places is cut off at the bound. Each says so.
TEST(frmDXF, APolylineOfManyWholeTurnsIsDrawnUpToTheBoundOfPoints) {
    DxfEntity turns;
    turns.type = "LWPOLYLINE";
    turns.kind = DxfEntity::Kind::Polyline;
    for (int i = 0; i < 100000; ++i)
        turns.vertices.push_back({static_cast<double>(i), 0, 1e9});
    DxfEntity insert;
    insert.type = "INSERT";
    insert.kind = DxfEntity::Kind::Insert;
    insert.text = "TURNS";
    DxfDrawing own;
    own.entities = {turns};
    DxfDrawing placed;
    placed.blocks["TURNS"].entities = {turns};
    placed.entities = {insert};

    DxfView view;
    view.setDrawing(own);
    EXPECT_GT(view.outline().elementCount(), kDxfMostPoints);
    EXPECT_LE(view.outline().elementCount(), kDxfMostPoints + 100000 + 100);
    EXPECT_EQ(view.outline().elementAt(view.outline().elementCount() - 1).x, 99999.0);
    EXPECT_EQ(view.leftOut(),
              QStringLiteral(
                  "Beyond the first %1 points, arcs are drawn coarser and texts as their boxes.")
                  .arg(kDxfMostPoints));

    view.setDrawing(placed);
    EXPECT_GT(view.outline().elementCount(), kDxfMostPoints / 2);
    EXPECT_LE(view.outline().elementCount(), kDxfMostPoints + 100);
    EXPECT_EQ(view.leftOut(),
              QStringLiteral("Not shown: what blocks place beyond the first %1 points.")
                  .arg(kDxfMostPoints));
}

// A bulge whose arc cannot be told from its chord is drawn as the chord, not as an arc about a
// centre so far off that its rounding throws the arc across the view.
TEST(frmDXF, ANearStraightBulgeIsDrawnAlongItsChord) {
    for (const char* bulge : {"1e-20", "-1e-20", "1e-50", "-1e-300", "3e-12", "1e-7"}) {
        SCOPED_TRACE(bulge);
        FormRig r;
        const QString path = r.home.file(QStringLiteral("DXF/bulge.dxf"));
        QFile tester(testpaths::in(testpaths::dxfHostile2, "/bulge_nx_1e-20.dxf"));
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

// The window shows what the drawing holds, held against what ezdxf makes of the same drawing:
// every copy of an array, mirrored inserts on their mirrored side (nested ones too), and no
// stroke between a mesh's vertices, which are left out and named as the conversion does.
TEST(frmDXF, TheViewShowsWhatTheDrawingHolds) {
    struct Case {
        const char* fault;
        const char* fixture;
        const char* leftOut;
    };
    const Case cases[] = {
        {"insert arrays drawn once", "insert_array.dxf", ""},
        {"mirrored inserts drawn unmirrored", "mirrored_insert.dxf", ""},
        {"meshes drawn as a zig-zag through their vertices", "meshes.dxf",
         "Not shown: polyface meshes; polygon meshes."},
        {"header variables closed by a second ENDSEC refused", "older_writer_turned_part.dxf", ""},
        {"header variables closed by a second ENDSEC refused", "older_writer_screw.dxf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + ": " + c.fixture);
        FormRig r;
        r.dialog.answer(dxfFixture(c.fixture));
        ASSERT_TRUE(r.form.LoadDrawing());
        const std::string view =
            QFileInfo(QString::fromLatin1(c.fixture)).completeBaseName().toStdString() + ".view";
        expectViewShows(r.form.DXFReader1->outline(), shownByEzdxf(view.c_str()));
        EXPECT_EQ(r.form.DXFReader1->leftOut(), QLatin1String(c.leftOut));
    }
}

// Five whole circles written as CAD programs write them, a start and that start plus 360 in
// decimals (10.1 and 370.1), are drawn whole, as ezdxf draws them: each reaches across its
// diameter both ways (one was once a dot), and the foot names nothing.
TEST(frmDXF, WholeCirclesWrittenInDecimalsAreDrawnWhole) {
    FormRig r;
    r.dialog.answer(dxfFixture("arcs/whole_circles_in_decimals.dxf"));
    ASSERT_TRUE(r.form.LoadDrawing());
    const DxfStrokes& strokes = r.form.DXFReader1->outline();
    for (int n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const QPointF centre(20 + 25 * n, -10);
        const QRectF box = drawnWithin(strokes, QRectF(centre - QPointF(11, 11), QSizeF(22, 22)));
        EXPECT_NEAR(box.width(), 20, 0.1);
        EXPECT_NEAR(box.height(), 20, 0.1);
    }
    EXPECT_TRUE(r.form.DXFReader1->leftOut().isEmpty())
        << r.form.DXFReader1->leftOut().toStdString();
}

// A text of the mirrored plane placed at (10, 5) stands at (-10, 5) of the drawing and reads
// mirrored: the strokes of the same text in the drawing's plane with x negated. A text of a
// tilted plane is left out and named.
TEST(frmDXF, ATextIsDrawnInItsPlane) {
    struct Shown {
        std::vector<QPointF> points;
        QString leftOut;
    };
    const auto shown = [](const char* fixture) {
        FormRig r;
        r.dialog.answer(dxfFixture(fixture));
        EXPECT_TRUE(r.form.LoadDrawing()) << fixture;
        Shown out;
        const DxfStrokes& strokes = r.form.DXFReader1->outline();
        for (int i = 0; i < strokes.elementCount(); ++i)
            out.points.push_back(strokes.elementAt(i));
        out.leftOut = r.form.DXFReader1->leftOut();
        return out;
    };
    const Shown plain = shown("text_plain.dxf");
    const Shown mirrored = shown("text_mirrored.dxf");
    ASSERT_GT(plain.points.size(), 4u);
    ASSERT_EQ(mirrored.points.size(), plain.points.size());
    for (size_t i = 0; i < plain.points.size(); ++i) {
        const QPointF p = plain.points[i], m = mirrored.points[i];
        EXPECT_GE(p.x(), 10.0);
        EXPECT_LE(p.x(), 11.0);
        EXPECT_NEAR(m.x(), -p.x(), 1e-5) << i;
        EXPECT_NEAR(m.y(), p.y(), 1e-5) << i;
    }
    EXPECT_TRUE(plain.leftOut.isEmpty());
    EXPECT_TRUE(mirrored.leftOut.isEmpty());
    const Shown tilted = shown("text_tilted.dxf");
    EXPECT_TRUE(tilted.points.empty());
    EXPECT_EQ(tilted.leftOut, QStringLiteral("Not shown: texts in a plane tilted against the "
                                             "drawing's."));
}

// Which of a text's box x edges its justification pins: the left, the right, the middle, or
// both ends of a span.
enum class Pin { Left, Right, Middle, Both };

// The rectangle of the view's points within 40 units of a row.
QRectF drawnAround(const DxfStrokes& strokes, double y) {
    return drawnWithin(strokes, QRectF(-1e30, y - 40, 2e30, 80));
}

// Opens the drawing and holds each of its texts, one per row 100 units apart, against the box
// ezdxf gives it (the fixture's .boxes): the edge, middle or both ends that its justification
// pins, and the middle of its height, within half a character height (1 high, or as an aligned
// text's span makes it). Gives the rectangle drawn of each, by name.
std::map<std::string, QRectF>
expectTextsStandWhereEzdxfPlacesThem(FormRig& r, const char* fixture,
                                     const std::map<std::string, Pin>& pins) {
    r.dialog.answer(dxfFixture(fixture));
    std::map<std::string, QRectF> drawn;
    EXPECT_TRUE(r.form.LoadDrawing());
    EXPECT_TRUE(r.form.DXFReader1->leftOut().isEmpty())
        << r.form.DXFReader1->leftOut().toStdString();
    const DxfStrokes& strokes = r.form.DXFReader1->outline();
    QFile f(dxfFixture(
        (QFileInfo(QString::fromLatin1(fixture)).completeBaseName().toStdString() + ".boxes")
            .c_str()));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.trimmed().split(' ');
        if (w.size() != 5)
            continue;
        const std::string name = w[0].toStdString();
        SCOPED_TRACE(name);
        const QRectF ezdxf(QPointF(w[1].toDouble(), w[2].toDouble()),
                           QPointF(w[3].toDouble(), w[4].toDouble()));
        const QRectF box = drawnAround(strokes, ezdxf.center().y());
        drawn[name] = box;
        EXPECT_FALSE(box.isNull());
        const auto pin = pins.find(name);
        EXPECT_NE(pin, pins.end());
        if (box.isNull() || pin == pins.end())
            continue;
        // Half a character height: ezdxf's box reaches a third of one below the baseline.
        const double kRoom = 0.5 * ezdxf.height() * 3 / 4;
        if (pin->second == Pin::Left || pin->second == Pin::Both) {
            EXPECT_NEAR(box.left(), ezdxf.left(), kRoom);
        }
        if (pin->second == Pin::Right || pin->second == Pin::Both) {
            EXPECT_NEAR(box.right(), ezdxf.right(), kRoom);
        }
        if (pin->second == Pin::Middle) {
            EXPECT_NEAR(box.center().x(), ezdxf.center().x(), kRoom);
        }
        EXPECT_NEAR(box.center().y(), ezdxf.center().y(), kRoom);
    }
    EXPECT_EQ(drawn.size(), pins.size());
    return drawn;
}

// Texts placed every way a TEXT is placed (backward, upside down, aligned, fitted, centred,
// middle, right, top, bottom, with a width factor, aligned with one) and an insert's attributes
// (one justified without its alignment point, placed at its insertion point) stand where ezdxf
// places them. The invisible attribute is not drawn.
TEST(frmDXF, TextsStandWhereTheirJustificationAndFlagsPlaceThem) {
    FormRig r;
    std::map<std::string, QRectF> drawn =
        expectTextsStandWhereEzdxfPlacesThem(r, "texts_placed.dxf",
                                             {
                                                 {"plain", Pin::Left},
                                                 {"backward", Pin::Right},
                                                 {"upside_down", Pin::Left},
                                                 {"backward_upside_down", Pin::Right},
                                                 {"aligned", Pin::Both},
                                                 {"fit", Pin::Both},
                                                 {"backward_aligned", Pin::Both},
                                                 {"center", Pin::Middle},
                                                 {"middle", Pin::Middle},
                                                 {"right", Pin::Right},
                                                 {"backward_right", Pin::Left},
                                                 {"top_left", Pin::Left},
                                                 {"bottom_center", Pin::Middle},
                                                 {"wide", Pin::Left},
                                                 {"attribute", Pin::Middle},
                                                 {"aligned_wide", Pin::Both},
                                                 {"attribute_unaligned", Pin::Right},
                                             });
    // The width factor of 3 draws the same text three times as wide; aligned between the same
    // two points, a third as high.
    EXPECT_NEAR(drawn["wide"].width(), 3 * drawn["plain"].width(), 0.1 * drawn["plain"].width());
    EXPECT_NEAR(drawn["aligned_wide"].height(), drawn["aligned"].height() / 3,
                0.1 * drawn["aligned"].height());
    // The invisible attribute would stand 30 units above the visible one.
    const QRectF hidden =
        drawnAround(r.form.DXFReader1->outline(), drawn["attribute"].center().y() + 30);
    EXPECT_LT(hidden.bottom(), drawn["attribute"].center().y() + 10);
}

// Attributes as later versions write them, whose attribute subclass repeats groups 71 (one line
// or many) and 72 after their text's flags and justification, stand as their justification
// places them; one of many lines reads forward, its first line where ezdxf places it.
TEST(frmDXF, AttributesOfLaterVersionsKeepTheirJustification) {
    FormRig r;
    expectTextsStandWhereEzdxfPlacesThem(r, "attributes_r2018.dxf",
                                         {
                                             {"attribute_left", Pin::Left},
                                             {"attribute_center", Pin::Middle},
                                             {"attribute_right", Pin::Right},
                                             {"attribute_middle", Pin::Middle},
                                             {"attribute_top_left", Pin::Left},
                                             {"attribute_top_right", Pin::Right},
                                             {"attribute_middle_center", Pin::Middle},
                                             {"attribute_bottom_right", Pin::Right},
                                             {"attribute_aligned", Pin::Both},
                                             {"attribute_fit", Pin::Both},
                                             {"attribute_multiline", Pin::Left},
                                         });
}

// A note of 3,003 characters is drawn whole: three times as wide as its first 1,001 characters
// beneath it (it was once cut to 1,000 without a word). A text beyond the characters the reader
// keeps is drawn up to them, and the foot says what was cut.
TEST(frmDXF, ALongTextIsDrawnWholeOrTheFootSaysWhatWasCut) {
    {
        FormRig r;
        r.dialog.answer(dxfFixture("long_text.dxf"));
        ASSERT_TRUE(r.form.LoadDrawing());
        const DxfStrokes& strokes = r.form.DXFReader1->outline();
        const QRectF whole = drawnAround(strokes, 0);
        const QRectF first = drawnAround(strokes, -100);
        EXPECT_NEAR(whole.left(), first.left(), 0.5);
        EXPECT_NEAR(whole.width() / first.width(), 3.0, 0.01);
        EXPECT_TRUE(r.form.DXFReader1->leftOut().isEmpty());
    }
    FormRig r;
    const QString path = r.home.file(QStringLiteral("DXF/longer.dxf"));
    const QByteArray text(kDxfLongestText + 1, 'X');
    ASSERT_TRUE(writeFileBytes(path, "0\nSECTION\n2\nENTITIES\n0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n" +
                                         text + "\n0\nENDSEC\n0\nEOF\n"));
    r.dialog.answer(path);
    ASSERT_TRUE(r.form.LoadDrawing());
    EXPECT_EQ(r.form.DXFReader1->leftOut(),
              QStringLiteral("Not shown: the characters of texts beyond their first %1.")
                  .arg(kDxfLongestText));
}

// Blocks inside blocks multiply their inserts' scales: five levels at 1e9 (each within the bound
// of a drawing's values) would put points beyond what the view keeps. Their product is held to
// that bound; an insert beyond it is left out and named, the rest of the drawing shown as it is.
TEST(frmDXF, NestedInsertScalesAreBoundedTogether) {
    // Blocks B1..Bn, each inserting the next at its scale, the last holding a line from (0, 0)
    // to (1, 1); the drawing holds a line from (0, 0) to (2, 0) and inserts B1 at the first.
    const auto nested = [](const std::vector<const char*>& scales) {
        QByteArray out = "0\nSECTION\n2\nBLOCKS\n";
        const auto insert = [](size_t level, const char* scale) {
            return "0\nINSERT\n2\nB" + QByteArray::number(level) + "\n10\n0\n20\n0\n41\n" + scale +
                   "\n42\n" + scale + "\n";
        };
        for (size_t level = 1; level <= scales.size(); ++level) {
            out += "0\nBLOCK\n2\nB" + QByteArray::number(level) + "\n10\n0\n20\n0\n";
            out += level < scales.size() ? insert(level + 1, scales[level])
                                         : QByteArray("0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n");
            out += "0\nENDBLK\n";
        }
        return out + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n2\n21\n0\n" +
               insert(1, scales[0]) + "0\nENDSEC\n0\nEOF\n";
    };
    const QString leftOut =
        QStringLiteral("Not shown: blocks that nested inserts scale more than 1000000000 times.");
    struct Case {
        const char* name;
        std::vector<const char*> scales;
        double top; // of what is drawn
        QString leftOut;
    };
    const Case cases[] = {
        {"five levels at 1e9", {"1e9", "1e9", "1e9", "1e9", "1e9"}, 0, leftOut},
        {"1e5 in 1e5", {"1e5", "1e5"}, 0, leftOut},
        {"1e5 in 1e4, 1e9 together", {"1e4", "1e5"}, 1e9, QString()},
        {"1e-9 in 1e9, 1 together", {"1e9", "1e-9"}, 1, QString()},
        {"1e9 at the drawing's own insert", {"1e9"}, 1e9, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = nested(c.scales);
        FormRig r;
        const QString path = r.home.file(QStringLiteral("DXF/nested.dxf"));
        ASSERT_TRUE(writeFileBytes(path, bytes));
        r.dialog.answer(path);
        ASSERT_TRUE(r.form.LoadDrawing());
        const DxfStrokes& strokes = r.form.DXFReader1->outline();
        for (int i = 0; i < strokes.elementCount(); ++i) {
            const QPointF p = strokes.elementAt(i);
            ASSERT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y())) << i;
        }
        const QRectF drawn = strokes.boundingRect();
        EXPECT_EQ(drawn.left(), 0);
        EXPECT_NEAR(drawn.bottom(), c.top, 1e-12 * std::max(1.0, c.top));
        EXPECT_EQ(r.form.DXFReader1->leftOut(), c.leftOut);
    }
}

// Every kind of entity the view does not draw is named at its foot, as meshes are: a drawing
// of nothing else shows the note rather than an empty view.
TEST(frmDXF, TheViewsFootNamesEveryKindItLeavesOut) {
    const std::pair<const char*, const char*> cases[] = {
        {"only_ellipse.dxf", "Not shown: ellipses."},
        {"only_spline.dxf", "Not shown: splines."},
        {"only_hatch.dxf", "Not shown: hatches."},
        {"only_solid.dxf", "Not shown: solids."},
        {"only_3dface.dxf", "Not shown: 3D faces."},
        {"only_dimension.dxf", "Not shown: dimensions."},
        {"tilted_insert.dxf", "Not shown: inserts in a plane tilted against the drawing's."},
        {"paper_space.dxf", "Not shown: entities of a layout (paper space)."},
        {"all_entities.dxf", ""},
    };
    for (const auto& [fixture, leftOut] : cases) {
        SCOPED_TRACE(fixture);
        FormRig r;
        r.dialog.answer(dxfFixture(fixture));
        ASSERT_TRUE(r.form.LoadDrawing());
        EXPECT_EQ(r.form.DXFReader1->leftOut(), QLatin1String(leftOut));
        if (*leftOut == 0)
            continue;
        // The note is painted below the drawing (which is nothing else in most of these).
        const QImage image = r.form.DXFReader1->grab().toImage();
        int note = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                note += image.pixelColor(x, y) == QColor(Qt::darkGray);
        EXPECT_GT(note, 0);
    }
}

// A drawing of 50 invented types of 950 characters each: the foot names the first few types,
// each by the start of its name, and counts the rest, in a line or two rather than 48,000
// characters.
TEST(frmDXF, TheViewsFootShortensLongTypeNamesAndCountsManyKinds) {
    QByteArray bytes = "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n";
    QStringList types;
    for (int k = 0; k < 50; ++k) {
        const QByteArray type = "TYPE" + QByteArray::number(k + 10) + QByteArray(944, 'X');
        types << QString::fromLatin1(type);
        bytes += "0\n" + type + "\n10\n0\n20\n0\n";
        bytes += "0\n" + type + "\n10\n1\n20\n1\n"; // each type twice
    }
    bytes += "0\nENDSEC\n0\nEOF\n";
    FormRig r;
    const QString path = r.home.file(QStringLiteral("DXF/types.dxf"));
    ASSERT_TRUE(writeFileBytes(path, bytes));
    r.dialog.answer(path);
    ASSERT_TRUE(r.form.LoadDrawing());
    QString wanted = QStringLiteral("Not shown: ");
    for (int k = 0; k < kDxfMostNamedTypes; ++k)
        wanted += types[k].left(kDxfLongestTypeName) + QStringLiteral("... entities; ");
    wanted += QStringLiteral("%1 more kinds of entity.").arg(50 - kDxfMostNamedTypes);
    EXPECT_EQ(r.form.DXFReader1->leftOut(), wanted);
    EXPECT_LT(r.form.DXFReader1->leftOut().size(), 600);
    // The line is drawn, the note below it.
    EXPECT_NEAR(r.form.DXFReader1->outline().boundingRect().width(), 1.0, 1e-9);
    const QImage image = r.form.DXFReader1->grab().toImage();
    int note = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            note += image.pixelColor(x, y) == QColor(Qt::darkGray);
    EXPECT_GT(note, 0);
}

// The key inserted in the mirrored plane at (10, 0) lies at x -10 to -13, the arc of its block
// on that side too; nothing is drawn where the unmirrored key would be.
TEST(frmDXF, AMirroredInsertIsDrawnOnItsMirroredSide) {
    FormRig r;
    r.dialog.answer(dxfFixture("mirrored_insert.dxf"));
    ASSERT_TRUE(r.form.LoadDrawing());
    const std::vector<QLineF> drawn = strokes(r.form.DXFReader1->outline());
    for (const QPointF& p : {QPointF(-10, 0), QPointF(-13, 0), QPointF(-10, 1), QPointF(-12.5, 0)})
        EXPECT_LT(toStrokes(p, drawn), 1e-9) << p.x() << ", " << p.y();
    for (const QPointF& p : {QPointF(13, 0), QPointF(11.5, 0.25), QPointF(12.5, 0)})
        EXPECT_GT(toStrokes(p, drawn), 0.1) << p.x() << ", " << p.y();
}

// A drawing whose inserts place more points than the view's bound, then the drawing's own
// shaft: `circles` circles of radius 0.1 in a block inserted `inserts` times, then `ownCircles`
// circles of the drawing's own, then its LINE from (0, -0.5) to (-2, -0.5), an ARC about (1, -0.5)
// of radius 0.5 from 180 to 270 degrees and a TEXT at (0, 5).
QByteArray circlesThenShaft(int circles, int inserts, int ownCircles) {
    QByteArray out = "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nC\n10\n0\n20\n0\n";
    for (int k = 0; k < circles; ++k)
        out += "0\nCIRCLE\n10\n" + QByteArray::number(k % 10) + "\n20\n2\n40\n0.1\n";
    out += "0\nENDBLK\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int k = 0; k < inserts; ++k)
        out += "0\nINSERT\n2\nC\n10\n0\n20\n" + QByteArray::number(k % 10) + "\n";
    for (int k = 0; k < ownCircles; ++k)
        out += "0\nCIRCLE\n10\n" + QByteArray::number(k % 400 * 0.01) + "\n20\n" +
               QByteArray::number(3 + k / 400 * 0.01) + "\n40\n0.004\n";
    out += "0\nLINE\n10\n0\n20\n-0.5\n11\n-2\n21\n-0.5\n"
           "0\nARC\n10\n1\n20\n-0.5\n40\n0.5\n50\n180\n51\n270\n"
           "0\nTEXT\n10\n0\n20\n5\n40\n0.25\n1\nSHAFT\n0\nENDSEC\n0\nEOF\n";
    return out;
}

// Beyond the view's bound of points only what inserts place is cut: every entity of the drawing's
// own is drawn (curves coarser, the text as its box), and the note says what was cut.
TEST(frmDXF, TheDrawingsOwnEntitiesAreDrawnBeyondTheBoundOfPoints) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString leftOut;
    };
    const QString cut = QStringLiteral("Not shown: what blocks place beyond the first %1 points.")
                            .arg(kDxfMostPoints);
    const QString plain =
        QStringLiteral(
            "Beyond the first %1 points, arcs are drawn coarser and texts as their boxes.")
            .arg(kDxfMostPoints);
    const Case cases[] = {
        {"inserts of circles, then the shaft", circlesThenShaft(100, 200, 0),
         cut + QLatin1Char(' ') + plain},
        {"16,000 circles, then the shaft", circlesThenShaft(1, 0, 16000), plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormRig r;
        const QString path = r.home.file(QStringLiteral("DXF/shaft.dxf"));
        ASSERT_TRUE(writeFileBytes(path, c.bytes));
        r.dialog.answer(path);
        ASSERT_TRUE(r.form.LoadDrawing());
        const DxfStrokes& outline = r.form.DXFReader1->outline();
        // The points the view's strokes run through, to a millionth.
        const auto key = [](QPointF p) {
            return std::pair{std::llround(p.x() * 1e6), std::llround(p.y() * 1e6)};
        };
        std::vector<std::pair<long long, long long>> drawn;
        drawn.reserve(static_cast<size_t>(outline.elementCount()));
        int textPoints = 0;
        for (int i = 0; i < outline.elementCount(); ++i) {
            const QPointF p = outline.elementAt(i);
            drawn.push_back(key(p));
            textPoints += QRectF(-0.5, 4.5, 3, 1).contains(p) ? 1 : 0;
        }
        std::sort(drawn.begin(), drawn.end());
        // Every own circle's four extremes, the line's ends, the arc's ends and middle.
        int missing = 0;
        for (const DxfEntity& e : r.import.drawing()->entities) {
            std::vector<QPointF> points;
            if (e.kind == DxfEntity::Kind::Circle)
                points = {{e.p0.x + e.radius, e.p0.y},
                          {e.p0.x, e.p0.y + e.radius},
                          {e.p0.x - e.radius, e.p0.y},
                          {e.p0.x, e.p0.y - e.radius}};
            else if (e.kind == DxfEntity::Kind::Line)
                points = {{e.p0.x, e.p0.y}, {e.p1.x, e.p1.y}};
            else if (e.kind == DxfEntity::Kind::Arc)
                points = {{0.5, -0.5}, {1, -1}, {1 - 0.5 * M_SQRT1_2, -0.5 - 0.5 * M_SQRT1_2}};
            for (const QPointF& p : points)
                if (!std::binary_search(drawn.begin(), drawn.end(), key(p)) && ++missing <= 5)
                    ADD_FAILURE() << e.type << " at line " << e.line << ": (" << p.x() << ", "
                                  << p.y() << ") is not drawn";
        }
        EXPECT_EQ(missing, 0);
        // The text, as its box, above the shaft.
        EXPECT_GE(textPoints, 4);
        EXPECT_EQ(r.form.DXFReader1->leftOut(), c.leftOut);
        EXPECT_LE(outline.elementCount(), 2 * kDxfMostPoints);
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

// A feed typed with a decimal comma is no number, and one beyond single precision cannot be
// computed with: the conversion names the field and the true reason before it asks where to
// save, and no program is written (it was an F word of 0, or of an infinity).
TEST(frmDXF, AFeedThatIsNoNumberIsNamedAndNothingIsWritten) {
    const QString tooLarge = QStringLiteral("The Feedrate is too large to compute with: it must "
                                            "lie between -3.402823E+38 and 3.402823E+38.");
    const std::string digits400(400, '9');
    for (const char* typed : {"0,5", "10 ipm", "3 8", "1e39", "-1e39", digits400.c_str()}) {
        SCOPED_TRACE(typed);
        DxfWindowRig r;
        const QString cnc = r.home.file(QStringLiteral("CNC/shaft.cnc"));
        r.dialog.answer(r.drawing("worked_example.dxf", QStringLiteral("shaft.dxf")));
        r.dialog.answer(cnc); // taken only if the conversion went on
        // Were the conversion to go on, its after-conversion dialog is closed (for this test
        // only) so that the test ends and says what went wrong.
        QTimer closeAfterConversion;
        closeAfterConversion.setInterval(5);
        QObject::connect(&closeAfterConversion, &QTimer::timeout, [] {
            if (auto* f = qobject_cast<frmDXFfinal*>(QApplication::activeModalWidget()))
                f->close();
        });
        closeAfterConversion.start();
        bool stayedOpen = false;
        onModal<frmDXF>([&](frmDXF* d) {
            d->txtDXFfeedRate->setFocus();
            d->txtDXFfeedRate->selectAll();
            QTest::keyClicks(d->txtDXFfeedRate, QLatin1String(typed));
            QTest::mouseClick(d->cmdGenGcode, Qt::LeftButton);
            stayedOpen = d->isVisible();
            d->close();
        });
        r.action("mnuFileImportDXF")->trigger();
        EXPECT_TRUE(stayedOpen);
        ASSERT_EQ(r.prompts.boxes.size(), 1u);
        const bool beyond =
            std::strchr(typed, ',') == nullptr && std::strchr(typed, ' ') == nullptr;
        EXPECT_EQ(r.prompts.boxes[0].text,
                  beyond ? tooLarge
                         : QStringLiteral("The Feedrate is required and must be numeric: \"") +
                               QLatin1String(typed) +
                               QStringLiteral("\" is not a number (the decimal point is \".\")."));
        EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("System Message"));
        EXPECT_EQ(r.dialog.requests.size(), 1u); // the drawing's, no save dialog
        EXPECT_FALSE(QFileInfo::exists(cnc));
    }
}

// A drawing in metres, converted through the window on the shipped inch set-up: the program
// runs in millimetres, its 50 mm line cut as 50, and the note after the conversion says which
// unit the drawing came in.
TEST(frmDXF, ADrawingInMetresIsCutInMillimetresAndSaysSo) {
    DxfWindowRig r;
    const QString cnc = r.home.file(QStringLiteral("CNC/metres.cnc"));
    r.importDrawing(r.drawing("metres.dxf", QStringLiteral("metres.dxf")), cnc,
                    [](frmDXFfinal* f) { f->cmdOK->click(); });
    // Nothing was left out: the note is no conversion error, only the unit it came in.
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_EQ(r.prompts.boxes[0].title, QStringLiteral("System Message"));
    EXPECT_EQ(r.prompts.boxes[0].icon, MsgIcon::Information);
    EXPECT_EQ(r.prompts.boxes[0].text, QStringLiteral("The drawing's lengths are in metres; they "
                                                      "were converted to millimetres."));
    const QByteArray program = r.read(cnc);
    EXPECT_TRUE(program.contains(programText({QStringLiteral("G90   /-- Absolute Programming Mode"),
                                              QStringLiteral("G71   /-- Millimetre Units")})))
        << program.toStdString();
    EXPECT_TRUE(program.contains("\r\nG0 Z0.0 X0.0\r\nG1 Z-50.0 F 254\r\n"))
        << program.toStdString();
    EXPECT_EQ(r.w.editorText().toLatin1(), program);

    r.prompts.boxes.clear();
    r.action("mnuRunAutoRun")->trigger();
    ASSERT_EQ(r.prompts.boxes.size(), 1u);
    EXPECT_TRUE(r.prompts.boxes[0].text.startsWith(QLatin1String("End of Program.")))
        << r.prompts.boxes[0].text.toStdString();
}

// Comments between "0 SECTION" and the section's name, as some writers put them there: the
// drawing opens, its header read and its line shown.
TEST(frmDXF, CommentsAfterASectionsStartArePassedOver) {
    FormRig r;
    const QString path = r.home.file(QStringLiteral("DXF/comments.dxf"));
    ASSERT_TRUE(writeFileBytes(path,
                               "0\nSECTION\n999\nunits\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"
                               "0\nSECTION\n999\nthe part\n999\nits shaft\n2\nENTITIES\n"
                               "0\nLINE\n10\n0\n20\n-0.5\n11\n-2\n21\n-0.5\n0\nENDSEC\n0\nEOF\n"));
    r.dialog.answer(path);
    ASSERT_TRUE(r.form.LoadDrawing());
    EXPECT_TRUE(r.prompts.boxes.empty());
    EXPECT_EQ(r.import.drawing()->units, DxfUnits::Millimetre);
    EXPECT_EQ(r.form.DXFReader1->outline().boundingRect(), QRectF(-2, -0.5, 2, 0));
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
