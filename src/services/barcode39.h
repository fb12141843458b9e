// A text drawn as a Code 39 barcode into a picture box, and the drawn
// barcode copied to the clipboard. Nothing of the boards uses it; a form that
// no code shows is its test bench.
#pragma once

#include <QString>

namespace platform::ui {
class PictureBox;
}

namespace services {

// Draws "*", the text and "*" as Code 39 into `box` and fits the box's width
// to the barcode: (characters drawn + 2) * 13 + 2 narrow widths, the narrow
// width being the box's height / 40 (half to even, at least 1 pixel). The bars leave 1.5
// text heights free below them, and the drawing position is left where a
// caption under the barcode would start. Lower-case letters are drawn as
// capitals; characters outside Code 39 ("#", "@", "!", ...) are skipped. An
// empty text only clears the box, which keeps its size.
void Buat_Barcode39(const QString& text, platform::ui::PictureBox& box);

// The box's drawn image becomes its picture and goes to the clipboard as a
// picture.
void Salin_Barcode(platform::ui::PictureBox& box);

} // namespace services
