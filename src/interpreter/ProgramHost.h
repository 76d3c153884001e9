#pragma once

#include <cstdint>
#include <QString>

// What the program runner and the subprogram code use of the main window: the editor text and
// the loader operations that move the program between editor, file and line list. The line
// list itself is the shared ProgramText record.
class ProgramHost {
public:
    virtual ~ProgramHost() = default;
    // The editor's whole text with CR LF line ends.
    virtual QString editorText() const = 0;
    virtual void setEditorText(const QString& text) = 0;
    // Loads ProgramText::ProgramPath into the line list, and into the editor unless
    // skipDispLoad is non-zero. Returns 0, or the error number of a failed read (nothing in
    // the editor or the line list has changed then); the caller reports it.
    virtual int16_t load2(int16_t skipDispLoad) = 0;
    // Writes the editor text to ProgramPath; with reload 1 reloads the line list from it.
    // False when the file could not be written (already reported).
    virtual bool Save2(int16_t reload) = 0;
    // The save behind every Yes to a save question and behind the runner's copy. True only
    // when the editor text was written.
    virtual bool SmartSave(int16_t inPlace) = 0;
    // Adds one element to the line list; callers pass ProgramText::ProgramLineCapacity.
    virtual void AddProgramLine(int32_t& capacity) = 0;
    // Sets ProgramText::ShortFileName from a path.
    virtual void ExtractFilename(const QString& file) = 0;
    virtual void ShowProgramName() = 0;
};
