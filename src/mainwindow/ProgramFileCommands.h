#pragma once

// The File menu commands that saving needs to run: the Open command (which reloads the current
// file without its dialog while ProgramText::SilentReload is 1) and Save As.
class ProgramFileCommands {
public:
    enum class SaveAsResult { Saved, Cancelled, Failed };

    virtual ~ProgramFileCommands() = default;
    virtual void openCommand() = 0;
    virtual SaveAsResult saveAsCommand() = 0;
    // Forgets the file name the Open and Save As dialogs offer next.
    virtual void clearDialogFileName() = 0;
};
