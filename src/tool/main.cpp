// formdesigner-i18n: looks texts up exactly as the designer's runtime does,
// lists the languages that have catalogues, and embeds catalogues into a
// program file or lists those embedded in one.

#include "core/localisation/FileLocator.h"
#include "core/localisation/GNUGetTextU.h"
#include "core/localisation/GnuGettextInstance.h"
#include "core/localisation/MoFile.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <cstdio>
#include <optional>

using namespace GnuGettext;

namespace {

// Printed as it stands by --help; the error messages point the user to it.
const char* const Usage =
    "usage: formdesigner-i18n lookup [--dir DIR] [--lang CODE] [--domain NAME] [--program FILE]\n"
    "                                [--plural TEXT -n N] MSGID\n"
    "       formdesigner-i18n languages [--dir DIR] [--domain NAME] [--program FILE]\n"
    "       formdesigner-i18n embed PROGRAM ROOT\n"
    "       formdesigner-i18n list PROGRAM\n";

// A UsageError gets its own exit code and the "see --help" hint in main, separate from other
// failures.
struct UsageError : Exception {
    using Exception::Exception;
};

// The text goes out as UTF-8 bytes whatever the locale; no newline is added.
void Print(FILE* to, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), to);
}

// Boxes have no one to show them here: their texts go to standard error.
class ConsolePlatform : public Platform {
public:
    // Queries with no console meaning answer empty or false.
    QString DocumentsFolder() override { return {}; }
    QString AppDataFolder() override { return {}; }
    bool AcquireSingleInstance(const QString&) override { return true; }
    BoxButton MessageBox(BoxKind, const QString& caption, const QString& text, int,
                         BoxButton def) override {
        // The box becomes one "caption: text" line on standard error.
        Print(stderr, caption + QStringLiteral(": ") + text + QLatin1Char('\n'));
        // The default button is returned, so code that asks a question goes on as if it had been
        // confirmed by default.
        return def;
    }
    void Beep(BeepSound) override {}
    QString OpenPictureFile(const QString&, const QString&, const QString&) override { return {}; }
    void ShellOpen(const QString&) override {}
    bool GetFileTimes(const QString&, FileTimes&) override { return false; }
    QSize PrimaryScreenSize() override { return {}; }
};

// One command's options and its positional arguments, read by Qt's parser.
// Every option takes a value and may be given once; anything else starting
// with "-" (before "--") is refused.
class Options {
public:
    // valued holds names with their dashes, such as "--dir" or "-n"; each is registered by its
    // bare name and takes one value.
    Options(const QStringList& args, const QStringList& valued) {
        for (const QString& name : valued) {
            QCommandLineOption option(Bare(name));
            option.setValueName(QStringLiteral("VALUE"));
            FParser.addOption(option);
        }
        // "-n" is a one-letter option of its own, never letters run together.
        FParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        // Qt's parser reads the program's name first.
        if (!FParser.parse(QStringList{QStringLiteral("formdesigner-i18n")} + args))
            throw UsageError(FParser.errorText());
        // Qt's parser keeps every occurrence; a second value for the same name is refused here.
        // For example, "--lang de --lang fr" raises "option --lang given twice".
        for (const QString& name : FParser.optionNames())
            if (FParser.values(name).size() > 1)
                throw UsageError(QStringLiteral("option %1%2 given twice")
                                     .arg(name.size() == 1 ? "-" : "--", name));
    }
    QStringList positional() const { return FParser.positionalArguments(); }
    // nullopt means the option was not given at all, as distinct from being given with an empty
    // value.
    std::optional<QString> Value(const char* name) const {
        const QString key = Bare(QLatin1String(name));
        if (!FParser.isSet(key))
            return std::nullopt;
        return FParser.value(key);
    }

private:
    // An option's name as the parser knows it: without its dashes.
    static QString Bare(const QString& name) {
        // "--dir" becomes "dir" and "-n" becomes "n".
        return name.mid(name.startsWith(QLatin1String("--")) ? 2 : 1);
    }
    QCommandLineParser FParser;
};

QString Absolute(const QString& path) {
    // The path is made absolute against the working folder, and "." and ".." segments are removed.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString ExistingFile(const QString& path) {
    const QFileInfo info(path);
    // isFile is false both for a missing path and for a folder, so both give "no such file".
    if (!info.isFile())
        throw Exception(QStringLiteral("no such file: ") + path);
    return Absolute(path);
}

// Starts the runtime over PROGRAM (or this tool) and binds the domain to DIR.
void StartFor(const Options& o, const QString& domain) {
    // Without --program an empty path is passed to StartRuntime.
    const auto program = o.Value("--program");
    StartRuntime(program ? ExistingFile(*program) : QString());
    // --dir binds the domain only after the runtime has started, so it applies to the runtime just
    // begun.
    if (const auto dir = o.Value("--dir"))
        DefaultTranslator->bindtextdomain(domain, Absolute(*dir));
}

int Lookup(const QStringList& args) {
    // Every option listed here takes a value; an unlisted one makes the parser fail with a
    // UsageError.
    const Options o(args, {"--dir", "--lang", "--domain", "--program", "--plural", "-n"});
    if (o.positional().size() != 1)
        throw UsageError(QStringLiteral("lookup needs exactly one MSGID"));
    const QString domain = o.Value("--domain").value_or(QStringLiteral("default"));
    const auto plural = o.Value("--plural");
    const auto count = o.Value("-n");
    // A plural lookup needs both the plural text and the count; either one alone is refused.
    if (plural.has_value() != count.has_value())
        throw UsageError(QStringLiteral("--plural and -n go together"));
    qint32 n = 0;
    if (count) {
        bool ok = false;
        // n is parsed here, before the runtime starts, so a bad count fails without starting it.
        n = count->toInt(&ok);
        if (!ok)
            throw UsageError(QStringLiteral("-n needs a whole number, not ") + *count);
    }
    StartFor(o, domain);
    // The language is set after StartFor, so it applies to the translator that StartFor set up.
    if (const auto lang = o.Value("--lang"))
        DefaultTranslator->UseLanguage(*lang);
    const QString msgId = o.positional().front();
    // With --plural the count picks the singular or plural form through dngettext; otherwise a
    // plain dgettext lookup is made.
    const QString result = plural ? DefaultTranslator->dngettext(domain, msgId, *plural, n)
                                  : DefaultTranslator->dgettext(domain, msgId);
    Print(stdout, result + QLatin1Char('\n'));
    return 0;
}

int Languages(const QStringList& args) {
    const Options o(args, {"--dir", "--domain", "--program"});
    if (!o.positional().isEmpty())
        throw UsageError(QStringLiteral("languages takes no argument ") + o.positional().front());
    const QString domain = o.Value("--domain").value_or(QStringLiteral("default"));
    StartFor(o, domain);
    QStringList codes;
    // Each code is printed on its own line; an empty list prints nothing and still returns 0.
    DefaultTranslator->GetListOfLanguages(domain, codes);
    for (const QString& c : codes)
        Print(stdout, c + QLatin1Char('\n'));
    return 0;
}

// Writes 8 bytes, the lowest first: 0x0102 becomes 02 01 00 00 00 00 00 00.
void AppendInt64(QByteArray& to, qint64 value) {
    for (int i = 0; i < 8; ++i)
        to.append(char(quint64(value) >> (8 * i)));
}

int Embed(const QStringList& args) {
    // embed and list take no options, only positional arguments.
    const Options o(args, {});
    if (o.positional().size() != 2)
        throw UsageError(QStringLiteral("embed needs PROGRAM and ROOT"));
    const QString program = ExistingFile(o.positional()[0]);
    const QString root = Absolute(o.positional()[1]);
    if (!QFileInfo(root).isDir())
        throw Exception(QStringLiteral("no such folder: ") + root);

    // Every locale/{code}/LC_MESSAGES/*.mo below ROOT, each checked to be a catalogue.
    QStringList names;
    const QDir locale(root + QStringLiteral("/locale"));
    // Language folders and catalogue files are taken in name order, so the same ROOT always gives
    // the same block.
    for (const QString& code : locale.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir messages(locale.filePath(code) + QStringLiteral("/LC_MESSAGES"));
        for (const QString& mo :
             messages.entryList({QStringLiteral("*.mo")}, QDir::Files, QDir::Name)) {
            const QString path = messages.filePath(mo);
            // Constructed only for its check; the object is not used afterwards.
            TMoFile check(path, 0, 0, true);
            // Names are stored relative to ROOT, such as "locale/de/LC_MESSAGES/default.mo".
            names << QDir(root).relativeFilePath(path);
        }
    }
    if (names.isEmpty())
        throw Exception(QStringLiteral("no catalogues found in ") + root +
                        QStringLiteral("/locale/*/LC_MESSAGES/"));

    QFile in(program);
    if (!in.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("cannot read ") + program);
    {
        const auto found = TFileLocator::FindSignaturePositions(
            {TFileLocator::BeginMarker(), TFileLocator::EndMarker()}, in);
        // A positive position for either marker means a block is already there; a second one is
        // refused.
        if (found[0] > 0 || found[1] > 0)
            throw Exception(program + QStringLiteral(" already holds embedded catalogues"));
    }
    const qint64 programSize = in.size();
    // Every stored offset counts from base, the old end of the program plus MarkerLength.
    const qint64 base = programSize + TFileLocator::MarkerLength;

    QByteArray block = TFileLocator::BeginMarker();
    std::vector<std::pair<qint64, qint64>> records; // offset relative to base, size
    for (const QString& name : names) {
        QFile mo(root + QLatin1Char('/') + name);
        if (!mo.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("cannot read ") + mo.fileName());
        const QByteArray data = mo.readAll();
        // The offset is where this catalogue's data will start in the finished file, minus base.
        records.emplace_back(programSize + block.size() - base, data.size());
        block += data;
    }
    // The directory starts right after the last catalogue's data; its offset is written near the
    // end so a reader can find the directory.
    const qint64 firstEntry = programSize + block.size() - base;
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QByteArray name = names[i].toUtf8();
        const qint64 entry = programSize + block.size();
        // Each entry is three 8-byte numbers (24 bytes) followed by the name, so the next entry
        // starts at entry + 24 + name length: a 32-byte name puts the next entry 56 bytes on.
        AppendInt64(block, entry + 24 + name.size() - base); // the following entry
        AppendInt64(block, records[size_t(i)].first);
        AppendInt64(block, records[size_t(i)].second);
        block += name;
    }
    // The last entry's link points here, and the 8-byte zero written here ends the chain.
    AppendInt64(block, 0); // end of the directory
    AppendInt64(block, firstEntry);
    block += TFileLocator::EndMarker();

    // Captured before the save, because QSaveFile writes a new file that would not keep the
    // program's permissions.
    const QFile::Permissions permissions = QFileInfo(program).permissions();
    QSaveFile out(program);
    if (!out.open(QIODevice::WriteOnly))
        throw Exception(QStringLiteral("cannot write ") + program);
    // The search for markers moved the read position, so reading restarts from the beginning.
    if (!in.seek(0))
        throw Exception(QStringLiteral("cannot read ") + program);
    while (!in.atEnd()) {
        // The copy runs in 1 MiB chunks; an empty chunk before the end counts as a failure, so a
        // read error cannot loop forever.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size())
            throw Exception(QStringLiteral("cannot copy ") + program);
    }
    // The old program is replaced only once the copy and the block have both been written in full.
    if (out.write(block) != block.size() || !out.commit())
        throw Exception(QStringLiteral("cannot write ") + program);
    // Restored after the commit, so the program keeps its mode, such as being executable.
    QFile::setPermissions(program, permissions);
    for (const QString& name : names)
        Print(stdout, name + QLatin1Char('\n'));
    return 0;
}

int List(const QStringList& args) {
    const Options o(args, {});
    if (o.positional().size() != 1)
        throw UsageError(QStringLiteral("list needs PROGRAM"));
    // List reads the block back through the locator and prints name, offset and size, separated by
    // tabs, one catalogue per line.
    TFileLocator locator(ExistingFile(o.positional()[0]));
    locator.Analyze();
    for (const auto& [name, info] : locator.EmbeddedFiles())
        Print(stdout, QStringLiteral("%1\t%2\t%3\n").arg(name).arg(info.offset).arg(info.size));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    ConsolePlatform console;
    // Boxes shown by the runtime come to standard error through this platform object for the whole
    // run.
    SetPlatform(&console);
    // Log lines go to standard error, because no log file is named here.
    SetDebugLogLineSink([](const QString& line) { Print(stderr, line + QLatin1Char('\n')); });
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // 1 stays the exit code for any failure that is not a usage error.
    int rc = 1;
    try {
        if (args.isEmpty())
            throw UsageError(QStringLiteral("no command given"));
        const QString command = args.takeFirst();
        if (command == QLatin1String("lookup"))
            rc = Lookup(args);
        else if (command == QLatin1String("languages"))
            rc = Languages(args);
        else if (command == QLatin1String("embed"))
            rc = Embed(args);
        else if (command == QLatin1String("list"))
            rc = List(args);
        else if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
            std::fputs(Usage, stdout);
            rc = 0;
        } else
            throw UsageError(QStringLiteral("unknown command ") + command);
    } catch (const UsageError& e) {
        Print(stderr, QStringLiteral("formdesigner-i18n: ") + e.Message() +
                          QStringLiteral(" (see --help)\n"));
        rc = 2;
    } catch (const Exception& e) {
        Print(stderr, QStringLiteral("formdesigner-i18n: ") + e.Message() + QLatin1Char('\n'));
        rc = 1;
    } catch (const std::exception& e) {
        Print(stderr, QStringLiteral("formdesigner-i18n: ") + QString::fromUtf8(e.what()) +
                          QLatin1Char('\n'));
        rc = 1;
    }
    // Every branch ends here, after an error as well, so the runtime is stopped and the sink and
    // platform are cleared before the local console object is destroyed.
    StopRuntime();
    SetDebugLogLineSink({});
    SetPlatform(nullptr);
    return rc;
}
