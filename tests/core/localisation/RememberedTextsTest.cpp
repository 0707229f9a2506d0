#include "core/localisation/RememberedTexts.h"

#include <gtest/gtest.h>

namespace {

// What goes in comes out exactly, nullness included, also for texts stored as
// "the message itself" and across the table's growth.
TEST(RememberedTexts, GivesBackExactlyWhatWasRemembered) {
    struct Case {
        QString msgId, text;
    } cases[] = {
        {"Open", "Öffnen"},
        {"Same", "Same"},
        {"Nulled", QString()},
        {"Emptied", QString("")},
        {QString(), ""},
        {"", QString()},
        {"Line\nbreak", "Zeilen\numbruch"},
        {QString(QChar(0xD800)) + "lone", QString(QChar(0xDC00))},
    };
    TRememberedTexts texts;
    for (const Case& c : cases)
        texts.Insert(c.msgId, c.text);
    for (int i = 0; i < 5000; ++i) // several growths of the table
        texts.Insert(QString::number(i), QString::number(-i));
    EXPECT_EQ(texts.size(),
              qsizetype(std::size(cases)) + 5000 - 1); // null and empty are one message
    for (int i = 0; i < 4; ++i) {                      // the other cases are looked at below
        const Case& c = cases[i];
        QString out = "unset";
        ASSERT_TRUE(texts.Find(c.msgId, out)) << c.msgId.toStdString();
        EXPECT_EQ(out, c.text);
        EXPECT_EQ(out.isNull(), c.text.isNull()) << c.msgId.toStdString();
    }
    QString out;
    ASSERT_TRUE(texts.Find("", out)); // the later of the null and the empty message
    EXPECT_TRUE(out.isNull());
    ASSERT_TRUE(texts.Find("Line\nbreak", out));
    EXPECT_EQ(out, "Zeilen\numbruch");
    ASSERT_TRUE(texts.Find(QString(QChar(0xD800)) + "lone", out));
    EXPECT_EQ(out, QString(QChar(0xDC00)));
    for (int i = 0; i < 5000; i += 499) {
        ASSERT_TRUE(texts.Find(QString::number(i), out));
        EXPECT_EQ(out, QString::number(-i));
    }
    EXPECT_FALSE(texts.Find("Ope", out));
    EXPECT_FALSE(texts.Find("Open ", out));

    texts.Insert("Open", "Auf"); // replaced, not added
    ASSERT_TRUE(texts.Find("Open", out));
    EXPECT_EQ(out, "Auf");
    EXPECT_EQ(texts.size(), qsizetype(std::size(cases)) + 5000 - 1);

    texts.clear();
    EXPECT_TRUE(texts.isEmpty());
    EXPECT_FALSE(texts.Find("Open", out));
    texts.Insert("Open", "Öffnen"); // usable again after clearing
    ASSERT_TRUE(texts.Find("Open", out));
    EXPECT_EQ(out, "Öffnen");
}

} // namespace
