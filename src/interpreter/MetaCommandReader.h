#pragma once

#include <QString>

// Reads one meta-command line of a part program (a line that begins with "/") while the
// program loads: part setup, units, variables and tool data. The line comes upper-cased.
// `toolPromptShown` is the main window's flag: the reader asks its tool question only while it
// is false and then sets it.
class MetaCommandReader {
public:
    virtual ~MetaCommandReader() = default;
    virtual void ParseMetaCommands(const QString& line, bool& toolPromptShown) = 0;
};

// Until the meta-command decoder is connected, meta-command lines load as plain lines.
class IgnoreMetaCommands final : public MetaCommandReader {
public:
    void ParseMetaCommands(const QString&, bool&) override {}
};
