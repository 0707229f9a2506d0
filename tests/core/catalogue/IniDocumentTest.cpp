/*
 * Exercises TIniDocument, which loads an INI file from a path, answers reads of sections, keys,
 * strings and integers, takes writes in memory and writes its whole text back with UpdateFile. The
 * tests pin down the reading rules: names match in any case, the first of two same-named sections
 * answers, and comments and lines before the first section are dropped. They also pin down the
 * CRLF layout it writes, the encoding it detects and keeps, integer parsing, refusal of writes
 * that would not read back, and that UpdateFile leaves a file alone when its bytes already match.
 * The IniFile fixture writes bytes into a temporary profile's forms folder and loads them from
 * there.
 */
#include "core/catalogue/IniDocument.h"
#include "common/TempProfile.h"
#include "core/support/Exception.h"

#include <QDir>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

// gtest uses this overload for QString, so failure messages show the text in quotes instead of raw
// object bytes.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

class IniFile : public ::testing::Test {
protected:
    // Each test gets a fresh fixture, so each one starts with its own temporary folders.
    TempProfile P;
    QString Path() const { return P.Forms() + "test.ini"; }
    // The bytes go to disk first, so the document reads exactly what the test wrote.
    TIniDocument Load(const QByteArray& bytes) const {
        P.Write(Path(), bytes);
        return TIniDocument(Path());
    }
    // Writes doc to its file and reads the file back as a new document.
    TIniDocument Rewritten(TIniDocument& doc) const {
        doc.UpdateFile();
        // The document is read back from its own FileName(), so a test can compare what it held
        // with what the file now parses to.
        return TIniDocument(doc.FileName());
    }
};

// Sample mixes CRLF, bare LF and a lone CR as line ends. It also holds a line before any section,
// comments (one indented), a key-less line, a value containing '=', a section name padded with
// blanks and a second "first" section that differs only in case.
const QByteArray Sample = "junk=before the first section\r\n"
                          "; a comment\r\n"
                          "[First]\r\n"
                          "  key1 =  value one  \r\n"
                          "KEY2=\r\n"
                          "\t bare line \r\n"
                          "k=a=b\r\n"
                          "\r\n"
                          "[ Second ]\n"
                          "x=1\n"
                          "  ;c=3\n"
                          "[first]\r"
                          "dup=1";

TEST_F(IniFile, ReadingRules) {
    const TIniDocument doc = Load(Sample);
    // Section names come back trimmed and in file order, and the duplicate "first" is listed as
    // well.
    EXPECT_EQ(doc.ReadSections(), (QStringList{"First", "Second", "first"}));
    // A key-less line lists as an empty key; the section name matches any case,
    // and of two sections of one name the first answers.
    EXPECT_EQ(doc.ReadSection("FIRST"), (QStringList{"key1", "KEY2", "", "k"}));
    // Both key and value are trimmed, so "  key1 =  value one  " reads as "value one".
    EXPECT_EQ(doc.ReadString("first", "Key1", "def"), "value one");
    EXPECT_EQ(doc.ReadString("First", "key2", "def"), "");
    EXPECT_TRUE(doc.ValueExists("First", "key2"));
    EXPECT_EQ(doc.ReadString("First", "missing", "def"), "def");
    EXPECT_FALSE(doc.ValueExists("First", "missing"));
    // Only the first '=' splits a line, so "k=a=b" holds the value "a=b".
    EXPECT_EQ(doc.ReadString("First", "k", "def"), "a=b");
    EXPECT_EQ(doc.ReadString("First", "", "def"), "def"); // the bare line has no value
    // The indented ";c=3" still counts as a comment, so Second has no key c.
    EXPECT_EQ(doc.ReadString("Second", "c", "def"), "def");
    // dup sits in the second "[first]" section, which reads never reach because "[First]" comes
    // earlier and answers.
    EXPECT_EQ(doc.ReadString("first", "dup", "def"), "def");
    // A line before any section belongs to no section and cannot be read.
    EXPECT_EQ(doc.ReadString("nowhere", "junk", "def"), "def");
    EXPECT_TRUE(doc.SectionExists("SECOND"));
    EXPECT_FALSE(doc.SectionExists("Third"));
    EXPECT_EQ(doc.ReadSection("Third"), QStringList{});
}

TEST_F(IniFile, WritingLosesOnlyCommentsBlanksAndLinesBeforeTheFirstSection) {
    TIniDocument doc = Load(Sample);
    // Writing normalises the text: every line end becomes CRLF, the blanks around names and values
    // go, and each section is followed by one empty line.
    doc.UpdateFile();
    EXPECT_EQ(P.Read(Path()), QByteArray("[First]\r\n"
                                         "key1=value one\r\n"
                                         "KEY2=\r\n"
                                         "bare line\r\n"
                                         "k=a=b\r\n"
                                         "\r\n"
                                         "[Second]\r\n"
                                         "x=1\r\n"
                                         "\r\n"
                                         "[first]\r\n"
                                         "dup=1\r\n"
                                         "\r\n"));
    // The rewritten file must parse to the same sections the document held in memory.
    EXPECT_EQ(TIniDocument(Path()).Sections(), doc.Sections());
}

TEST_F(IniFile, EmptyAndCommentOnlyFilesHaveNoSections) {
    struct Case {
        QByteArray bytes;
        QByteArray written;
    } cases[] = {
        {"", ""},
        {"; only\r\n;comments\r\n\r\n", ""},
        {"key=without section\r\n", ""},
        {"\xEF\xBB\xBF; marked\r\n", "\xEF\xBB\xBF"},
        {"\xFF\xFE", "\xFF\xFE"},
    };
    // With no sections, only a byte order mark survives writing, so the file keeps the encoding it
    // was found in.
    for (const auto& c : cases) {
        TIniDocument doc = Load(c.bytes);
        EXPECT_TRUE(doc.ReadSections().isEmpty());
        doc.UpdateFile();
        EXPECT_EQ(P.Read(Path()), c.written);
    }
}

TEST_F(IniFile, WritesBackInTheEncodingItFound) {
    struct Case {
        QByteArray mark;
        TextEncoding enc;
    } cases[] = {
        {"", TextEncoding::Ansi},
        {"\xEF\xBB\xBF", TextEncoding::Utf8},
        {"\xFF\xFE", TextEncoding::Utf16LE},
        {"\xFE\xFF", TextEncoding::Utf16BE},
    };
    // The accented letters make each encoding matter, since they are stored differently in each
    // one.
    const QString before = QString::fromUtf8("[Café]\r\nA=crème\r\n");
    for (const auto& c : cases) {
        QByteArray body = EncodeText(before, c.enc);
        TIniDocument doc = Load(body);
        ASSERT_EQ(doc.Encoding(), c.enc);
        // The write names the section CAFÉ, yet B lands in the existing [Café] section, as the
        // expected text below shows, so section matching also treats É and é as one.
        doc.WriteString(QString::fromUtf8("CAFÉ"), "B", QString::fromUtf8("über"));
        doc.UpdateFile();
        const QByteArray bytes = P.Read(Path());
        // The expected mark for each encoding (none for Ansi) must lead the written bytes.
        EXPECT_TRUE(bytes.startsWith(c.mark));
        TextEncoding found;
        EXPECT_EQ(DecodeText(bytes, &found),
                  QString::fromUtf8("[Café]\r\nA=crème\r\nB=über\r\n\r\n"));
        EXPECT_EQ(found, c.enc);
    }
}

TEST_F(IniFile, Utf16KeepsCharactersTheAnsiStandInLacks) {
    // The text includes characters outside a single-byte set, one of them needing a surrogate pair
    // in UTF-16, and all must survive loading and writing.
    const QString text = QString::fromUtf8("[Aotearoa]\r\nMāori=te reo 🥝\r\n\r\n");
    TIniDocument doc = Load(EncodeText(text, TextEncoding::Utf16LE));
    doc.WriteString("Aotearoa", QString::fromUtf8("ō"), QString::fromUtf8("ū"));
    doc.UpdateFile();
    TextEncoding found;
    EXPECT_EQ(DecodeText(P.Read(Path()), &found),
              QString::fromUtf8("[Aotearoa]\r\nMāori=te reo 🥝\r\nō=ū\r\n\r\n"));
    EXPECT_EQ(found, TextEncoding::Utf16LE);
}

TEST_F(IniFile, WhatTheAnsiStandInCannotHoldMakesTheFileUtf8WithMark) {
    TIniDocument doc = Load("[NZ]\r\nA=caf\xE9\r\n");
    ASSERT_EQ(doc.ReadString("NZ", "A", ""), QString::fromUtf8("café"));
    // The new key has a letter the single-byte set lacks, so UpdateFile switches the whole file to
    // UTF-8 with a mark and re-encodes é as two bytes.
    doc.WriteString("NZ", QString::fromUtf8("Māori"), "x");
    doc.UpdateFile();
    const QByteArray bytes = P.Read(Path());
    EXPECT_EQ(bytes, QByteArray("\xEF\xBB\xBF[NZ]\r\nA=caf\xC3\xA9\r\nM\xC4\x81ori=x\r\n\r\n"));
    EXPECT_EQ(doc.Encoding(), TextEncoding::Utf8);
    // Once UTF-8, always UTF-8: the file now reads that way.
    doc.WriteString("NZ", QString::fromUtf8("Māori"), "y");
    doc.UpdateFile();
    EXPECT_TRUE(P.Read(Path()).startsWith("\xEF\xBB\xBF"));
}

TEST_F(IniFile, AFileThatDidNotExistIsWrittenInTheAnsiStandInWithoutMark) {
    // A path with no file behind it gives an empty document rather than an exception.
    TIniDocument doc(P.Forms() + "new.ini");
    EXPECT_TRUE(doc.ReadSections().isEmpty());
    doc.WriteString("Dral", "CountrySelect", QString::fromUtf8("Curaçao"));
    doc.UpdateFile();
    // ç fits in the single-byte set, so the new file is written without any mark.
    EXPECT_EQ(P.Read(P.Forms() + "new.ini"), QByteArray("[Dral]\r\nCountrySelect=Cura\xE7"
                                                        "ao\r\n\r\n"));
}

TEST_F(IniFile, Utf16WithOddByteCountDropsOnlyTheLoneByte) {
    QByteArray bytes = EncodeText("[a]\r\nk=v\r\n", TextEncoding::Utf16LE);
    // The trailing byte makes the UTF-16 byte count odd; reading ignores it and writing leaves it
    // out.
    bytes.append('Z');
    TIniDocument doc = Load(bytes);
    EXPECT_EQ(doc.ReadString("a", "k", "def"), "v");
    doc.UpdateFile();
    const QByteArray written = P.Read(Path());
    EXPECT_EQ(written.size() % 2, 0);
    EXPECT_EQ(written, EncodeText("[a]\r\nk=v\r\n\r\n", TextEncoding::Utf16LE));
}

// ReadInteger accepts decimal digits, 0x, 0X and $ hex prefixes, and a leading sign. It falls back
// to the default (99 here) for stray characters, missing digits or a value beyond 32 bits. Hex up
// to $FFFFFFFF is taken as the signed 32-bit pattern, so $FFFFFFFF gives -1, while decimal
// 2147483648 is out of range and gives 99.
TEST_F(IniFile, Integers) {
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"16", 16},
        {"0x10", 16},
        {"0X1f", 31},
        {"$10", 16},
        {"$ff", 255},
        {"-5", -5},
        {"+7", 7},
        {"-$10", -16},
        {"abc", 99},
        {"", 99},
        {"$", 99},
        {"0x", 99},
        {"12abc", 99},
        {"1 2", 99},
        {"1.5", 99},
        {"2147483647", INT_MAX},
        {"2147483648", 99},
        {"-2147483648", INT_MIN},
        {"$FFFFFFFF", -1},
        {"$100000000", 99},
        {"99999999999999999999", 99},
    };
    for (const auto& c : cases) {
        const TIniDocument doc = Load(QByteArray("[S]\r\nk=") + c.value + "\r\n");
        EXPECT_EQ(doc.ReadInteger("S", "k", 99), c.expected) << c.value;
    }
    const TIniDocument doc = Load("[S]\r\n");
    // A missing key returns the default passed to this call.
    EXPECT_EQ(doc.ReadInteger("S", "missing", 12), 12);
}

TEST_F(IniFile, WritesReplaceInPlaceOrAppend) {
    // "loose" is a key-less line, which must keep its place between a and b.
    TIniDocument doc = Load("[S]\r\na=1\r\nloose\r\nb=2\r\n[T]\r\nc=3\r\n");
    // The key matches without regard to case, and the spelling given in this write replaces the
    // old one: a=1 becomes A=9.
    doc.WriteString("s", "A", "9");   // in place, with the key as written now
    // The new key goes after the last line of [S], ahead of the empty line written between
    // sections.
    doc.WriteString("S", "new", "n"); // end of its section
    doc.WriteString("U", "x", "");    // new section at the end
    doc.WriteInteger("T", "c", -4);
    // Text() is the document as UpdateFile would write it, including the CRLF ends and the empty
    // line after each section.
    EXPECT_EQ(doc.Text(), QString("[S]\r\nA=9\r\nloose\r\nb=2\r\nnew=n\r\n\r\n"
                                  "[T]\r\nc=-4\r\n\r\n"
                                  "[U]\r\nx=\r\n\r\n"));
    EXPECT_EQ(Rewritten(doc).Sections(), doc.Sections());
}

TEST_F(IniFile, WritesThatWouldNotReadBackAreRefused) {
    struct Case {
        QString section, key, value;
    } cases[] = {
        {"S", "a=b", "v"},    {"S", ";a", "v"},   {"S", "[a", "b]"}, {"S", "a\nb", "v"},
        {"S", "a", "v\r\nw"}, {"S\rT", "a", "v"}, {"S", "[", "]"},
    };
    // Each case would change how its line parses if written: an '=' or a leading ';' in a key, a
    // key and value that together form a "[...]" header, or a line break in any part. The write
    // must throw and leave the text as it was.
    for (const auto& c : cases) {
        TIniDocument doc = Load("[S]\r\na=1\r\n");
        const QString before = doc.Text();
        EXPECT_THROW(doc.WriteString(c.section, c.key, c.value), Exception) << c.key.toStdString();
        EXPECT_EQ(doc.Text(), before);
    }
}

TEST_F(IniFile, UnusualWritesReadBackAsStored) {
    struct Case {
        QString section, key, value;
        QString readSection, readKey, readValue;
    } cases[] = {
        {"S", "[a", "b", "S", "[a", "b"},
        {"S", "", "v", "S", "", "v"},
        {"S", "a;b", "x=y;z]", "S", "a;b", "x=y;z]"},
        {"S", "a", ";not a comment", "S", "a", ";not a comment"},
        {"[S]", "k", "v", "[S]", "k", "v"},
        {";S", "k", "v", ";s", "k", "v"},
        {"", "k", "v", "", "k", "v"},
        // Blanks at the edges are not part of names or values in this format.
        {"  S ", " \tk ", "  v  ", "S", "k", "v"},
    };
    // Each case starts from an empty document, and the text it writes must read back as stored
    // after a trip through the file. ";S" reads back under ";s" because section names match in any
    // case.
    for (const auto& c : cases) {
        TIniDocument doc = Load("");
        doc.WriteString(c.section, c.key, c.value);
        const TIniDocument back = Rewritten(doc);
        EXPECT_EQ(back.ReadString(c.readSection, c.readKey, "missing"), c.readValue)
            << c.section.toStdString() << "/" << c.key.toStdString();
        EXPECT_EQ(back.Sections(), doc.Sections());
    }
}

// A document whose text is what its file already holds leaves the file alone
// (same inode, same file time); any difference in the bytes, also one made by
// someone else after reading, writes the file as before.
TEST_F(IniFile, UpdateFileWritesOnlyWhenTheBytesDiffer) {
    // canonical is exactly what UpdateFile writes for this content, so a document loaded from it
    // has nothing to change.
    const QByteArray canonical = "[S]\r\nk=v\r\n\r\n";
    using Action = std::function<void(TIniDocument&)>;
    const Action nothing = [](TIniDocument&) {};
    struct Case {
        const char* name;
        QByteArray file;
        Action change;
        // written says whether UpdateFile must replace the file; after gives the bytes expected on
        // disk afterwards.
        bool written;
        QByteArray after;
    } cases[] = {
        {"unchanged", canonical, nothing, false, canonical},
        {"the same value written again", canonical,
         [](TIniDocument& d) { d.WriteString(" s ", "k", " v "); }, false, canonical},
        {"UTF-16 unchanged", EncodeText(QString::fromLatin1(canonical), TextEncoding::Utf16LE),
         nothing, false, EncodeText(QString::fromLatin1(canonical), TextEncoding::Utf16LE)},
        {"a value changed", canonical, [](TIniDocument& d) { d.WriteString("S", "k", "w"); }, true,
         "[S]\r\nk=w\r\n\r\n"},
        {"a key added", canonical, [](TIniDocument& d) { d.WriteString("S", "n", "1"); }, true,
         "[S]\r\nk=v\r\nn=1\r\n\r\n"},
        {"other line ends", "[S]\nk=v\n", nothing, true, canonical},
        {"a comment the document drops", "; c\r\n[S]\r\nk=v\r\n\r\n", nothing, true, canonical},
        {"UTF-8 with mark unchanged", "\xEF\xBB\xBF" + canonical, nothing, false,
         "\xEF\xBB\xBF" + canonical},
        {"changed on disk after reading, same size", canonical,
         [this](TIniDocument&) { P.Write(Path(), "[S]\r\nk=x\r\n\r\n"); }, true, canonical},
        {"grown on disk after reading", canonical,
         [this, canonical](TIniDocument&) { P.Write(Path(), canonical + "x"); }, true, canonical},
        {"emptied on disk after reading", canonical, [this](TIniDocument&) { P.Write(Path(), ""); },
         true, canonical},
        {"removed after reading", canonical, [this](TIniDocument&) { QFile::remove(Path()); }, true,
         canonical},
    };
    // The path is removed and written afresh for each case, so no state carries over from the case
    // before.
    for (const Case& c : cases) {
        QFile::remove(Path());
        TIniDocument doc = Load(c.file);
        // An old file time, so that any write in place would show as well.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        // Setting the file time far back lets any rewrite show up as a newer time, even within the
        // same second.
        ASSERT_EQ(utimensat(AT_FDCWD, Path().toLocal8Bit().constData(), old, 0), 0) << c.name;
        struct stat before {};
        ASSERT_EQ(stat(Path().toLocal8Bit().constData(), &before), 0) << c.name;
        // The change may write or remove the file itself, so the state after it, not the one after
        // loading, is the baseline for judging UpdateFile.
        c.change(doc);
        const bool stillThere = QFile::exists(Path());
        struct stat now {};
        if (stillThere) {
            ASSERT_EQ(stat(Path().toLocal8Bit().constData(), &now), 0) << c.name;
        }

        // UpdateFile compares against the bytes on disk now rather than those it loaded, which is
        // why the cases changed on disk after reading are rewritten.
        ASSERT_NO_THROW(doc.UpdateFile()) << c.name;
        struct stat after {};
        ASSERT_EQ(stat(Path().toLocal8Bit().constData(), &after), 0) << c.name;
        EXPECT_EQ(P.Read(Path()), c.after) << c.name;
        // A file counts as written when it was missing before UpdateFile, or when its inode or
        // modification time changed.
        const bool replaced = !stillThere || after.st_ino != now.st_ino ||
                              after.st_mtim.tv_sec != now.st_mtim.tv_sec ||
                              after.st_mtim.tv_nsec != now.st_mtim.tv_nsec;
        EXPECT_EQ(replaced, c.written) << c.name;
        // Files left alone must also keep the inode and the old time they had before the change
        // ran.
        if (!c.written) {
            EXPECT_EQ(after.st_ino, before.st_ino) << c.name;
            EXPECT_EQ(after.st_mtim.tv_sec, old[1].tv_sec) << c.name;
        }
    }
}

TEST_F(IniFile, FileErrorsRaiseWithTheReason) {
    // An existing path that cannot be read as a file.
    QDir().mkpath(P.Forms() + "folder.ini");
    // A folder at the path makes the constructor throw, whereas a missing file gives an empty
    // document.
    EXPECT_THROW(TIniDocument(P.Forms() + "folder.ini"), Exception);

    // A path that runs through a regular file cannot be written; the document
    // keeps what it holds.
    P.Write(P.Forms() + "plain", "x");
    // Nothing exists at this path to read, so construction succeeds; only the write can fail.
    TIniDocument doc(P.Forms() + "plain/test.ini");
    doc.WriteString("S", "k", "v");
    try {
        doc.UpdateFile();
        ADD_FAILURE() << "writing below a regular file succeeded";
    } catch (const Exception& e) {
        // The exception message must name the path that could not be written.
        EXPECT_TRUE(e.Message().contains(P.Forms() + "plain/test.ini"));
    }
    // The failed write leaves what the document holds in memory unchanged.
    EXPECT_EQ(doc.ReadString("S", "k", ""), "v");
}

} // namespace
