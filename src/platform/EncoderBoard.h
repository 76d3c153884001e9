#pragma once

#include <array>
#include <cstdint>

// The encoder tracking board: a plug-in board that counts the X (channel 1) and Z (channel 2)
// axis encoders on its own, independently of the motion controller. Counts are 32-bit signed
// encoder steps kept by the board between calls; a count set or cleared is what the next read
// returns until the axis moves.
class EncoderBoard {
public:
    static constexpr int16_t kChannelX = 1;
    static constexpr int16_t kChannelZ = 2;

    virtual ~EncoderBoard() = default;

    // Whether this system can reach such a board at all. Where it cannot, nothing that needs
    // the board runs: no synchronising, no readout, no encoder window sent to the controller.
    virtual bool supported() const = 0;
    // The driver information; the first value is the driver revision times ten.
    virtual std::array<int16_t, 4> trInfo() = 0;
    // Non-zero when a board answers at the I/O address.
    virtual int16_t trChk(int16_t address) = 0;
    virtual int32_t trReadPos(int16_t channel) = 0;
    virtual void trSetPos(int16_t channel, int32_t count) = 0;
    virtual void trClrPos(int16_t channel) = 0;
};

// Linux has no driver for the board, so none ever answers: the operator who set a board
// address in the machine settings is told the board is not found, and the counts read as 0.
class NoEncoderBoard final : public EncoderBoard {
public:
    bool supported() const override { return true; }
    std::array<int16_t, 4> trInfo() override { return {}; }
    int16_t trChk(int16_t) override { return 0; }
    int32_t trReadPos(int16_t) override { return 0; }
    void trSetPos(int16_t, int32_t) override {}
    void trClrPos(int16_t) override {}
};
