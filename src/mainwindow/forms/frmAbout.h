#pragma once

#include <QDialog>

class QLabel;

// "Application Information": program name, version, description, the controller's driver or
// firmware text, two pictures and a notice. Closed by OK, Enter, Escape or the close box.
class frmAbout final : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString version;  // lblVersion
        QString driver;   // lblHVDrvRev
        QString logoPath; // picture files; a missing one leaves its place empty
        QString productPath;
    };
    frmAbout(const Texts& texts, QWidget* owner);

private:
    QLabel* picture(const char* name, const QString& path);
};
