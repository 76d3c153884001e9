// A long program's editor document is built beside the window's work: the program must be whole
// for whatever reads, edits or saves it from the moment File > Open returns.
#include "mainwindow/forms/EditorDocumentBuilder.h"
#include "MainWindowRig.h"

#include <atomic>
#include <gtest/gtest.h>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

namespace {
constexpr int kLines = 5000;

// kLines lines in CR LF, the last one given.
QByteArray longProgram(const QByteArray& lastLine, const QByteArray& end = "\r\n") {
    QByteArray text;
    for (int i = 1; i < kLines; ++i)
        text += "G01 X0." + QByteArray::number(100 + i % 400) + " Z-" + QByteArray::number(i % 7) +
                ".25" + end;
    return text + lastLine + end;
}

QString open(MainWindowRig& rig, const QByteArray& bytes) {
    const QString path = rig.write(QStringLiteral("LONG.CNC"), bytes);
    rig.dialog.answer(path);
    rig.action("mnuFileOpen")->trigger();
    return path;
}

bool documentBuilt(MainWindowRig& rig) {
    return QTest::qWaitFor([&] { return !rig.w.editorDocumentPending(); }, 30000);
}
} // namespace

TEST(LongProgram, TheEditorShowsNothingOrTheWholeProgram) {
    MainWindowRig rig;
    const QByteArray bytes = longProgram("M30");
    open(rig, bytes);
    EXPECT_EQ(rig.w.editorText(), QString::fromLatin1(bytes));
    EXPECT_EQ(rig.state.Program.ProgramLineCount, kLines);
    if (rig.w.editorDocumentPending()) {
        EXPECT_TRUE(rig.editor()->toPlainText().isEmpty());
    }
    ASSERT_TRUE(documentBuilt(rig));
    QTextDocument* document = rig.editor()->document();
    EXPECT_EQ(document->blockCount(), kLines + 1);
    EXPECT_EQ(rig.editor()->toPlainText(), QString::fromLatin1(bytes).replace("\r\n", "\n"));
    EXPECT_EQ(document->defaultFont(), rig.editor()->font());
    EXPECT_FALSE(document->isUndoAvailable());
    EXPECT_TRUE(rig.state.Program.ProgramSaved); // the hand-over is no edit
}

TEST(LongProgram, TheLastLineIsReachableAndEditableRightAfterOpen) {
    MainWindowRig rig;
    const QString path = open(rig, longProgram("M30"));
    QTest::keyClick(rig.editor(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(rig.editor(), Qt::Key_Up);
    QTest::keyClick(rig.editor(), Qt::Key_End);
    QTest::keyClicks(rig.editor(), QStringLiteral(" (END)"));
    EXPECT_FALSE(rig.w.editorDocumentPending());
    EXPECT_EQ(rig.w.GetCaretLineNumber(), kLines);
    EXPECT_TRUE(rig.w.editorText().endsWith("\r\nM30 (END)\r\n"));
    EXPECT_FALSE(rig.state.Program.ProgramSaved);
    rig.action("mnuFileSave")->trigger();
    EXPECT_EQ(rig.read(path), longProgram("M30 (END)"));
}

// Save before and after the document is in the editor writes what the editor gives back: the
// file as read, in CR LF, with a non-breaking space as a space.
TEST(LongProgram, SaveWritesTheProgramAsTheEditorHoldsIt) {
    const QByteArray firstLine = "  G90 \t(KEPT AS READ) \xE9\xFC  \r\n";
    struct Case {
        QByteArray file;
        QByteArray saved;
    } const cases[] = {
        {firstLine + longProgram("M30   "), firstLine + longProgram("M30   ")},
        {longProgram("M30", "\n"), longProgram("M30")},
        {longProgram("M30 (A\xA0"
                     "B)"),
         longProgram("M30 (A B)")},
    };
    for (const Case& c : cases) {
        MainWindowRig rig;
        const QString path = open(rig, c.file);
        rig.action("mnuFileSave")->trigger();
        EXPECT_EQ(rig.read(path), c.saved);
        ASSERT_TRUE(documentBuilt(rig));
        QFile::remove(path);
        rig.action("mnuFileSave")->trigger();
        EXPECT_EQ(rig.read(path), c.saved);
    }
}

TEST(LongProgram, FindRightAfterOpenReachesTheLastLine) {
    MainWindowRig rig;
    open(rig, longProgram("M30 (LAST)"));
    rig.w.findReplace().FindNext(QStringLiteral("last"), false);
    EXPECT_EQ(rig.editor()->textCursor().selectedText(), "LAST");
    EXPECT_EQ(rig.w.GetCaretLineNumber(), kLines);
    EXPECT_TRUE(rig.prompts.boxes.size() <= 1u); // only "Restore Graphics?"
}

// The end of a run selects the line it stopped on, counted in the editor's CR LF text.
TEST(LongProgram, RunHighlightSelectsALineOfTheWholeProgram) {
    MainWindowRig rig;
    open(rig, longProgram("M30"));
    const QString text = rig.w.editorText();
    rig.w.selectEditorText(static_cast<int32_t>(text.lastIndexOf(QStringLiteral("\r\nM30"))) + 2,
                           3);
    EXPECT_EQ(rig.editor()->textCursor().selectedText(), "M30");
    EXPECT_EQ(rig.w.GetCaretLineNumber(), kLines);
}

// A caret position given while the document is built is where the caret is once it is in.
TEST(LongProgram, TheCaretGivenDuringTheBuildIsKept) {
    MainWindowRig rig;
    open(rig, longProgram("M30"));
    const int position = static_cast<int>(rig.w.editorText().lastIndexOf(QStringLiteral("M30")));
    rig.w.setEditorSelectionStart(position);
    EXPECT_EQ(rig.w.editorSelectionStart(), position);
    ASSERT_TRUE(documentBuilt(rig));
    EXPECT_EQ(rig.w.editorSelectionStart(), position);
    EXPECT_EQ(rig.editor()->textCursor().block().text(), "M30");
}

namespace {
// Swallows the queued calls that reach the object it watches, as if they were still on their
// way, and says when the first one came.
class HeldBack final : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::MetaCall)
            return false;
        arrived = true;
        return true;
    }
    bool arrived = false;
};

void waitFor(const bool& flag) {
    while (!flag)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
} // namespace

// However the window's end falls against a build's end, every document the builder makes dies
// with it or goes to the one who took it; none is left unowned.
TEST(LongProgram, TheBuilderLeavesNoDocumentBehind) {
    enum class End { Delivered, NotDelivered, AbandonedNotDelivered };
    const struct {
        const char* what;
        End end;
    } cases[] = {
        {"the hand-over ran, nothing taken", End::Delivered},
        {"the build ended, its hand-over not yet run", End::NotDelivered},
        {"given up for a newer build after it ended, its end not yet seen",
         End::AbandonedNotDelivered},
    };
    const QString text = QString::fromLatin1(longProgram("M30"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::atomic<int> alive{0};
        bool ready = false;
        auto builder = std::make_unique<EditorDocumentBuilder>([&] { ready = true; });
        builder->watchDocuments([&](QTextDocument* document) {
            ++alive;
            QObject::connect(document, &QObject::destroyed, [&] { --alive; });
        });
        HeldBack held;
        if (c.end != End::Delivered)
            builder->installEventFilter(&held);
        builder->start(text, {});
        if (c.end == End::Delivered) {
            waitFor(ready);
        } else {
            waitFor(held.arrived);
            if (c.end == End::AbandonedNotDelivered)
                builder->start(QStringLiteral("M30\r\n"), {});
        }
        EXPECT_GE(alive.load(), 1);
        builder.reset();
        EXPECT_EQ(alive, 0);
    }
}
