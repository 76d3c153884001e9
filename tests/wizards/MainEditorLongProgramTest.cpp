// Meta lines written while a long program's editor document is still being built land in the
// whole program, not in the empty page the editor shows meanwhile.
#include "MainWindowRig.h"
#include "wizards/forms/MainEditor.h"
#include "wizards/ProgramEditor.h"

#include <gtest/gtest.h>
#include <QTest>

TEST(MainEditor, MetaLinesReachALongProgramRightAfterOpen) {
    MainWindowRig rig;
    QByteArray program = "G90\r\n";
    for (int i = 1; i < 5000; ++i)
        program += "G01 X0." + QByteArray::number(100 + i % 400) + " Z-1.25\r\n";
    program += "M30\r\n";
    const QString path = rig.write(QStringLiteral("LONG.CNC"), program);
    rig.dialog.answer(path);
    rig.action("mnuFileOpen")->trigger();

    MainEditor editor([&rig] { return rig.w.completedEditor(); });
    writeMetaLines(editor, {QStringLiteral("{X START}:  0.5")});
    EXPECT_FALSE(rig.w.editorDocumentPending());
    const QString text = rig.w.editorText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("/*  {X START}:  0.5\r\nG90\r\nG01 X0.101")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nM30\r\n")));
    EXPECT_EQ(text.size(), program.size() + 21);
}
