#pragma once

// Freezes and frees the main window's menus, editor and buttons around every operation that
// moves the machine, runs a program or loads a file. Calls do not nest: each sets the controls
// to the state it describes.
class InterfaceLock {
public:
    virtual ~InterfaceLock() = default;
    virtual void LockUserInterface() = 0;
    virtual void UnlockUserInterface() = 0;
};
