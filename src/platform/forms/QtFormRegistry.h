#pragma once

#include "platform/FormRegistry.h"

#include <QPointer>
#include <QWidget>
#include <vector>

// A window is loaded while a top-level widget with its form name as object name exists; menus,
// tooltips and other pop-ups are no windows. Unloading closes the window, which runs its own
// close handling (a window that deletes itself on close goes then).
class QtFormRegistry final : public FormRegistry {
public:
    bool isLoaded(const QString& formName) const override;
    int formCount() override;
    QString formName(int index) const override;
    void unloadForm(int index) override;

private:
    QWidget* at(int index) const;

    // The windows in the order this registry first saw them; refreshed by each count.
    std::vector<QPointer<QWidget>> seen_;
};
