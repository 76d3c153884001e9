#include "platform/forms/SelectAllText.h"

#include <QEvent>
#include <QLineEdit>
#include <QTimer>

namespace {
class SelectAllFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) {
            auto* box = qobject_cast<QLineEdit*>(watched);
            // Deferred: a mouse click that gave the focus would otherwise move the caret
            // right after the selection was made.
            if (box)
                QTimer::singleShot(0, box, [box] { SelectAllText(box); });
        }
        return false;
    }
};
} // namespace

void SelectAllText(QLineEdit* box) {
    if (box)
        box->setSelection(0, static_cast<int>(box->text().size()));
}

void SelectAllOnFocus(QLineEdit* box) {
    if (box)
        box->installEventFilter(new SelectAllFilter(box));
}
