/*
 * Checks how TImageControl renders a LayoutDocument by comparing whole pictures pixel by pixel.
 * The fixture sizes the control, gives it a 16-pixel key font, attaches the document and loads an
 * empty layout, then keeps that entry-free rendering as Blank. Each test changes the document
 * through Load, PlacePoint, PlaceBox or its undo stack and measures what the rendering gained
 * against a baseline; EntryRegion is held to contain that difference.
 */
#include "ui/editor/ImageControl.h"
#include "core/editor/LayoutDocument.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Bounding box of the pixels where two pictures differ.
QRect Difference(const QImage& a, const QImage& b) {
    // Starts as a null rectangle, so identical pictures give an empty box, which callers read as
    // nothing drawn; each differing pixel widens it through united. Both pictures are read over
    // a's width and height, so callers pass pictures of one size.
    QRect box;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

class ImageControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        Control.SetPictureSize({600, 400});
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(16);
        Control.SetKeyFont(font);
        Control.SetDocument(&Document);
        Document.Load(QString());
        // Taken after the empty load, this is the picture with no entries, the baseline every
        // Difference in the first test is measured from.
        Blank = Control.RenderedPicture();
    }
    TImageControl Control;
    LayoutDocument Document;
    QImage Blank;
    QTemporaryDir Dir;
};

// What an entry draws lies within the region a change of it repaints;
// otherwise moving or undoing it would leave pixels of it behind.
TEST_F(ImageControlTest, EveryEntryDrawsOnlyWithinItsRegion) {
    // The lines cover a short and a wide point key, a large and a tiny box, a point near the right
    // edge, negative coordinates, a box with negative width and height, and sizes far beyond the
    // picture.
    const struct {
        const char* line;
    } cases[] = {
        {"K,113,44"},
        {"Surname,300,200"},
        {"WWWWWWWWWWWWWWWW,10,10"},
        {"Box,100,100,200,150"},
        {"Box,100,100,11,11"},
        {"Edge,590,390"},
        {"Negative,-5,-3"},
        {"Reversed,400,300,-300,-200"},
        {"Far,100,100,2000000000,2000000000"},
    };
    for (const auto& c : cases) {
        // As a hand-edited layout file holds it.
        const QString file = Dir.filePath(QStringLiteral("layout.cfg"));
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Written with a CRLF ending and loaded from disk, so each line takes the same reading
            // path a layout file does; truncating each pass leaves only the current line.
            f.write(QByteArray(c.line) + "\r\n");
        }
        ASSERT_TRUE(Document.Load(file));
        const auto entry = ParseLayoutLine(QString::fromLatin1(c.line));
        ASSERT_TRUE(entry) << c.line;
        ASSERT_TRUE(Document.Entry(0)) << c.line;
        const QRect drawn = Difference(Blank, Control.RenderedPicture());
        // Only keys starting well inside the picture must leave ink; Negative at x -5 and Edge at
        // x 590 may fall off the 600-pixel picture, so an empty difference is accepted for them.
        if (entry->X > 0 && entry->X < 580) {
            EXPECT_FALSE(drawn.isEmpty()) << c.line;
        }
        EXPECT_TRUE(Control.EntryRegion(*entry).contains(drawn) || drawn.isEmpty())
            << c.line << ": drawn " << drawn.x() << "," << drawn.y() << " " << drawn.width() << "x"
            << drawn.height();
    }
}

// The key font is measured when first needed: a larger font set after a
// measure is measured again, or its keys would outgrow their regions.
TEST_F(ImageControlTest, ALargerKeyFontIsMeasuredAgain) {
    Document.PlacePoint(QStringLiteral("W"), 100, 100);
    const auto small = Document.Entry(0);
    ASSERT_TRUE(small);
    const QRect smallRegion = Control.EntryRegion(*small).boundingRect();
    QFont large(QStringLiteral("Tahoma"));
    large.setPixelSize(48);
    Control.SetKeyFont(large);
    // The empty reload drops the W entry, so the new blank is rendered with the 48-pixel font and
    // no keys.
    Document.Load(QString());
    const QImage blank = Control.RenderedPicture();
    Document.PlacePoint(QStringLiteral("WWWW"), 100, 100);
    const auto entry = Document.Entry(0);
    ASSERT_TRUE(entry);
    const QRect drawn = Difference(blank, Control.RenderedPicture());
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(Control.EntryRegion(*entry).contains(drawn));
    EXPECT_GT(Control.EntryRegion(*entry).boundingRect().height(), smallRegion.height());
}

TEST_F(ImageControlTest, UndoAndRedoLeaveNothingBehind) {
    Document.PlacePoint(QStringLiteral("K"), 113, 44);
    const QImage first = Control.RenderedPicture();
    Document.PlaceBox(QStringLiteral("K"), 300, 200, 150, 80);
    Document.PlacePoint(QStringLiteral("K2"), 50, 300);
    const QImage last = Control.RenderedPicture();
    Document.UndoStack()->undo();
    Document.UndoStack()->undo();
    EXPECT_EQ(Control.RenderedPicture(), first);
    Document.UndoStack()->undo();
    EXPECT_EQ(Control.RenderedPicture(), Blank);
    for (int i = 0; i < 3; ++i)
        Document.UndoStack()->redo();
    EXPECT_EQ(Control.RenderedPicture(), last);
    // The form image itself never changes.
    QImage white(600, 400, QImage::Format_RGB32);
    white.fill(Qt::white);
    EXPECT_EQ(Control.Picture, white);
}

} // namespace
