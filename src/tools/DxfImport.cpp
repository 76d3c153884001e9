#include "tools/DxfImport.h"

#include "interpreter/ProgramHost.h"
#include "mainwindow/MainWindowStartup.h"
#include "mainwindow/ProgramFiles.h"
#include "mainwindow/ProgramLoader.h"
#include "mainwindow/ProgramView.h"
#include "platform/AppPaths.h"
#include "platform/FileDialog.h"
#include "platform/FileWrite.h"
#include "platform/OperatorPrompts.h"
#include "settings/ErrorNumbers.h"
#include "settings/ErrorReporter.h"
#include "settings/Helpers.h"
#include "settings/MachineSettings.h"
#include "settings/NumberEntry.h"
#include "settings/PartSetup.h"
#include "settings/ProgramText.h"
#include "tools/DxfReader.h"
#include "tools/DxfToGcode.h"

#include <cmath>
#include <QFileInfo>

bool MainWindowDxfHost::loadConvertedProgram(const QString& path) {
    if (!files_.ConfirmDiscardProgram())
        return false;
    const QString keptPath = program_.ProgramPath;
    const QString keptShortName = program_.ShortFileName;
    program_.ProgramPath = path;
    host_.ExtractFilename(path);
    DeleteTemp2Dat(paths_);
    files_.ClearToolsUsed();
    if (const int16_t err = host_.load2(0)) {
        // The program in the editor stays the current one, under its own name.
        program_.ProgramPath = keptPath;
        program_.ShortFileName = keptShortName;
        errors_.ReportError(err, QStringLiteral("frmDXFfinal.cmdOK_Click ( )"));
        return false;
    }
    files_.afterProgramOpened();
    program_.ProgramTitle = program_.ShortFileName;
    view_.setProgramLabel(program_.ShortFileName);
    return true;
}

void MainWindowDxfHost::refitToolPath() {
    screen_.ComputeLatheScreenScale(false);
}

bool DxfImport::machineMillimetres() const {
    return s_.settings.Units.compare(QLatin1String("M"), Qt::CaseInsensitive) == 0;
}

bool DxfImport::millimetreDrawing() const {
    const DxfUnits units = drawing_ ? drawing_->units : DxfUnits::Unknown;
    if (units != DxfUnits::Unknown)
        return units == DxfUnits::Millimetre;
    return machineMillimetres();
}

bool DxfImport::OpenDrawing() {
    FileDialogRequest request;
    request.save = false;
    request.initialFolder = s_.paths.dataSubfolderOrData(QStringLiteral("DXF"));
    request.filter = QStringLiteral("DXF File (*.DXF)|*.dxf|All (*.*)|*.*");
    request.title = QStringLiteral("Open DXF File");
    const std::optional<QString> chosen = s_.dialog.show(request);
    if (!chosen || chosen->isEmpty())
        return false;
    s_.fileAccessed = *chosen;
    if (!QFileInfo::exists(*chosen)) {
        s_.errors.ReportError(Err::FileNotFound, QLatin1String(kOpenProc));
        return false;
    }
    DxfReadResult read = readDxfFile(*chosen);
    const QString title = QFileInfo(*chosen).fileName();
    if (!read.drawing) {
        s_.prompts.messageBox(
            title + QStringLiteral(" cannot be read as a DXF drawing.\r\n\r\n") + read.problem,
            MsgButtons::OkOnly, MsgIcon::Exclamation, QStringLiteral("Open DXF File"));
        return false;
    }
    drawing_ = std::move(read.drawing);
    dxfFileName_ = shortFileName(*chosen);
    drawingTitle_ = title;
    return true;
}

std::optional<QString> DxfImport::ConvertToGcode(const QString& feedText) {
    const QString proc = QLatin1String(kConvertProc);
    if (feedText.isEmpty()) {
        s_.prompts.messageBox(QStringLiteral("You must enter a Feedrate!"), MsgButtons::OkOnly,
                              MsgIcon::Critical, QStringLiteral("System Message"));
        return std::nullopt;
    }
    // "0,5" is no feed of 0: a feed that is not a number as a whole is refused before anything
    // is asked or written.
    if (!numericEntry(feedText)) {
        s_.prompts.messageBox(notNumericMessage(QStringLiteral("The Feedrate"), feedText),
                              MsgButtons::OkOnly, MsgIcon::Critical,
                              QStringLiteral("System Message"));
        return std::nullopt;
    }
    if (!drawing_)
        return std::nullopt;
    FileDialogRequest request;
    request.save = true;
    request.initialFolder = s_.paths.dataSubfolderOrData(QStringLiteral("CNC"));
    request.fileName = dxfFileName_;
    request.filter = QStringLiteral("CNC Files (*.cnc)|*.cnc");
    request.title = QStringLiteral("Save CNC File");
    const std::optional<QString> chosen = s_.dialog.show(request);
    if (!chosen || chosen->isEmpty())
        return std::nullopt;
    QString path = *chosen;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".cnc");
    if (ConfirmOverwrite(s_.prompts, path) == 2)
        return std::nullopt;

    const std::optional<int16_t> feed = dxfFeedWord(feedText, millimetreDrawing());
    if (!feed) {
        s_.errors.ReportError(Err::Overflow, proc);
        return std::nullopt;
    }
    DxfCutSettings cut{s_.part.ZStartPos, s_.part.XStartPos, *feed};
    // The tool start is in the machine's units; after the program's own G70 or G71 its G92
    // line is read in the drawing's.
    programPerMachineUnit_ = 1.0;
    if (millimetreDrawing() && !machineMillimetres())
        programPerMachineUnit_ = 25.4;
    else if (!millimetreDrawing() && machineMillimetres())
        programPerMachineUnit_ = 1.0 / 25.4;
    if (programPerMachineUnit_ != 1.0) {
        cut.zStart = static_cast<float>(cut.zStart * programPerMachineUnit_);
        cut.xStart = static_cast<float>(cut.xStart * programPerMachineUnit_);
    }
    const DxfProgram program = convertDxfToGcode(*drawing_, cut);
    if (!program.failure.isEmpty()) {
        s_.errors.ReportError(Err::ObjectDoesNotSupport, proc, program.failure);
        return std::nullopt;
    }
    s_.fileAccessed = path;
    WriteFailure why = WriteFailure::Other;
    if (!replaceFileContents(path, program.text, &why)) {
        s_.errors.ReportSaveFailure(path, why);
        return std::nullopt;
    }

    // The view's extents take the path's range while they still hold their first values: Z
    // along the drawing's x, X along its y.
    const DxfExtents first;
    if (extents_.maxx == first.maxx && extents_.maxy == first.maxy && extents_.minx == first.minx &&
        extents_.miny == first.miny && program.pathXMax > program.pathXMin &&
        program.pathZMax > program.pathZMin) {
        extents_ = {program.pathZMin, program.pathXMin, program.pathZMax, program.pathXMax};
        extentsFromPath_ = true;
    }
    if (!program.unconverted.isEmpty())
        s_.prompts.messageBox(
            dxfUnconvertedWarning(drawingTitle_, program.unconverted, program.unitNote),
            MsgButtons::OkOnly, MsgIcon::Exclamation, QStringLiteral("DXF Conversion Error"));
    else if (!program.unitNote.isEmpty())
        s_.prompts.messageBox(program.unitNote, MsgButtons::OkOnly, MsgIcon::Information,
                              QStringLiteral("System Message"));
    return path;
}

void DxfImport::FinishImport(const QString& writtenPath, bool resizePart, bool autoLoad) {
    if (resizePart) {
        if (extentsFromPath_) {
            // The blank runs from Z 0 to its length, away from its Z origin: towards +Z with Z
            // zero at its left end, towards -Z at its right end. Z zero goes to the end that
            // puts the path on the blank; a path on both sides of it gets the side it reaches
            // farther into (on a tie, the side set before). The blank is a tenth longer than that
            // reach, and its diameter a tenth more than twice the path's largest distance from
            // the axis, since X is a radius. The path is in the program's units, the part set-up
            // in the machine's.
            const float towardsPlus = std::max(0.0f, extents_.maxx);
            const float towardsMinus = std::max(0.0f, -extents_.minx);
            const float reach = std::max(towardsPlus, towardsMinus);
            const float radius = std::max(std::fabs(extents_.miny), std::fabs(extents_.maxy));
            const float length = static_cast<float>(1.1f * reach / programPerMachineUnit_);
            const float diameter = static_cast<float>(2.2f * radius / programPerMachineUnit_);
            // A blank beyond what a drawing may hold would only throw the set-up and the view
            // off the scale of any machine.
            const auto sensible = [](float v) {
                return std::isfinite(v) && v <= static_cast<float>(kDxfLargestNumber);
            };
            if (sensible(length) && sensible(diameter)) {
                if (towardsPlus > towardsMinus)
                    s_.part.ZOrigin = 1;
                else if (towardsMinus > towardsPlus || s_.part.ZOrigin != 1)
                    s_.part.ZOrigin = -1;
                s_.part.PartDimZ = length;
                s_.part.PartXDmr = diameter;
                if (s_.part.PartIDmr >= s_.part.PartXDmr)
                    s_.part.PartIDmr = 0;
            } else {
                s_.prompts.messageBox(
                    QStringLiteral("The part material is not re-sized: the converted path "
                                   "reaches farther than any blank."),
                    MsgButtons::OkOnly, MsgIcon::Exclamation,
                    QStringLiteral("DXF Auto-Select Features"));
            }
        }
        s_.host.refitToolPath();
    }
    if (autoLoad)
        s_.host.loadConvertedProgram(writtenPath);
}
