/*
 * Builds the edit mode's caret-line status text from the line number.
 */
#include "mainwindow/EditorRules.h"

#include "settings/VbValue.h"

QString editModeLineText(int32_t line) {
    return QStringLiteral("Line #: ") + strInt(line);
}
