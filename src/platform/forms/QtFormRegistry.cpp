/*
 * Lists the program's top-level windows for FormRegistry. isLoaded matches object names without
 * regard to case, and formCount rebuilds the ordered list. The index-based calls read that list as
 * the last count left it, so callers must count before indexing.
 */
#include "platform/forms/QtFormRegistry.h"

#include <algorithm>
#include <QApplication>

namespace {
bool isFormWindow(const QWidget* w) {
    switch (w->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}
} // namespace

bool QtFormRegistry::isLoaded(const QString& formName) const {
    const auto widgets = QApplication::topLevelWidgets();
    for (const QWidget* w : widgets) {
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int QtFormRegistry::formCount() {
    // Qt keeps no load order; windows seen before keep their place, new ones go to the end.
    std::erase_if(seen_, [](const QPointer<QWidget>& w) {
        return w.isNull() || !w->isWindow() || !isFormWindow(w);
    });
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets) {
        if (isFormWindow(w) && std::find(seen_.begin(), seen_.end(), w) == seen_.end())
            seen_.emplace_back(w);
    }
    return static_cast<int>(seen_.size());
}

QWidget* QtFormRegistry::at(int index) const {
    if (index < 0 || index >= static_cast<int>(seen_.size()))
        return nullptr;
    return seen_[static_cast<size_t>(index)].data();
}

QString QtFormRegistry::formName(int index) const {
    const QWidget* w = at(index);
    return w ? w->objectName() : QString();
}

void QtFormRegistry::unloadForm(int index) {
    if (QWidget* w = at(index))
        w->close();
}
