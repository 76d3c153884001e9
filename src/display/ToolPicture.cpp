#include "display/LatheScreen.h"
#include "platform/AppPaths.h"
#include "settings/MachineState.h"
#include "settings/PartSetup.h"
#include "settings/ToolTable.h"

#include <cmath>
#include <cstring>
#include <QFileInfo>

namespace {
constexpr int kToolPictureWidth = 27;
constexpr int kToolPictureHeight = 88;
} // namespace

void LatheScreen::ShowToolPicture() {
    const int16_t tool = p_.machine.CurrentTool;
    const bool known = tool >= 0 && tool < ToolTable::kSize;
    const size_t t = known ? static_cast<size_t>(tool) : 0;

    // Sized in pixels rather than in drawing units: after a zoom that scales the two directions
    // differently the picture would otherwise be stretched away from its cut point.
    if (known && p_.tools.ToolRotation[t] == 1)
        toolImage_.size = QSize(kToolPictureHeight, kToolPictureWidth);
    else
        toolImage_.size = QSize(kToolPictureWidth, kToolPictureHeight);

    const QString origin = p_.part.ToolOrigin.toUpper();
    const QString stored = known ? p_.tools.ToolPictureFilename[t] : QString();
    QString path;
    if (!stored.isEmpty() && QFileInfo::exists(p_.paths.resolveStoredPath(stored))) {
        if (origin == QLatin1String("BOTTOM"))
            path = p_.paths.resolveStoredPath(stored);
        else if (origin == QLatin1String("TOP"))
            // The mirrored picture for a tool working on the upper side: "x.gif" in place of
            // the last four characters.
            path = p_.paths.resolveStoredPath(stored.left(stored.size() - 4) +
                                              QStringLiteral("x.gif"));
    }
    if (path.isEmpty()) {
        // A tool above the axis gets the default picture's mirrored twin, so that it too faces
        // the work; a data folder without the twin still has the picture itself.
        const QString twin = p_.paths.filePath(QStringLiteral("defaultx.gif"));
        path = origin == QLatin1String("TOP") && QFileInfo::exists(twin)
                   ? twin
                   : p_.paths.filePath(QStringLiteral("default.gif"));
    }

    p_.fileAccessed = path;
    QImage picture;
    // A picture that cannot be loaded leaves the previous one shown.
    if (picture.load(path))
        toolImage_.picture = picture;
}

namespace {
// The text is the upper-case ASCII word in any letter case. Only ASCII letters fold to these,
// so this answers as an upper-cased copy would, without one after every move.
bool isWord(const QString& text, const char* word) {
    const qsizetype n = qsizetype(std::strlen(word));
    if (text.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - 32) : c;
        if (upper != char16_t(word[i]))
            return false;
    }
    return true;
}
} // namespace

void LatheScreen::PlaceToolImage() {
    const int16_t tool = p_.machine.CurrentTool;
    if (tool < 0 || tool >= ToolTable::kSize)
        return;
    const size_t t = static_cast<size_t>(tool);
    const QString& origin = p_.part.ToolOrigin;
    // One pixel of the picture as the last redraw mapped it (X per row is negative when X grows
    // upwards), so that the cut point's pixel lands on the tool position's pixel exactly.
    const double zPerColumn = mapping_.unitsPerPixelZ();
    const double xPerRow = mapping_.unitsPerPixelX();
    const double left = currentZ_ - p_.tools.XCutPoint[t] * zPerColumn;
    if (isWord(origin, "TOP")) {
        // The mirrored picture: its cut point lies (height - y cut point) rows below its top.
        toolImage_.left = left;
        toolImage_.top = currentX_ - (toolImage_.size.height() - p_.tools.YCutPoint[t]) * xPerRow;
    } else if (isWord(origin, "BOTTOM")) {
        toolImage_.left = left;
        toolImage_.top = currentX_ - p_.tools.YCutPoint[t] * xPerRow;
    }
}

void LatheScreen::StretchToolImage() {
    toolImage_.stretch = true;
    PlaceToolImage();
}

QRect LatheScreen::toolImageRect() const {
    return QRect(mapping_.toPixel(toolImage_.left, toolImage_.top), toolImage_.size);
}
