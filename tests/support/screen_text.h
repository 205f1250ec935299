// Reads text back from a screen image by matching the cells against our own font, so
// that a scenario test can check what a player reads on either screen.
#pragma once

#include <string>

#include "platform/kit/frame_image.h"

namespace qm {

// Stands for a cell that shows no character of the font (a sprite, a picture, a cell of
// more than two colours).
inline constexpr char kUnreadableCell = '\0';

// The characters of `length` cells from row and column (both from 1) on: 8x8 pixels a
// cell on the graphics screen, 9x16 dots on the text screen. A cell of one colour reads
// as a space.
std::string TextAt(const FrameImage& image, int row, int column, int length);

// The whole row, trailing spaces dropped.
std::string RowText(const FrameImage& image, int row);

// Whether dot (i, j) of a text-screen cell holding `code` shows the ink: i 0-8 across,
// j 0-15 down.
bool TextCellDot(uint8_t code, int i, int j);

// The palette index of the character's pixels in a cell, or -1 for a cell of one
// colour or one that does not read.
int TextColourAt(const FrameImage& image, int row, int column);

}  // namespace qm
