#pragma once

#include "interpreter/MetaCommandReader.h"
#include "platform/OperatorPrompts.h"

#include <QString>

class ProgramVariables;
class UnitConversion;
struct MachineSettings;
struct PartSetup;
struct ToolTable;

// The meta-command lines of a part program ("/*  {KEY}:  value"): read while a program loads
// into the part setup, the units, the program variables and, when the operator agrees, the tool
// table.
class MetaCommands final : public MetaCommandReader {
public:
    MetaCommands(PartSetup& part, MachineSettings& settings, ToolTable& tools,
                 UnitConversion& units, ProgramVariables& vars, OperatorPrompts& prompts);

    // One upper-cased "/" line. True when a part-setup key changed a value. The tool question
    // is asked only while toolPromptShown is false; its answer is kept for later loads.
    bool ParseMetaLine(const QString& text, bool& toolPromptShown);
    // The loader's entry: as ParseMetaLine, the changes gathered in PartSetupChanged.
    void ParseMetaCommands(const QString& line, bool& toolPromptShown) override;

    bool PartSetupChanged = false;

private:
    void readToolLine(const QString& text, qsizetype keyAt);

    PartSetup& part_;
    MachineSettings& settings_;
    ToolTable& tools_;
    UnitConversion& units_;
    ProgramVariables& vars_;
    OperatorPrompts& prompts_;
    MsgAnswer toolAnswer_ = AnswerNo;
};

// Puts "/*  " + metaLine into the program head, replacing the line of the same key ("{TOOL}"
// lines by tool number) or after the meta lines before it; the head ends at the first G or M
// line.
void WriteMetaCommand(const QString& metaLine, QString& programText);
// Removes every "{TOOL}" meta line.
void RemoveToolMetaCommands(QString& programText);
// Marks tools 1 to 99 unused.
void ClearToolsUsed(ToolTable& tools);
// The "{TOOL}:  #" meta line of a tool, as the tool chest and the jog window write it.
QString ToolMetaLine(const ToolTable& tools, int tool);
