#pragma once

#include "core/editor/LayoutFile.h"

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// How a key, or a text in its place, is drawn at a layout position. The
// editor's picture and the test print both draw through here, so that what
// the user lays out is what the paper gets.

// The font keys are written in: "Tahoma" at FormFontSize (KeyPixelSize).
QFont KeyFont(int formFontSize);

// Draws text as one line with its top-left corner at topLeft (the text's
// ascent below it), in the painter's pen.
void DrawKeyText(QPainter& p, const QFont& font, QPointF topLeft, const QString& text);

// Draws text wrapped at word boundaries inside box, starting at its top-left;
// lines that do not fit in full above the box's bottom edge are left out.
void DrawBoxText(QPainter& p, const QFont& font, const QRectF& box, const QString& text);

// The rectangle a box entry's outline is drawn with: from the key's point to
// the dragged corner, in the key's offset, as the placement gesture drew it
// (corners (X, Y) and (X + W + 13, Y + H - 6), the second exclusive).
// Corners given the wrong way round are swapped; far-off values (hand-edited
// files) are cut to just beyond a picture of size picture, so nothing
// overflows. Empty when it has no area.
QRect BoxOutlineRect(const LayoutEntry& entry, QSize picture);

// The four one-pixel lines of an outline rectangle: top, bottom, left, right.
void OutlineEdges(const QRect& outline, QRect edges[4]);

// The box a box entry's text is wrapped in, as its numbers give it:
// (X, Y) to (X + W, Y + H). A point entry's text has no box: null.
QRectF EntryTextBox(const LayoutEntry& entry);

// An entry's text where its numbers put it: a point entry's as one line with
// its top-left at (X, Y), where the editor writes the key; a box entry's
// wrapped inside EntryTextBox and cut at its bottom edge.
void DrawEntryText(QPainter& p, const QFont& font, const LayoutEntry& entry, const QString& text);

// The area the entry's text covers when drawn by DrawEntryText (for a box:
// the part of the box its fitting lines use; empty when none fits).
QRectF EntryTextBounds(const QFont& font, const LayoutEntry& entry, const QString& text);
