#pragma once

#include "tools/DxfDrawing.h"

#include <optional>
#include <QString>

class AppPaths;
class ErrorReporter;
class FileDialog;
class MainWindowStartup;
class OperatorPrompts;
class ProgramFiles;
class ProgramHost;
class ProgramView;
struct MachineSettings;
struct PartSetup;
struct ProgramText;

// What the DXF import needs of the main window once a program is written.
class DxfImportHost {
public:
    virtual ~DxfImportHost() = default;
    // Makes the file the current program, in the editor and the line list. False, with the
    // current program left as it was, when the operator keeps an unsaved program or the file
    // cannot be read.
    virtual bool loadConvertedProgram(const QString& path) = 0;
    // Refits the tool-path view to the part size and redraws it.
    virtual void refitToolPath() = 0;
};

// The main window's file commands and lathe screen as the DXF import uses them.
class MainWindowDxfHost final : public DxfImportHost {
public:
    MainWindowDxfHost(ProgramFiles& files, ProgramText& program, ProgramHost& host,
                      ProgramView& view, MainWindowStartup& screen, ErrorReporter& errors,
                      const AppPaths& paths)
        : files_(files), program_(program), host_(host), view_(view), screen_(screen),
          errors_(errors), paths_(paths) {}
    bool loadConvertedProgram(const QString& path) override;
    void refitToolPath() override;

private:
    ProgramFiles& files_;
    ProgramText& program_;
    ProgramHost& host_;
    ProgramView& view_;
    MainWindowStartup& screen_;
    ErrorReporter& errors_;
    const AppPaths& paths_;
};

// The drawing extents the import window keeps beside its view; a conversion stores the tool
// path's range in them while they still hold their first values.
struct DxfExtents {
    float minx = 0;
    float miny = 0;
    float maxx = 100;
    float maxy = 100;
};

// The DXF import window's work without its widgets: choosing and reading a drawing, converting
// it into a part program file, and what the after-conversion dialog does. One object serves one
// opening of the window.
class DxfImport {
public:
    struct Services {
        PartSetup& part;
        const MachineSettings& settings;
        QString& fileAccessed;
        const AppPaths& paths;
        FileDialog& dialog;
        OperatorPrompts& prompts;
        ErrorReporter& errors;
        DxfImportHost& host;
    };
    explicit DxfImport(Services services) : s_(services) {}

    // Open .DXF File: asks for a drawing and reads it. True when a new drawing replaced the
    // shown one; a cancelled dialog or a file that is no usable drawing changes nothing (the
    // latter says why).
    bool OpenDrawing();

    // Convert to G-code with the feed-rate text (inches per minute). The written file's path, or
    // std::nullopt when nothing was written (no feed rate or one that is no number as a whole,
    // cancelled, overflow, write failure).
    std::optional<QString> ConvertToGcode(const QString& feedText);

    // The after-conversion dialog's OK: refits (and, when the path has a range in both axes,
    // re-sizes the part material over it, its Z origin at the end that puts the path on the
    // blank), then loads the written program.
    void FinishImport(const QString& writtenPath, bool resizePart, bool autoLoad);

    // The chosen drawing's name without folder and extension: the program's offered name.
    const QString& DXFFileName() const { return dxfFileName_; }
    // The chosen drawing's name with extension, without folder.
    const QString& DrawingTitle() const { return drawingTitle_; }
    const std::optional<DxfDrawing>& drawing() const { return drawing_; }
    const DxfExtents& extents() const { return extents_; }
    // True when the drawing's lengths are millimetres (its own header, else the machine's units):
    // the units the converted program runs in.
    bool millimetreDrawing() const;

    static constexpr const char* kConvertProc = "frmDXF.cmdGenCode_Click ( )";
    static constexpr const char* kOpenProc = "frmDXF.cmdOpenDXF_Click ( )";

private:
    bool machineMillimetres() const;

    Services s_;
    QString dxfFileName_;
    QString drawingTitle_;
    std::optional<DxfDrawing> drawing_;
    DxfExtents extents_;
    bool extentsFromPath_ = false;
    // Program units per machine unit in the last conversion: 25.4 for a millimetre drawing on an
    // inch machine, 1/25.4 the other way round.
    double programPerMachineUnit_ = 1.0;
};
