#pragma once

#include <QDialog>

class EncoderReadout;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimer;

// "Encoder DRO": the encoder tracking board's X and Z counts, five times a second, in program
// units or steps; Hold, Track and Clear; at closing the offer to use counts that moved.
class frmDRO final : public QDialog {
    Q_OBJECT
public:
    explicit frmDRO(EncoderReadout& readout, QWidget* owner = nullptr);

    QLabel *XReadout, *ZReadout;
    QRadioButton *optRealNumbers, *optSteps;
    QPushButton *cmdTrack, *cmdHold, *cmdClear, *cmdClose;
    QTimer* Timer1;

public slots:
    void done(int result) override;

private:
    void tick();

    EncoderReadout& readout_;
    bool closed_ = false;
};
