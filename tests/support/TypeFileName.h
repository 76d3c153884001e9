#pragma once

#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>

// Types a name into Qt's own file dialog as the operator does, the dialog the active window and
// its name box holding the focus, and presses Return. A dialog that is still open after that is
// cancelled, so that the caller goes on.
inline void typeFileName(QFileDialog* dialog, const QString& name) {
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(box, nullptr);
    QApplication::setActiveWindow(dialog);
    box->setFocus();
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
    if (dialog->isVisible())
        dialog->reject();
}
