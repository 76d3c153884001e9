#pragma once

#include <functional>
#include <QDialog>

class QCheckBox;
class QPushButton;

// The warning that anti-virus software disturbs the motor timing. OK, Esc and the close box act
// alike: with the box ticked they ask, exactly once, that the warning be skipped from now on.
class frmAntiVirus final : public QDialog {
    Q_OBJECT
public:
    // `skipFutureMessages` rewrites os.dat; `owner` is the splash, whose place sets this one's.
    frmAntiVirus(std::function<void()> skipFutureMessages, QWidget* owner);

    void done(int result) override;

private:
    void queryUnload();

    std::function<void()> skipFutureMessages_;
    QCheckBox* chkAntiVirusMsg = nullptr;
    QPushButton* cmdOK = nullptr;
    bool runOnce_ = false;
};
