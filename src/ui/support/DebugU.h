#pragma once

#include <QStringList>
#include <QWidget>

class QPlainTextEdit;

// The debug window: a read-only copy of every log line since it was created.
// Closing it only hides it; lines keep arriving.
class TDebugForm : public QWidget {
    Q_OBJECT
public:
    explicit TDebugForm(QWidget* parent = nullptr);
    ~TDebugForm() override;

    // Every line so far, one per paragraph, as the window shows them.
    QString Text();

    QPlainTextEdit* Memo1;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AddLine(const QString& line);
    void AddPendingLines();

    // Lines that arrived while the window was hidden: laying out text nobody
    // sees cost the start-up about a millisecond, so they are added in one
    // step when the window shows or its text is asked for.
    QStringList FPending;
};

extern TDebugForm* DebugForm;

// From now until the debug window is made, the log's lines are kept for it:
// the program makes it after the main window has shown, and it then starts
// with the lines it would have had if made at once.
void KeepLinesForDebugWindow();
// Stops keeping them and drops those kept (when the window was never made).
void DropKeptDebugLines();
