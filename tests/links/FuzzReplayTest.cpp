#include "links/PacketFrame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <QByteArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The fuzz target's own inputs, run in the ordinary build so that it stays built and working:
// a good exchange, each kind of bad one, and bytes that are only start bytes.
TEST(BoardReplyFuzzTarget, RunsOverTheKnownShapesOfReply) {
    const QByteArray good = packet::frame("E\x03") + packet::frame("E1,2,3,4,5") +
                            packet::frame("/\x03") + packet::frame("/3");
    const QByteArray inputs[] = {
        QByteArray(),
        QByteArray(1, char(3)) + good,
        QByteArray(1, char(0)) + good.left(good.size() / 2),
        QByteArray(1, char(7)) + QByteArray(300, char(0x81)),
        QByteArray(1, char(2)) + QByteArray("noise") + packet::frame("E\x0e"),
        QByteArray(1, char(5)) + packet::frame("Z\x03") + packet::frame("E1"),
        QByteArray(1, char(9)) + QByteArray(2000, 'x'),
    };
    for (const QByteArray& in : inputs)
        EXPECT_EQ(LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(in.constData()),
                                         size_t(in.size())),
                  0);
}
