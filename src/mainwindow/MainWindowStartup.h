#pragma once

#include <array>
#include <cstdint>
#include <QSize>
#include <QString>

// The main window's own part of the start-up; frmMain implements it, tests record the calls.
// Operations that can fail say so by returning false.
class MainWindowStartup {
public:
    virtual ~MainWindowStartup() = default;

    // True while the window unloads; the start-up then does nothing.
    virtual bool unloading() const = 0;
    // The File menu's recent files, from the list file.
    virtual void loadRecentFiles() = 0;

    // Controls by their object names (menu items, frames).
    virtual void setControlEnabled(const char* name, bool enabled) = 0;
    virtual void setControlVisible(const char* name, bool visible) = 0;
    // Toolbar buttons 1 to 25, separators counted.
    virtual void setToolbarButtonEnabled(int index, bool enabled) = 0;
    virtual void setToolbarButtonToolTip(int index, const QString& text) = 0;

    // The window keeps at least its minimum tracking size.
    virtual void installMinimumSizeHook() = 0;
    // The whole screen in pixels.
    virtual QSize screenPixels() const = 0;
    // The stored place and size, or 60 percent of the screen centred.
    virtual void restorePlacement() = 0;
    virtual void setCaption(const QString& caption) = 0;
    virtual void setEditorFontSize(double points) = 0;
    // A picture in a status-bar panel; false when the file cannot be read.
    virtual bool setStatusPicture(int panel, const QString& path) = 0;
    // The tool-path picture's size in pixels.
    virtual QSize pictureSize() const = 0;
    // Shows the window and paints it.
    virtual void showMainWindow() = 0;
    virtual void showSetupFileName(const QString& name) = 0;
    virtual void showFeedRate(const QString& text) = 0;
    // Empties the program: editor, line list and the program label.
    virtual void newProgram() = 0;
    // Opens a program file without any question; 0, or the error number (already reported).
    virtual int16_t openProgramFile(const QString& path) = 0;
    // The first four fields of the last counter reply, which the panel-tracking timer compares.
    virtual std::array<QString, 5>& lastCounterFields() = 0;

    // The lathe screen.
    virtual void setPictureBackground(int paletteColour) = 0;
    virtual void SetupDrawingArea() = 0;
    virtual void ComputeLatheScreenScale(bool noRedraw) = 0;
    virtual void ShowToolPicture() = 0;
    virtual void StretchToolImage() = 0;
    virtual void repaintPicture() = 0;
    virtual void SyncCanvell() = 0;
    virtual void UpdateStatusLabels() = 0;

    // The start-up is over; from now on the window may act on work that waited for it.
    virtual void startupFinished() = 0;
};
