/*
 * Scripts the platform for tests: each call records what it was asked in a public list, then
 * answers from the front of a queue that the test filled beforehand. An empty queue gives the
 * default answer: the default button for message boxes, an empty name for file dialogs and false
 * for passwords. GetFileTimes answers from Times first and otherwise reads the real file.
 */
#include "common/FakePlatform.h"

#include "core/platform/FileTime.h"

#include <QFileInfo>
#include <stdexcept>

QString FakePlatform::DocumentsFolder() {
    // With DocumentsThrows set, the call throws std::runtime_error instead of returning Documents.
    if (DocumentsThrows)
        throw std::runtime_error("no documents folder");
    return Documents;
}

QString FakePlatform::AppDataFolder() {
    return AppData;
}

bool FakePlatform::AcquireSingleInstance(const QString&) {
    return InstanceFree;
}

BoxButton FakePlatform::MessageBox(BoxKind kind, const QString& caption, const QString& text,
                                   int buttons, BoxButton defaultButton) {
    Boxes.push_back({kind, caption, text, buttons, defaultButton});
    // The box is recorded before it is answered, so BoxTexts also lists boxes answered by their
    // default.
    if (!Answers.empty()) {
        const BoxButton b = Answers.front();
        Answers.pop_front();
        return b;
    }
    return defaultButton;
}

void FakePlatform::Beep(BeepSound sound) {
    Beeps.push_back(sound);
}

QString FakePlatform::OpenPictureFile(const QString& initialFolder, const QString&,
                                      const QString&) {
    DialogFolders << initialFolder;
    if (PictureFiles.empty())
        return {};
    const QString f = PictureFiles.front();
    PictureFiles.pop_front();
    return f;
}

void FakePlatform::ShellOpen(const QString& path) {
    ShellOpened << path;
}

bool FakePlatform::GetFileTimes(const QString& path, FileTimes& times) {
    // times is cleared first, so it holds all zeros whenever false is returned.
    times = {};
    // A scripted entry wins, even for a path that does not exist on disk.
    if (auto it = Times.find(path); it != Times.end()) {
        times = it->second;
        return true;
    }
    const QFileInfo info(path);
    // A folder or a missing path gives false.
    if (!info.exists() || !info.isFile())
        return false;
    times.Creation =
        ToDayCount(info.birthTime().isValid() ? info.birthTime() : info.lastModified());
    times.LastWrite = ToDayCount(info.lastModified());
    times.LastWriteUtcMs = info.lastModified().toMSecsSinceEpoch();
    times.LastAccess = ToDayCount(info.lastRead());
    return true;
}

QStringList FakePlatform::BoxTexts() const {
    QStringList out;
    for (const auto& b : Boxes)
        out << b.Text;
    return out;
}

namespace {

// Used by OpenFileName and SaveFileName: it returns the front answer and removes it, or an empty
// name once none are left.
QString NextAnswer(std::deque<QString>& answers) {
    if (answers.empty())
        return {};
    QString f = answers.front();
    answers.pop_front();
    return f;
}

} // namespace

QString FakePlatform::OpenFileName(const QString& initialFolder, const QString&, const QString&) {
    DialogFolders << initialFolder;
    return NextAnswer(OpenFiles);
}

QString FakePlatform::SaveFileName(const QString& initialFolder, const QString&, const QString&) {
    DialogFolders << initialFolder;
    return NextAnswer(SaveFiles);
}

QString FakePlatform::OpenPdfFile(const QString& initialFolder, const QString& filter,
                                  const QString&) {
    DialogFolders << initialFolder;
    PdfDialogFilters << filter;
    if (PdfFiles.empty())
        return {};
    const QString f = PdfFiles.front();
    PdfFiles.pop_front();
    return f;
}

// The question text is recorded either way. Once the scripted passwords run out, the call returns
// false and leaves password untouched.
bool FakePlatform::AskPassword(const QString&, const QString& text, QString& password) {
    PasswordQuestions << text;
    if (Passwords.empty())
        return false;
    password = Passwords.front();
    Passwords.pop_front();
    return true;
}
