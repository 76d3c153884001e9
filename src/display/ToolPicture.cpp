#include "display/LatheScreen.h"
#include "display/ViewWindow.h"
#include "settings/MachineState.h"
#include "platform/AppPaths.h"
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
    const ViewWindow& v = p_.view;
    const int16_t tool = p_.machine.CurrentTool;
    const bool known = tool >= 0 && tool < ToolTable::kSize;
    const size_t t = known ? static_cast<size_t>(tool) : 0;

    if (known && p_.tools.ToolRotation[t] == 1) {
        toolImage_.width = kToolPictureHeight * v.UnitsPerPixelZ;
        toolImage_.height = kToolPictureWidth * v.UnitsPerPixelX;
    } else {
        toolImage_.width = kToolPictureWidth * v.UnitsPerPixelX;
        toolImage_.height = kToolPictureHeight * v.UnitsPerPixelZ;
    }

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
    if (path.isEmpty())
        path = p_.paths.filePath(QStringLiteral("default.gif"));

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
    const ViewWindow& v = p_.view;
    const QString& origin = p_.part.ToolOrigin;
    const double left = currentZ_ - p_.tools.XCutPoint[t] * v.UnitsPerPixelZ;
    const double top = currentX_ - p_.tools.YCutPoint[t] * v.UnitsPerPixelX;
    if (isWord(origin, "TOP")) {
        toolImage_.left = left;
        toolImage_.top = top + toolImage_.height;
    } else if (isWord(origin, "BOTTOM")) {
        toolImage_.left = left;
        toolImage_.top = top;
    }
}

void LatheScreen::StretchToolImage() {
    toolImage_.stretch = true;
    PlaceToolImage();
}

QRect LatheScreen::toolImageRect() const {
    const QPoint topLeft = mapping_.toPixel(toolImage_.left, toolImage_.top);
    const int w = static_cast<int>(std::lround(toolImage_.width * std::fabs(mapping_.perUnitZ)));
    const int h = static_cast<int>(std::lround(toolImage_.height * std::fabs(mapping_.perUnitX)));
    return QRect(topLeft, QSize(w, h));
}
