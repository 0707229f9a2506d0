/*
 * Tests text decoding and encoding, line splitting, and whole-file reading and writing. A
 * byte-order mark picks the encoding and is stripped from the text, and unmarked bytes decode as
 * Ansi. Writes end every line in CR LF and return the encoding actually used, falling back to
 * marked UTF-8 when the wanted encoding cannot hold a character. Missing files and unwritable
 * paths raise Exception.
 */
#include "core/support/TextFile.h"
#include "common/TempProfile.h"
#include "core/support/Exception.h"

#include <gtest/gtest.h>

namespace {

// Builds a byte array from ints so that bytes above 0x7F and zero bytes can be written inline.
QByteArray Bytes(std::initializer_list<int> b) {
    QByteArray out;
    for (int c : b)
        out.append(char(c));
    return out;
}

TEST(TextFile, MarkSelectsEncodingAndIsNotText) {
    struct Case {
        QByteArray bytes;
        TextEncoding enc;
        QString text;
    } cases[] = {
        {Bytes({0xEF, 0xBB, 0xBF, 'M', 0xC4, 0x81, 'o'}), TextEncoding::Utf8,
         QString::fromUtf8("Māo")},
        {Bytes({0xFF, 0xFE, 'A', 0, 0x01, 0x01}), TextEncoding::Utf16LE, QString::fromUtf8("Aā")},
        {Bytes({0xFE, 0xFF, 0, 'A', 0x01, 0x01}), TextEncoding::Utf16BE, QString::fromUtf8("Aā")},
        {Bytes({'a', 0x80, 0xE9}), TextEncoding::Ansi, QString::fromUtf8("a€é")},
        {QByteArray(), TextEncoding::Ansi, QString()},
    };
    for (const auto& c : cases) {
        // Seeded with a value most cases do not expect, so a DecodeText that left the
        // out-parameter untouched would fail, even for empty input where Ansi must be reported.
        TextEncoding got = TextEncoding::Utf16BE;
        EXPECT_EQ(DecodeText(c.bytes, &got), c.text);
        EXPECT_EQ(got, c.enc);
    }
}

TEST(TextFile, EveryUnmarkedByteSequenceRoundTrips) {
    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all.append(char(i));
    // Skip the bytes that would form a mark at the start.
    all = "x" + all;
    const QString text = DecodeText(all);
    ASSERT_TRUE(CanEncode(text, TextEncoding::Ansi));
    EXPECT_EQ(EncodeText(text, TextEncoding::Ansi), all);
    // The leading x shifts every byte by one, so byte 0x81 sits at index 1 + 0x81; both it and
    // 0x9D must decode to the code point of the same value for the Ansi round trip to hold.
    EXPECT_EQ(text.at(1 + 0x81), QChar(0x81));
    EXPECT_EQ(text.at(1 + 0x9D), QChar(0x9D));
}

TEST(TextFile, OddUtf16LengthDropsOnlyTheLoneByte) {
    // After the mark, A and its zero byte form one UTF-16 LE unit, while the trailing B has no
    // partner and is dropped.
    EXPECT_EQ(DecodeText(Bytes({0xFF, 0xFE, 'A', 0, 'B'})), QString("A"));
}

TEST(TextFile, LineBreaks) {
    // CR LF, LF and a lone CR each end a line, and spaces inside lines are kept. A final break
    // adds no empty line, but an empty line between breaks is kept, and empty input gives no lines
    // at all.
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(SplitLines("a\r\n"), QStringList{"a"});
    EXPECT_EQ(SplitLines("a\n\nb\n"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitLines("\r\n"), QStringList{""});
    EXPECT_EQ(SplitLines(""), QStringList{});
    EXPECT_EQ(SplitLines(" a \r\r\n"), (QStringList{" a ", ""}));
}

TEST(TextFile, WritesCrLfAfterEveryLineInTheWantedEncoding) {
    TempProfile p;
    const QString path = p.Forms() + "k.cfg";
    EXPECT_EQ(WriteTextLines(path, {"A,1,2", "B,3,4"}, TextEncoding::Ansi), TextEncoding::Ansi);
    EXPECT_EQ(p.Read(path), QByteArray("A,1,2\r\nB,3,4\r\n"));
    WriteTextLines(path, {"é"}, TextEncoding::Utf16LE);
    // In UTF-16 LE the mark comes first and every character, CR and LF included, takes two bytes.
    EXPECT_EQ(p.Read(path), Bytes({0xFF, 0xFE, 0xE9, 0, '\r', 0, '\n', 0}));
}

TEST(TextFile, CharactersTheEncodingCannotHoldAreWrittenAsMarkedUtf8) {
    TempProfile p;
    const QString path = p.Forms() + "k.cfg";
    const QString maori = QString::fromUtf8("Māori,10,20");
    // The returned encoding is the one actually written: UTF-8 with its mark, since the Ansi
    // encoding cannot hold the macron.
    EXPECT_EQ(WriteTextLines(path, {maori}, TextEncoding::Ansi), TextEncoding::Utf8);
    TextEncoding enc;
    EXPECT_EQ(ReadTextLines(path, &enc), QStringList{maori});
    EXPECT_EQ(enc, TextEncoding::Utf8);
}

TEST(TextFile, FailuresRaiseWithTheReason) {
    TempProfile p;
    EXPECT_THROW(ReadTextLines(p.Forms() + "missing.txt"), Exception);
    EXPECT_THROW(WriteTextLines(p.Forms() + "no/such/folder/x.cfg", {"a"}, TextEncoding::Ansi),
                 Exception);
    // A path that runs through a regular file.
    p.Write(p.Forms() + "plain", "x");
    EXPECT_THROW(WriteTextLines(p.Forms() + "plain/x.cfg", {"a"}, TextEncoding::Ansi), Exception);
}

} // namespace
