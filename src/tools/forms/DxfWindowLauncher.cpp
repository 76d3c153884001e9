#include "tools/forms/DxfWindowLauncher.h"

#include "tools/forms/frmDXF.h"

ProgramWindowLaunchers::Result DxfWindowLauncher::showDxfImport() {
    // Each opening starts afresh: no drawing, the view's first extents.
    DxfImport import(services_);
    frmDXF window(import, owner_);
    if (!window.LoadDrawing())
        return {364, QStringLiteral("Object was unloaded")};
    window.exec();
    return {};
}
