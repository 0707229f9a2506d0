#pragma once

class Session;
class TMainForm;

// The program's windows, each created once, in start-up order. The main
// window comes first; the other windows (debug, country, configuration
// selection, notice, image list, help) follow with CreateDialogs, which the
// main window calls once it has painted itself, and which whatever needs one
// of them earlier calls first. Only the main window is shown (by the caller).
TMainForm* CreateMainWindows(Session& session);
// Creates the other windows when they do not exist yet; the debug window
// starts with the lines logged since the main window was made, and the country
// dialog and the help window join the windows that LoadLanguage translates.
void CreateDialogs(Session& session);
// Both of the above, for a caller that wants every window at once (the
// other windows are made anew even if some exist).
TMainForm* CreateWindows(Session& session);
// Destroys them again: the main window first, then the dialogs.
void DestroyWindows(TMainForm* mainForm);
