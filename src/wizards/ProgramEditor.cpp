/*
 * Both functions edit a copy of the program text and give it back through one replaceProgram call,
 * so the whole batch counts as a single edit.
 */
#include "wizards/ProgramEditor.h"

#include "interpreter/MetaCommands.h"

void writeMetaLines(ProgramEditor& editor, const QStringList& lines) {
    QString text = editor.programText();
    for (const QString& line : lines)
        WriteMetaCommand(line, text);
    editor.replaceProgram(text);
}

void rewriteToolMetaLines(ProgramEditor& editor, const QStringList& toolLines) {
    QString text = editor.programText();
    // The old tool lines are removed first, so none of them outlive the new set.
    RemoveToolMetaCommands(text);
    for (const QString& line : toolLines)
        WriteMetaCommand(line, text);
    editor.replaceProgram(text);
}
