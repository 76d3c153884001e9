#pragma once

#include <QString>
#include <QStringList>

class OperatorPrompts;
class ProgramEditor;
class SetupFile;
class ToolingScreen;
struct MachineSettings;
struct PartSetup;

// The work of the Material Size and Tool Start dialogs without their widgets.
namespace partsetup {

// The shared records the two dialogs read and change, and the services their Accept uses.
struct Context {
    MachineSettings& settings;
    PartSetup& part;
    ProgramEditor& editor;
    SetupFile& setup;
    ToolingScreen& screen;
    OperatorPrompts& prompts;
};

// A length as the Material Size boxes show it: a blank before a value that is not negative and
// no zero before the point below 1 (" 2.5", " .75").
QString lengthBoxText(float value);

// What the Material Size dialog's controls hold on Accept.
struct MaterialSizeEntry {
    QString length;            // txtZ
    QString diameter;          // txtX
    QString inside;            // txtIdmr
    bool originRight = false;  // optOriginRight, else Left
    bool originBottom = false; // optOriginBottom, else Top
    bool saveValues = false;
    bool writeValues = false;
};

// The six lines of the part's size, units and origins, as the program head holds them.
QStringList materialSizeMetaLines(const MachineSettings& settings, const PartSetup& part);
// The two lines of the tool start position.
QStringList toolStartMetaLines(const PartSetup& part);

// The Material Size Accept. False (and nothing stored) when a box is no number as a whole, or the
// length or the outside diameter is not a positive number; the operator has been told.
// zOriginAtOpen is the Z origin when the dialog opened.
bool AcceptMaterialSize(const MaterialSizeEntry& entry, int zOriginAtOpen, Context& c);

struct ToolStartEntry {
    QString x;
    QString z;
    bool saveValues = false;
    bool writeValues = false;
};
// The Tool Start Accept: any number is taken (zero and negatives too); false (and nothing
// stored or written) when a box is no number as a whole, which the operator has been told.
bool AcceptToolStart(const ToolStartEntry& entry, Context& c);

} // namespace partsetup
