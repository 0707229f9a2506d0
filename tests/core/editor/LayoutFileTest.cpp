/*
 * Checks the layout-line helpers: comma splitting, strict int parsing, the rules that decide
 * whether a line is drawn as a point or a box, key lookups, and how placing a key rewrites the
 * list.
 */
#include "core/editor/LayoutFile.h"
#include "core/support/StrictNumber.h"

#include <gtest/gtest.h>

namespace {

TEST(LayoutFile, SplitFirstTakesFieldsInTurn) {
    QString rest = "K,1,2", head;
    // pos starts at a value SplitFirst never yields, so the checks show it is written: 2 after
    // taking "K" from "K,1,2", and 0 once the last field has no comma after it.
    int pos = -7;
    SplitFirst(",", rest, pos, head);
    EXPECT_EQ(head, "K");
    EXPECT_EQ(pos, 2);
    SplitFirst(",", rest, pos, head);
    EXPECT_EQ(head, "1");
    SplitFirst(",", rest, pos, head);
    EXPECT_EQ(head, "2");
    EXPECT_EQ(pos, 0);
    EXPECT_TRUE(rest.isEmpty());
    SplitFirst(",", rest, pos, head);
    EXPECT_TRUE(head.isEmpty());
    EXPECT_EQ(pos, 0); // unchanged on an empty rest
}

TEST(LayoutFile, IntegerConversion) {
    // The smallest int is written as -2147483647 - 1 because the literal 2147483648 does not fit
    // in an int.
    struct Case {
        const char* text;
        bool ok;
        int value;
    } cases[] = {
        {"120", true, 120},
        {"  120", true, 120},
        {"-3", true, -3},
        {"+7", true, 7},
        {"120 ", false, 0},
        {"", false, 0},
        {" ", false, 0},
        {"-", false, 0},
        {"1a", false, 0},
        {"0x10", false, 0},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999999999999", false, 0},
        {"- 1", false, 0},
    };
    for (const auto& c : cases) {
        // v is compared only on success; leading blanks and a sign pass, while trailing blanks,
        // hex, inner spaces and values past the int range fail.
        int v = 12345;
        EXPECT_EQ(StrToIntStrict(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(LayoutFile, ReadingRules) {
    struct Case {
        const char* line;
        bool drawn;
        bool box;
        int x, y, w, h;
    } cases[] = {
        {"K,120,45", true, false, 120, 45, 0, 0},
        {"K,120,45,300,40", true, true, 120, 45, 300, 40},
        {"K,120,45,", true, false, 120, 45, 0, 0},
        {"K,120,45,300,40,extra", true, true, 120, 45, 300, 40},
        {"K,120,45,300", false, false, 0, 0, 0, 0},
        {"K,0,45", false, false, 0, 0, 0, 0},
        {"K,120,0", false, false, 0, 0, 0, 0},
        {"K", false, false, 0, 0, 0, 0},
        {",120,45", false, false, 0, 0, 0, 0},
        {"K, 120, 45", true, false, 120, 45, 0, 0},
        {"K,120 ,45", false, false, 0, 0, 0, 0},
        {"K,120,-3", true, false, 120, -3, 0, 0},
        {"", false, false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A drawn line needs a non-empty key and nonzero X and Y; three fields make a point, five
        // or more make a box, and exactly four is refused.
        const auto e = ParseLayoutLine(c.line);
        EXPECT_EQ(e.has_value(), c.drawn) << c.line;
        if (e.has_value() && c.drawn) {
            EXPECT_EQ(e->Key, "K");
            EXPECT_EQ(e->IsBox, c.box) << c.line;
            EXPECT_EQ(e->X, c.x);
            EXPECT_EQ(e->Y, c.y);
            EXPECT_EQ(e->W, c.w);
            EXPECT_EQ(e->H, c.h);
        }
    }
}

TEST(LayoutFile, LookupsAreExactAndFindTheFirst) {
    // A line matches only where the key is followed by a comma, case included; the first match
    // wins, and an empty key finds ",4,4".
    const QStringList config{"K,1,1", "k,2,2", "Key", "K,3,3", ",4,4"};
    EXPECT_EQ(FindConfigEntry(config, "K"), 0);
    EXPECT_EQ(FindConfigEntry(config, "k"), 1);
    EXPECT_EQ(FindConfigEntry(config, "Key"), -1); // no comma: never matches
    EXPECT_EQ(FindConfigEntry(config, ""), 4);
    // FindFieldIndex also accepts an item with no comma; the duplicate "Name" keeps index 0, so
    // the hash holds 2 keys.
    const QStringList items{"Name,the person's name", "Addr", "Name"};
    EXPECT_EQ(FindFieldIndex(items, "Name"), 0);
    EXPECT_EQ(FindFieldIndex(items, "Addr"), 1);
    EXPECT_EQ(FindFieldIndex(items, "name"), -1);
    // The all-keys form answers as FindFieldIndex does for every key.
    const QHash<QString, int> all = FieldIndexes(items);
    EXPECT_EQ(all.size(), 2);
    for (const QString key : {"Name", "Addr", "name", ""})
        EXPECT_EQ(all.value(key, -1), FindFieldIndex(items, key)) << key.toStdString();
}

TEST(LayoutFile, PlacingAKeyAgainMovesOnlyItsFirstLineToTheEnd) {
    QStringList config{"K,1,1", "A,2,2", "K,3,3"};
    // The first "K" line is removed and the new one appended, leaving the later "K,3,3"; its old
    // index is returned, or -1 for a new key.
    EXPECT_EQ(PlaceEntry(config, "K", "K,9,9"), 0);
    EXPECT_EQ(config, (QStringList{"A,2,2", "K,3,3", "K,9,9"}));
    EXPECT_EQ(PlaceEntry(config, "B", "B,5,5"), -1);
    EXPECT_EQ(config.last(), "B,5,5");
    EXPECT_EQ(FormatBoxEntry("K", 113, 44, 287, 76), "K,113,44,287,76");
    EXPECT_EQ(FormatPointEntry("K", 113, -3), "K,113,-3");
}

} // namespace
