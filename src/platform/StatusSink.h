#pragma once

#include <QString>

// The main window's status bar as seen from code that only sets texts. Panels count from 1:
// panel 1 the current tool and short notes, panel 2 the "STATUS: " texts.
class StatusSink {
public:
    virtual ~StatusSink() = default;
    virtual void setPanelText(int panelIndex, const QString& text) = 0;
    // The text a panel shows now, so that a temporary text can be taken back.
    virtual QString panelText(int) const { return QString(); }
};
