#pragma once

class QLineEdit;

// Selects the whole text of an entry box so that typing replaces it.
void SelectAllText(QLineEdit* box);

// Makes a box select its whole text whenever it gets the focus, as every entry box of the
// dialogs does.
void SelectAllOnFocus(QLineEdit* box);
