#pragma once

#include <QList>
#include <QString>

class QObject;

// English name of a language code: an exact, case-sensitive match against the
// table; anything else is "English".
QString LanguageDisplayName(const QString& Code);

// The windows that LoadLanguage translates, in order: the window layer hands
// over the main window (an empty list once it is gone), and adds the country
// dialog and the help window when it makes them.
void SetLanguageWindows(const QList<QObject*>& Windows);
// Adds a window at the end of that list. Made after LoadLanguage has run, it
// is translated at once, unless an error ended the sequence before it.
void AddLanguageWindow(QObject* Window);

// Logs the name of the language (a code) and translates the windows handed
// over, in order; the first error ends the sequence, and the windows after it
// (those added later too) stay English.
void LoadLanguage(const QString& language);
