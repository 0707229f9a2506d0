/*
 * Checks the two field-list filter helpers. FoldAsciiLower lowers only A to Z. FilterFieldLines
 * keeps, in master order, the master lines that contain the filter text after that folding or that
 * contain the word global in any case. A table of named cases drives the second helper, so each
 * failure reports which rule broke.
 */
#include "core/editor/FieldFilter.h"

#include <gtest/gtest.h>

namespace {

TEST(FieldFilter, FoldsOnlyPlainLatinCapitals) {
    // The neighbours of each letter range, @ [ ` and {, stay as they are, so only the 26 capitals
    // A to Z change.
    EXPECT_EQ(FoldAsciiLower(QString("AZaz@[`{09")), QString("azaz@[`{09"));
    // Capitals outside ASCII such as Ä and É are left alone, while the plain S is lowered.
    EXPECT_EQ(FoldAsciiLower(QString("ÄÉÑ Straße")), QString("ÄÉÑ straße"));
    EXPECT_EQ(FoldAsciiLower(QString()), QString());
}

// One row of the table: the lines given, the filter typed and the lines expected back.
struct FilterCase {
    const char* name;
    QStringList master;
    QString filter;
    QStringList shown;
};

TEST(FieldFilter, Cases) {
    const QStringList three = {"abcKey,first", "Other,Global field", "Plain,nothing"};
    const FilterCase cases[] = {
        {"empty filter lists all in order", three, "", three},
        {"text and global lines, master order",
         three,
         "abc",
         {"abcKey,first", "Other,Global field"}},
        {"capitals fold", three, "ABC", {"abcKey,first", "Other,Global field"}},
        {"global and text on one line listed once", {"global abc"}, "abc", {"global abc"}},
        {"global inside a longer word", {"K,NotGlobally"}, "zzz", {"K,NotGlobally"}},
        {"GLOBAL in capitals", {"K,GLOBAL"}, "zzz", {"K,GLOBAL"}},
        {"substring in the description", {"Name,the surname"}, "SURN", {"Name,the surname"}},
        {"not anchored at the start", {"XYZ"}, "yz", {"XYZ"}},
        {"comma counts as text", {"A,B", "AB"}, "a,b", {"A,B"}},
        {"accented capital does not fold", {"K,é"}, QString("É"), {}},
        {"accented letter matches itself", {"K,É", "K,é"}, QString("É"), {"K,É"}},
        {"one space", {"A B", "AB", "C,global"}, " ", {"A B", "C,global"}},
        {"spaces are not trimmed", {"ab", "a b "}, "b ", {"a b "}},
        {"filter longer than line", {"ab"}, "abc", {}},
        {"empty master", {}, "x", {}},
        {"empty master, empty filter", {}, "", {}},
        {"empty line only with empty filter", {"", "x"}, "", {"", "x"}},
        {"empty line never matches text", {"", "x"}, "x", {"x"}},
        {"duplicates kept", {"K", "K"}, "k", {"K", "K"}},
        {"partial global is not global", {"K,globa", "K,lobal"}, "zzz", {}},
        {"repeated-prefix needle", {"aaab"}, "aab", {"aaab"}},
        {"every line listed", {"ka", "kb", "kc"}, "K", {"ka", "kb", "kc"}},
        {"first line left out", {"a", "kb", "kc"}, "k", {"kb", "kc"}},
        {"a middle line left out", {"ka", "b", "kc"}, "k", {"ka", "kc"}},
        {"last line left out", {"ka", "kb", "c"}, "k", {"ka", "kb"}},
    };
    // The case name is streamed after the check so that a failing row is named in the output.
    for (const auto& c : cases) {
        EXPECT_EQ(FilterFieldLines(c.master, c.filter), c.shown) << c.name;
    }
}

TEST(FieldFilter, ListsMasterLinesInMasterOrder) {
    const QStringList master = {"a", "b,global", "c", "ab"};
    EXPECT_EQ(FilterFieldLines(master, "A"), (QStringList{"a", "b,global", "ab"}));
    EXPECT_EQ(FilterFieldLines(master, ""), master);
}

} // namespace
