#pragma once

#include <QString>

// How a reply of the controller is read, whichever road brought it (serial packets, USB reports,
// a plug-in card's line). The board ends every reply with a carriage return; a line feed, alone
// or after it, is taken the same way. Every reply goes through ReplyText before anything compares
// or parses it, so that "$0" and "$0" followed by its line end are one answer.

// The text up to its first NUL (a reply buffer's filling).
QString TrimAtNull(const QString& text);

// The text without the line end (any run of carriage returns and line feeds at its end).
QString WithoutLineEnd(const QString& text);

// The reply's text: up to its first NUL, without its line end and without leading or trailing
// blanks.
QString ReplyText(const QString& raw);

// The board's motion status ("$" and a number; "$0": no move left to run). A reply that is not
// one, or whose number cannot be read, says nothing.
enum class MotionStatus { Idle, Pending, Unreadable };
MotionStatus ReadMotionStatus(const QString& reply);
