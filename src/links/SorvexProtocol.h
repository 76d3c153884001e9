#pragma once

#include <QByteArray>
#include <QString>

// The Sorvex drive's ASCII frames: "::", station "01", "?1", the command letters, the
// sub-command, its data and payload, two hexadecimal check characters and a carriage return.
namespace sorvex {

// The two check characters over the station up to the end of the payload.
QByteArray checkOf(const QByteArray& summed);

// CLC with two digits: run, stop and reset commands.
QByteArray controlFrame(int first, int second);
// FVW: a drive parameter (three digits) and its value right-aligned in six characters; an
// empty frame when either does not fit.
QByteArray paramWriteFrame(const QString& parameter, const QString& value);
QByteArray paramReadFrame(const QString& parameter);
// SMR with the monitor number (one character).
QByteArray monitorReadFrame(const QString& monitor);

struct Reply {
    enum class Kind {
        Data,    // an echoed command with its data
        Error,   // "%" at position 5: the drive reports an error code
        Failure, // nothing known: no reply, a cut reply, or noise
    };
    Kind kind = Kind::Failure;
    QString text;    // the reply from its "::" on
    QString command; // the echoed command and sub-command, e.g. "SMR"
    QString data;    // the command's data (the value read, or the echoed digits)
    int errorCode = 0;
};

// True when the bytes hold a whole reply: a carriage return at index 5 or later.
bool replyComplete(const QByteArray& bytes);
Reply parseReply(const QByteArray& bytes);

// The operator's text for an error code; overCurrent tells whether it is of the over-current
// class, for which a lower gear helps.
QString errorText(int code, bool& overCurrent);

} // namespace sorvex
