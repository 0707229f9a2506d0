/*
 * Runs the built i18n tool as a separate process against a temporary packaging root and checks its
 * subcommands. embed appends catalogues to a copy of the designer, and list reports that appended
 * layout. lookup translates from embedded or folder catalogues, taking the language from --lang or
 * the environment, and languages lists what it finds. SetUp builds the files for each test, and
 * RunTool starts the tool with a controlled environment and collects its exit code and both output
 * streams. Bad input must fail with exactly one prefixed error line and leave the program file
 * unchanged.
 */
#include "common/LocalisationTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;

namespace {

// Code stays -1 when the tool did not finish normally, so any check on it then fails.
struct Result {
    int Code = -1;
    QString Out;
    QString Err;
    // Splits standard error on LF and drops empty pieces, so a trailing newline does not count as
    // an extra line.
    QStringList ErrLines() const { return Err.split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
};

// Runs the tool; Env changes the environment (a null value removes the variable).
Result RunTool(const QStringList& args,
               const std::vector<std::pair<QString, const char*>>& env = {}) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    // LANGUAGE is removed from every run so that a value inherited from the caller's environment
    // cannot change the language the tests see.
    e.remove(QStringLiteral("LANGUAGE"));
    for (const auto& [name, value] : env) {
        // A null value removes the variable rather than setting it to an empty string.
        if (value)
            e.insert(name, QString::fromUtf8(value));
        else
            e.remove(name);
    }
    p.setProcessEnvironment(e);
    // KFD_I18N_TOOL must expand to a string literal, as QStringLiteral requires.
    p.start(QStringLiteral(KFD_I18N_TOOL), args);
    Result r;
    // A run that does not finish within 60 seconds, or that crashes, is recorded as a test failure
    // and killed, and the empty Result with Code -1 is returned.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) {
        ADD_FAILURE() << "the tool did not finish: " << args.join(' ').toStdString();
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.Code = p.exitCode();
    // Both streams are decoded as UTF-8 so that translated text such as umlauts compares
    // correctly.
    r.Out = QString::fromUtf8(p.readAllStandardOutput());
    r.Err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// A packaging root with catalogues in locale/*/LC_MESSAGES, and a copy of the
// built designer in a folder of its own with nothing beside it.
class ToolTest : public ::testing::Test {
protected:
    // QTemporaryDir removes its contents when the fixture is destroyed, so each test starts with a
    // fresh root and a fresh program copy.
    QTemporaryDir Dir;
    QString Root, AppDir, Program;
    QByteArray De, Pl;

    void SetUp() override {
        Root = Dir.filePath(QStringLiteral("root"));
        AppDir = Dir.filePath(QStringLiteral("app"));
        Program = AppDir + QStringLiteral("/DralFormDesigner");
        // The compiled bytes are kept so that the embedded data can later be compared byte for
        // byte against them.
        De = CompileCatalogue(GermanPo());
        Pl = CompileCatalogue(PolishPo());
        ASSERT_FALSE(De.isEmpty());
        ASSERT_FALSE(Pl.isEmpty());
        WriteFile(Root + QStringLiteral("/locale/de/LC_MESSAGES/default.mo"), De);
        WriteFile(Root + QStringLiteral("/locale/pl/LC_MESSAGES/default.mo"), Pl);
        // The Polish help domain reuses the German catalogue, which is why a help lookup in pl
        // later returns German text. notes.txt is not a .mo file and must not appear among the
        // embedded entries.
        WriteFile(Root + QStringLiteral("/locale/pl/LC_MESSAGES/help.mo"), De);
        WriteFile(Root + QStringLiteral("/locale/pl/LC_MESSAGES/notes.txt"), "not a catalogue");
        QDir().mkpath(AppDir);
        // The copy lives in its own folder so that no locale folder beside it can supply a
        // translation.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KFD_DESIGNER), Program));
    }
};

} // namespace

TEST_F(ToolTest, EmbedThenListThenLookupFromTheEmbeddedCatalogues) {
    const QByteArray original = ReadFile(Program);
    ASSERT_FALSE(original.isEmpty());
    const Result embed = RunTool({QStringLiteral("embed"), Program, Root});
    ASSERT_EQ(embed.Code, 0) << embed.Err.toStdString();
    EXPECT_EQ(embed.Out, QStringLiteral("locale/de/LC_MESSAGES/default.mo\n"
                                        "locale/pl/LC_MESSAGES/default.mo\n"
                                        "locale/pl/LC_MESSAGES/help.mo\n"));
    const QByteArray packed = ReadFile(Program);
    EXPECT_TRUE(packed.startsWith(original)) << "the program's own bytes are kept";
    EXPECT_TRUE(QFileInfo(Program).isExecutable());

    // The appended block, read here from the layout itself.
    const QByteArray tail = packed.mid(original.size());
    ASSERT_TRUE(tail.startsWith(BeginMarkerBytes()));
    ASSERT_TRUE(tail.endsWith(EndMarkerBytes()));
    // Offsets in the block are taken relative to base, 39 bytes past the end of the original
    // program. The last 39 bytes are treated as the end marker, and the 8 bytes before it give the
    // first entry's relative offset.
    const qint64 base = original.size() + 39;
    // Reads a little-endian 64-bit value: the loop starts at the highest byte and shifts each
    // lower byte in, so bytes 01 02 followed by zeros give 0x0201 = 513.
    auto int64At = [&](qint64 pos) {
        quint64 v = 0;
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | uchar(packed.at(pos + i));
        return qint64(v);
    };
    const qint64 endMarker = packed.size() - 39;
    qint64 entry = base + int64At(endMarker - 8);
    QStringList layout;
    // Each entry holds, as eight-byte values, the next entry's relative offset, the data's
    // relative offset and the data size, followed by the name up to the next entry. A next of zero
    // ends the chain, and the guard stops a looping chain after ten entries.
    for (int guard = 0; guard < 10; ++guard) {
        const qint64 next = int64At(entry);
        if (next == 0)
            break;
        const qint64 offset = base + int64At(entry + 8);
        const qint64 size = int64At(entry + 16);
        // The name runs from byte 24 of the entry up to the next entry, and trimmed removes any
        // whitespace around it.
        const QString name =
            QString::fromUtf8(packed.mid(entry + 24, base + next - entry - 24)).trimmed();
        layout << QStringLiteral("%1\t%2\t%3").arg(name).arg(offset).arg(size);
        const QByteArray data = packed.mid(offset, size);
        // Only the Polish default catalogue holds the Polish bytes; the German default and Polish
        // help entries both hold the German ones.
        EXPECT_EQ(data, name.endsWith(QLatin1String("pl/LC_MESSAGES/default.mo")) ? Pl : De)
            << name.toStdString();
        entry = base + next;
    }
    ASSERT_EQ(layout.size(), 3);

    const Result list = RunTool({QStringLiteral("list"), Program});
    ASSERT_EQ(list.Code, 0) << list.Err.toStdString();
    // list must print, in chain order, one tab-separated line per entry with the name, absolute
    // file offset and size, exactly as decoded above.
    EXPECT_EQ(list.Out, layout.join(QLatin1Char('\n')) + QLatin1Char('\n'));

    // Nothing lies beside the copy: every translation comes out of the program file.
    ASSERT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("/locale")));
    // The log names paths under the program's absolute folder even though no such files exist,
    // because the data comes from the program file itself.
    const QString appDir = QDir(AppDir).absolutePath();
    Result r = RunTool({QStringLiteral("lookup"), QStringLiteral("--program"), Program,
                        QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("Open")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Öffnen\n"));
    EXPECT_TRUE(r.ErrLines().contains(
        QStringLiteral("DEBUG3: Domain default will attempt to use this embedded file: ") + appDir +
        QStringLiteral("/locale/de/LC_MESSAGES/default.mo")))
        << r.Err.toStdString();

    // The regional fallback, with both of its lines on standard error.
    r = RunTool({QStringLiteral("lookup"), QStringLiteral("--program"), Program,
                 QStringLiteral("--lang"), QStringLiteral("de_AT"),
                 QStringLiteral("Line one\nLine two")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // An LF in the looked-up text comes out as CR LF, followed by the tool's own LF; the
    // untranslated case below shows the same.
    EXPECT_EQ(r.Out, QStringLiteral("Zeile eins\r\nZeile zwei\n"));
    const QStringList lines = r.ErrLines();
    // de_AT has no catalogue, so the log must report it missing and, on the very next line, fall
    // back to the language part de.
    const qsizetype missing = lines.indexOf(
        QStringLiteral(
            "DEBUG3: Domain default: File does not exist, neither embedded or in file system: ") +
        appDir + QStringLiteral("/locale/de_AT/LC_MESSAGES/default.mo"));
    ASSERT_GE(missing, 0) << r.Err.toStdString();
    EXPECT_EQ(lines.value(missing + 1),
              QStringLiteral("DEBUG3: Domain default will attempt to use this file: ") + appDir +
                  QStringLiteral("/locale/de/LC_MESSAGES/default.mo"));

    // Plural forms of the embedded Polish catalogue.
    for (const auto& [n, form] : std::vector<std::pair<const char*, const char*>>{
             {"1", "plik"}, {"22", "pliki"}, {"12", "plików"}, {"-3", "pliki"}}) {
        // With n = 1 the lookup gives the singular, 22 and -3 give pliki, and 12 gives plików. The
        // form therefore depends on the last digits of the count, and a negative count must be
        // handled too.
        r = RunTool({QStringLiteral("lookup"), QStringLiteral("--program"), Program,
                     QStringLiteral("--lang"), QStringLiteral("pl"), QStringLiteral("--plural"),
                     QStringLiteral("files"), QStringLiteral("-n"), QString::fromUtf8(n),
                     QStringLiteral("file")});
        ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
        EXPECT_EQ(r.Out, QString::fromUtf8(form) + QLatin1Char('\n')) << n;
    }
    // Another domain, and a text the catalogue lacks.
    r = RunTool({QStringLiteral("lookup"), QStringLiteral("--program"), Program,
                 QStringLiteral("--lang"), QStringLiteral("pl"), QStringLiteral("--domain"),
                 QStringLiteral("help"), QStringLiteral("Open file")});
    // The pl help domain holds the German catalogue copied in SetUp, hence the German output.
    EXPECT_EQ(r.Out, QStringLiteral("Datei öffnen\n"));
    r = RunTool({QStringLiteral("lookup"), QStringLiteral("--program"), Program,
                 QStringLiteral("--lang"), QStringLiteral("pl"), QStringLiteral("Not there\n")});
    // A text the catalogue lacks is not an error: the msgid itself comes back, its LF turned into
    // CR LF.
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out, QStringLiteral("Not there\r\n\n"));

    // Languages: the embedded ones, and those of a folder on disk.
    r = RunTool({QStringLiteral("languages"), QStringLiteral("--program"), Program});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    // Only de and pl hold a default catalogue, whereas help exists just for pl.
    EXPECT_EQ(r.Out, QStringLiteral("de\npl\n"));
    r = RunTool({QStringLiteral("languages"), QStringLiteral("--program"), Program,
                 QStringLiteral("--domain"), QStringLiteral("help")});
    EXPECT_EQ(r.Out, QStringLiteral("pl\n"));
    // A folder's language directory names come out in lower case, so SV_fi is listed as sv_fi.
    WriteFile(Dir.filePath(QStringLiteral("disk/SV_fi/LC_MESSAGES/default.mo")), De);
    r = RunTool({QStringLiteral("languages"), QStringLiteral("--dir"),
                 Dir.filePath(QStringLiteral("disk"))});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("sv_fi\n"));

    // A program that already holds catalogues is not packed twice.
    r = RunTool({QStringLiteral("embed"), Program, Root});
    // A second embed must be refused, and the check that follows shows the file is left byte for
    // byte as it was.
    EXPECT_NE(r.Code, 0);
    EXPECT_EQ(ReadFile(Program), packed);
}

TEST_F(ToolTest, LookupInAFolderAndTheLanguageFromTheEnvironment) {
    const QString locale = Root + QStringLiteral("/locale");
    // The tool's log lines use the absolute form of the folder, so the checks below compare
    // against it.
    const QString folder = QDir(locale).absolutePath();
    // --lang given: the code as it stands.
    Result r = RunTool({QStringLiteral("lookup"), QStringLiteral("--dir"), locale,
                        QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("Open")});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Öffnen\n"));

    // No --lang: LANG, cut at its encoding.
    r = RunTool({QStringLiteral("lookup"), QStringLiteral("--dir"), locale, QStringLiteral("Open")},
                {{QStringLiteral("LANG"), "de_CH.UTF-8"}, {QStringLiteral("LC_ALL"), nullptr}});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Öffnen\n"));
    // The log names the de_CH path with the .UTF-8 part cut off, before the German text is found.
    EXPECT_TRUE(r.Err.contains(folder + QStringLiteral("/de_CH/LC_MESSAGES/default.mo")))
        << r.Err.toStdString();

    // No LANG: the platform locale's language and country.
    r = RunTool({QStringLiteral("lookup"), QStringLiteral("--dir"), locale, QStringLiteral("Open")},
                {{QStringLiteral("LANG"), nullptr},
                 {QStringLiteral("LC_ALL"), "pl_PL.UTF-8"},
                 {QStringLiteral("LC_MESSAGES"), nullptr}});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Otwórz\n"));
    EXPECT_TRUE(r.Err.contains(folder + QStringLiteral("/pl_PL/LC_MESSAGES/default.mo")))
        << r.Err.toStdString();

    // With the C locale no catalogue exists, so the text comes back untranslated and an ERROR line
    // names the C path. The exit code is still zero.
    r = RunTool({QStringLiteral("lookup"), QStringLiteral("--dir"), locale, QStringLiteral("Open")},
                {{QStringLiteral("LANG"), nullptr},
                 {QStringLiteral("LC_ALL"), "C"},
                 {QStringLiteral("LC_MESSAGES"), nullptr}});
    ASSERT_EQ(r.Code, 0) << r.Err.toStdString();
    EXPECT_EQ(r.Out, QStringLiteral("Open\n"));
    EXPECT_TRUE(
        r.ErrLines().contains(QStringLiteral("ERROR: Domain default failed to locate the file: ") +
                              folder + QStringLiteral("/C/LC_MESSAGES/default.mo")))
        << r.Err.toStdString();
}

// Every case must exit non-zero, print nothing on standard output, and write exactly one
// LF-terminated error line that starts with the tool's name.
TEST_F(ToolTest, BadInputGivesOneErrorLineAndAFailingExit) {
    const QString missing = Dir.filePath(QStringLiteral("missing"));
    const QString garbageRoot = Dir.filePath(QStringLiteral("garbage"));
    WriteFile(garbageRoot + QStringLiteral("/locale/de/LC_MESSAGES/default.mo"),
              "this is no catalogue at all");
    const QString emptyRoot = Dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(emptyRoot);
    const QString lookup = QStringLiteral("lookup");
    // The cases cover a missing or unknown subcommand, missing or extra operands, unknown or
    // repeated options, and --plural without -n or the reverse. They also cover a non-numeric
    // count, missing paths, a folder given where a program is wanted, an empty root, and a root
    // whose only catalogue is invalid.
    const std::vector<QStringList> cases = {
        {},
        {QStringLiteral("frobnicate")},
        {lookup},
        {lookup, QStringLiteral("one"), QStringLiteral("two")},
        {lookup, QStringLiteral("--bogus"), QStringLiteral("x"), QStringLiteral("Open")},
        {lookup, QStringLiteral("--lang")},
        {lookup, QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("--lang"),
         QStringLiteral("pl"), QStringLiteral("Open")},
        {lookup, QStringLiteral("--plural"), QStringLiteral("files"), QStringLiteral("file")},
        {lookup, QStringLiteral("-n"), QStringLiteral("3"), QStringLiteral("file")},
        {lookup, QStringLiteral("--plural"), QStringLiteral("files"), QStringLiteral("-n"),
         QStringLiteral("many"), QStringLiteral("file")},
        {lookup, QStringLiteral("--program"), missing, QStringLiteral("Open")},
        {QStringLiteral("languages"), QStringLiteral("extra")},
        {QStringLiteral("languages"), QStringLiteral("--program"), missing},
        {QStringLiteral("list")},
        {QStringLiteral("list"), missing},
        {QStringLiteral("list"), Root},
        {QStringLiteral("embed"), Program},
        {QStringLiteral("embed"), missing, Root},
        {QStringLiteral("embed"), Program, missing},
        {QStringLiteral("embed"), Program, emptyRoot},
        {QStringLiteral("embed"), Program, garbageRoot},
    };
    // Several cases run embed against Program, so the bytes are taken before the loop and compared
    // once after it.
    const QByteArray before = ReadFile(Program);
    for (const QStringList& args : cases) {
        const Result r = RunTool(args);
        const std::string what = args.join(QLatin1Char(' ')).toStdString();
        EXPECT_NE(r.Code, 0) << what;
        EXPECT_TRUE(r.Out.isEmpty()) << what;
        ASSERT_EQ(r.ErrLines().size(), 1) << what << ": " << r.Err.toStdString();
        EXPECT_TRUE(r.Err.startsWith(QStringLiteral("formdesigner-i18n: "))) << what;
        EXPECT_TRUE(r.Err.endsWith(QLatin1Char('\n'))) << what;
    }
    EXPECT_EQ(ReadFile(Program), before) << "a failed embed leaves the program as it was";

    // The invalid catalogue is reported by its absolute path, and the message ends in LF.
    const Result garbage = RunTool({QStringLiteral("embed"), Program, garbageRoot});
    EXPECT_EQ(garbage.Err,
              QStringLiteral("formdesigner-i18n: This file is not a valid GNU gettext mo file: ") +
                  QDir(garbageRoot).absolutePath() +
                  QStringLiteral("/locale/de/LC_MESSAGES/default.mo\n"));

    // A lookup that meets a non-catalogue fails with its one error line after the runtime's log
    // lines.
    const Result r =
        RunTool({lookup, QStringLiteral("--dir"), garbageRoot + QStringLiteral("/locale"),
                 QStringLiteral("--lang"), QStringLiteral("de"), QStringLiteral("Open")});
    EXPECT_NE(r.Code, 0);
    EXPECT_TRUE(r.Out.isEmpty());
    const QStringList lines = r.ErrLines();
    ASSERT_FALSE(lines.isEmpty());
    // Exactly one line carries the tool's prefix, and it must be the last, after the runtime's
    // DEBUG3 or ERROR log lines.
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^formdesigner-i18n: "))).size(), 1);
    EXPECT_EQ(lines.last(),
              QStringLiteral("formdesigner-i18n: This file is not a valid GNU gettext mo file: ") +
                  QDir(garbageRoot).absolutePath() +
                  QStringLiteral("/locale/de/LC_MESSAGES/default.mo"));
    for (const QString& line : lines.mid(0, lines.size() - 1))
        EXPECT_TRUE(line.startsWith(QLatin1String("DEBUG3: ")) ||
                    line.startsWith(QLatin1String("ERROR: ")))
            << line.toStdString();
}
