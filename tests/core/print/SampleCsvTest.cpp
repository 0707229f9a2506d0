/*
 * Checks that the sample CSV reader turns raw bytes into a header, rows, a detected separator and
 * an encoding flag. It also checks that the reader refuses bad input with a readable Exception
 * message, including before reading an oversized file and when cancelled. It then checks how
 * SampleTexts picks a key's text. A table row comes first, then an edit for keys without a column,
 * then the master-list description, and finally the key itself. Row selection is clamped to the
 * table.
 */
#include "core/print/SampleCsv.h"
#include "core/print/SampleTexts.h"
#include "core/support/Exception.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Separator and Utf8 hold the expected detection results. Their defaults cover the usual
// comma-separated UTF-8 case, so most entries give only bytes, header and rows.
struct CsvCase {
    const char* Name;
    QByteArray Bytes;
    QStringList Header;
    QList<QStringList> Rows;
    QChar Separator = u',';
    bool Utf8 = true;
};

// Decodes each literal as UTF-8 so that expected texts with umlauts compare equal to what the
// reader decodes.
QStringList L(std::initializer_list<const char*> items) {
    QStringList out;
    for (const char* i : items)
        out << QString::fromUtf8(i);
    return out;
}

TEST(SampleCsv, ReadsWhatSpreadsheetsWrite) {
    // Once ';' is chosen, a decimal comma such as 1,50 stays inside its field. Bytes that are not
    // valid UTF-8 are read as Windows-1252, so Utf8 is false and 0x80 becomes the euro sign.
    const CsvCase cases[] = {
        {"plain comma",
         "Name,City\r\nAnna,Bonn\r\nBert,Köln\r\n",
         L({"Name", "City"}),
         {L({"Anna", "Bonn"}), L({"Bert", "Köln"})}},
        {"semicolon (German spreadsheets)",
         "Name;Betrag\nAnna;1,50\n",
         L({"Name", "Betrag"}),
         {L({"Anna", "1,50"})},
         u';'},
        {"no line break after the last row", "A,B\n1,2", L({"A", "B"}), {L({"1", "2"})}},
        {"lone CR line ends", "A,B\r1,2\r3,4", L({"A", "B"}), {L({"1", "2"}), L({"3", "4"})}},
        {"blank lines between rows are skipped", "A,B\n\n1,2\n\n", L({"A", "B"}), {L({"1", "2"})}},
        {"quoted separator and doubled quotes",
         "A,B\n\"x, y\",\"say \"\"hi\"\"\"\n",
         L({"A", "B"}),
         {L({"x, y", "say \"hi\""})}},
        {"quoted line breaks stay in the field",
         "A,B\n\"line 1\r\nline 2\",z\n",
         L({"A", "B"}),
         {L({"line 1\r\nline 2", "z"})}},
        {"empty fields and a quoted empty one",
         "A,B,C\n,\"\",\n",
         L({"A", "B", "C"}),
         {L({"", "", ""})}},
        {"header names trimmed", " A , B\n1,2\n", L({"A", "B"}), {L({"1", "2"})}},
        {"UTF-8 with byte-order mark",
         "\xEF\xBB\xBFStra\xC3\x9F"
         "e\nM\xC3\xBC"
         "hlweg\n",
         L({"Straße"}),
         {L({"Mühlweg"})}},
        {"Windows-1252",
         "Stra\xDF"
         "e;Preis\nM\xFChlweg;5 \x80\n",
         L({"Straße", "Preis"}),
         {L({"Mühlweg", "5 €"})},
         u';',
         false},
        {"semicolon inside quotes does not choose the separator",
         "\"a;b;c\",D\n1,2\n",
         L({"a;b;c", "D"}),
         {L({"1", "2"})}},
        {"UTF-16 with byte-order mark",
         QByteArray("\xFF\xFE"
                    "A\0,\0B\0\n\0"
                    "1\0,\0"
                    "2\0",
                    16),
         L({"A", "B"}),
         {L({"1", "2"})}},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(c.Name);
        SampleTable t;
        // Assigning inside the assertion makes a throwing case fail under its own trace name
        // instead of ending the test.
        ASSERT_NO_THROW(t = ReadSampleCsv(c.Bytes));
        EXPECT_EQ(t.Header, c.Header);
        EXPECT_EQ(t.Rows, c.Rows);
        EXPECT_EQ(t.Separator, c.Separator);
        EXPECT_EQ(t.Utf8, c.Utf8);
    }
}

TEST(SampleCsv, RefusesBadFilesWithAMessage) {
    // A PNG's opening bytes plus 2000 control bytes, so the file is refused as binary rather than
    // for its size.
    QByteArray png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x10\0\0\0\x10\x08\x06\0\0\0", 29);
    png += QByteArray(2000, '\x01');
    // One byte over the limit.
    QByteArray huge(SampleCsvLimitBytes + 1, 'a');
    // n commas make n + 1 fields on a single line, here SampleCsvMaxFields + 11.
    QByteArray separators(SampleCsvMaxFields + 10, ',');
    const struct {
        const char* Name;
        QByteArray Bytes;
        const char* Message;
    } cases[] = {
        {"empty", "", "empty"},
        {"only blank lines and spaces", "\r\n  \n\n", "empty"},
        {"header row of empty names", ",,\n1,2,3\n", "no header row"},
        {"header only", "A,B\n", "no rows of data"},
        {"a row too long", "A,B\n1,2\n1,2,3\n",
         "Row 2 (line 3) has 3 fields; the header row has 2"},
        {"a row too short", "A,B,C\n1,2\n", "Row 1 (line 2) has 2 fields; the header row has 3"},
        {"quote never closed", "A,B\n\"open,1\n2,3\n", "never closed"},
        {"a PNG renamed", png, "not a text file"},
        {"NUL bytes", QByteArray("A,B\n1,\0\n", 8), "not a text file"},
        {"too large", huge, "too large"},
        {"nothing but separators", separators, "too many fields"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            ReadSampleCsv(c.Bytes);
            ADD_FAILURE() << "read without complaint";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.Message))) << e.what();
        }
    }
}

TEST(SampleCsv, FileTooLargeIsRefusedBeforeReading) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.csv"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Sparse: 200 MB on paper, nothing on disk.
    ASSERT_TRUE(f.resize(200LL * 1024 * 1024));
    f.close();
    try {
        // The message names 200 MB, so the refusal comes from the file's size without reading its
        // contents.
        ReadSampleCsvFile(path);
        ADD_FAILURE() << "read without complaint";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("too large"))) << e.what();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("200 MB"))) << e.what();
    }
    // A missing file also ends in Exception rather than an empty table.
    EXPECT_THROW(ReadSampleCsvFile(dir.filePath(QStringLiteral("missing.csv"))), Exception);
}

TEST(SampleCsv, CancelStopsTheReading) {
    // Cancel is already set, so even two short lines throw instead of returning a table.
    std::atomic_bool cancel{true};
    EXPECT_THROW(ReadSampleCsv("A,B\n1,2\n", &cancel), Exception);
}

TEST(SampleTexts, DescriptionThenKeyThenEditThenRow) {
    SampleTexts s;
    // Each master line is KEY,description. Only the first line for a key counts, and a key without
    // a description, or with an empty one, shows the key.
    s.SetMasterList(L({"NAME,Anna Muster", "CITY", "ZIP,", "NAME,second line ignored"}));
    EXPECT_EQ(s.Text(QStringLiteral("NAME")), QStringLiteral("Anna Muster"));
    EXPECT_EQ(s.Text(QStringLiteral("CITY")), QStringLiteral("CITY")); // no description
    EXPECT_EQ(s.Text(QStringLiteral("ZIP")), QStringLiteral("ZIP"));   // empty description
    EXPECT_EQ(s.Text(QStringLiteral("NOPE")), QStringLiteral("NOPE")); // no master line
    // Only the first comma splits, so later commas stay in the description.
    s.SetMasterList(L({"DESC,a, b, c"}));
    EXPECT_EQ(s.Text(QStringLiteral("DESC")), QStringLiteral("a, b, c")); // after the first comma

    s.Edit(QStringLiteral("CITY"), QStringLiteral("Bonn"));
    EXPECT_EQ(s.Text(QStringLiteral("CITY")), QStringLiteral("Bonn"));

    // Columns match keys by header name. EXTRA matches no key, and CITY has no column.
    s.SetTable(ReadSampleCsv("NAME;EXTRA\nAnna;x\nBert;y\n"));
    const QStringList keys = L({"NAME", "CITY"});
    EXPECT_EQ(s.UnmatchedColumns(keys), L({"EXTRA"}));
    EXPECT_EQ(s.KeysWithoutColumn(keys), L({"CITY"}));
    EXPECT_EQ(s.Text(QStringLiteral("NAME")), QStringLiteral("Anna"));
    // CITY has no column, so its earlier edit still shows once a table is set.
    EXPECT_EQ(s.Text(QStringLiteral("CITY")), QStringLiteral("Bonn")); // the edit stays
    s.SetRow(1);
    EXPECT_EQ(s.Text(QStringLiteral("NAME")), QStringLiteral("Bert"));
    // An edit of a key with a column changes the shown row, and stays with it.
    s.Edit(QStringLiteral("NAME"), QStringLiteral("Berta"));
    s.SetRow(0);
    EXPECT_EQ(s.Text(QStringLiteral("NAME")), QStringLiteral("Anna"));
    s.SetRow(99); // cut to the last row
    EXPECT_EQ(s.Row(), 1);
    // Row 1 still shows Berta, so the edit stayed with that row.
    EXPECT_EQ(s.Text(QStringLiteral("NAME")), QStringLiteral("Berta"));
    // Negative rows are clamped to the first.
    s.SetRow(-5);
    EXPECT_EQ(s.Row(), 0);
}

} // namespace
