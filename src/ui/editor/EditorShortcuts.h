#pragma once

class TMainForm;

// The main window's keyboard: Ctrl+O, Ctrl+S, Ctrl+Z, Ctrl+Shift+Z and
// Ctrl+Y, F1, Ctrl+F, the zoom keys, Escape and Delete, as actions of the
// window (UndoAction and RedoAction among them), and the buttons' tool tips
// naming them. They work wherever the focus is, except that a text box being
// typed in keeps its own editing keys.
void AddEditorShortcuts(TMainForm* form);

// Appends each button's shortcut to its (translated) tool tip.
void AddShortcutsToToolTips(TMainForm* form);
