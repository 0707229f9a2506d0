#include "ui/support/DebugU.h"

#include "core/localisation/Translate.h"
#include "core/support/DebugLog.h"

#include <QMutex>
#include <QPlainTextEdit>
#include <QThread>
#include <QVBoxLayout>

#include <utility>

TDebugForm* DebugForm = nullptr;

namespace {
// Lines logged before the window existed; the log is written from any thread.
QMutex KeptLinesLock;
QStringList KeptLines;

QStringList TakeKeptLines() {
    QMutexLocker lock(&KeptLinesLock);
    return std::exchange(KeptLines, {});
}
} // namespace

void KeepLinesForDebugWindow() {
    SetDebugLogWindowSink([](const QString& line) {
        QMutexLocker lock(&KeptLinesLock);
        KeptLines << line;
    });
}

void DropKeptDebugLines() {
    SetDebugLogWindowSink({});
    TakeKeptLines();
}

TDebugForm::TDebugForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("DebugForm"));
    setWindowTitle(QStringLiteral(N_("DebugForm")));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Memo1);
    resize(635, 299);
    move(0, 0);
    SetDebugLogWindowSink([this](const QString& line) { AddLine(line); });
    // After the sink is ours: no line can fall between the two.
    FPending = TakeKeptLines();
}

TDebugForm::~TDebugForm() {
    SetDebugLogWindowSink({});
}

QString TDebugForm::Text() {
    AddPendingLines();
    return Memo1->toPlainText();
}

void TDebugForm::showEvent(QShowEvent* event) {
    AddPendingLines();
    QWidget::showEvent(event);
}

void TDebugForm::AddLine(const QString& line) {
    // The log is written from any thread; the window's lines are kept on its own.
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, line] { AddLine(line); }, Qt::QueuedConnection);
        return;
    }
    if (isVisible())
        Memo1->appendPlainText(line);
    else
        FPending << line;
}

void TDebugForm::AddPendingLines() {
    if (FPending.isEmpty())
        return;
    // A line break inside a text starts a paragraph either way, so one
    // joined text gives the paragraphs the single lines would have.
    const QString text = FPending.join(QLatin1Char('\n'));
    FPending.clear();
    Memo1->appendPlainText(text);
}
