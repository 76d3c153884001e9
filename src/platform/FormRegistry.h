#pragma once

#include <QString>

// Which windows are loaded, by their form name (for example "frmToolChest"), and the walk over
// them that unloads windows.
class FormRegistry {
public:
    virtual ~FormRegistry() = default;
    virtual bool isLoaded(const QString& formName) const = 0;
    // The number of windows loaded now, oldest first from index 0. Each index keeps naming its
    // window until the next count, whatever is unloaded meanwhile.
    virtual int formCount() = 0;
    // The form name at the index; empty once that window has gone.
    virtual QString formName(int index) const = 0;
    // Unloads the window at the index; nothing when it has gone already.
    virtual void unloadForm(int index) = 0;
};
