#pragma once

#include <cstdint>
#include <QByteArray>
#include <QString>

// What a TECO 7300CV reply says, once its CRC has been checked: the bytes are the slave
// address, the function code and the data, without the CRC.
struct TecoReply {
    enum class Kind {
        Bad,       // not an answer to the request: other address or function, wrong length
        Value,     // a register read (function 3)
        Written,   // the echo of a register write (function 6)
        Exception, // the drive refused the request
    };
    Kind kind = Kind::Bad;
    uint16_t value = 0;    // Value: the register; Written: the value echoed
    uint16_t reg = 0;      // Written: the register echoed
    uint8_t function = 0;  // Exception: the function code as sent back (request + 0x80)
    uint8_t exception = 0; // Exception: the drive's code
};

// Classifies a reply to a request of the given function (3 or 6) to slave 1.
TecoReply parseTecoReply(const QByteArray& reply, uint8_t requestFunction);

// The operator's text for an exception reply: the function line, when the function is known,
// and the meaning of the code.
QString tecoExceptionText(uint8_t function, uint8_t code);
