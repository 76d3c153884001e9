#pragma once

#include <optional>
#include <QString>

// One showing of the common Open or Save dialog.
struct FileDialogRequest {
    bool save = false;
    // Folder the dialog starts in when the file name carries none.
    QString initialFolder;
    // File name (or full path) offered at first.
    QString fileName;
    // Pairs of description and pattern, "|"-separated: "CNC Files (*.cnc)|*.cnc|All Files
    // (*.*)|*.*". Patterns match file names without regard to letter case.
    QString filter;
    // The dialog's caption; empty for the toolkit's own.
    QString title;
};

// The common file dialog; the windows show a real one and tests answer from a script.
class FileDialog {
public:
    virtual ~FileDialog() = default;
    // The chosen file's full path; std::nullopt when the operator cancels.
    virtual std::optional<QString> show(const FileDialogRequest& request) = 0;
};
