#pragma once

#include <QString>

// The main window as the program loader sees it: the editor and the program-file label.
class ProgramView {
public:
    virtual ~ProgramView() = default;
    // The editor's whole text with CR LF line ends.
    virtual QString editorText() const = 0;
    // Any of CR LF, CR or LF ends a line of the given text.
    virtual void setEditorText(const QString& text) = 0;
    virtual int editorSelectionStart() const = 0;
    virtual void setEditorSelectionStart(int position) = 0;
    virtual void setEditorFontName(const QString& family) = 0;
    // Caption of the program-file label `lblGcodeFile`.
    virtual QString programLabelCaption() const = 0;
    // Sets that caption and makes the label's tooltip repeat it.
    virtual void setProgramLabel(const QString& caption) = 0;
    // Current text of a status-bar panel (1 = tool and notes, 2 = status).
    virtual QString statusPanelText(int panelIndex) const = 0;
    // Hourglass pointer over the main window while true.
    virtual void setBusyPointer(bool busy) = 0;
};
