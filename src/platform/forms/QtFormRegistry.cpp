#include "platform/forms/QtFormRegistry.h"

#include <QApplication>
#include <QWidget>

bool QtFormRegistry::isLoaded(const QString& formName) const {
    const auto widgets = QApplication::topLevelWidgets();
    for (const QWidget* w : widgets) {
        if (w->objectName().compare(formName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
