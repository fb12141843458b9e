// Forms that the program carries but never shows: the older board selector,
// the one-button repair, the notice of an up-to-date video content, and the
// test bench of the barcode drawer; each is attached by its row's role.
#pragma once

#include <string>
#include <vector>

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// One entry of the older selector's code table (its own codes, read from the
// board table): the board t_display.bungax names, the screen mode it asks
// for, and the window widths (in twips, as the selector form's Label1 records
// them) at which no mode switch is needed.
struct CekResolusiBoard {
    int code;
    std::string form;
    int width;
    int height;
    int minTwips;
    int maxTwips;
};

const std::vector<CekResolusiBoard>& cekResolusiBoards();
const CekResolusiBoard* cekResolusiBoard(int code);
// True when a window of `widthTwips` lies outside the board's range.
bool needsModeSwitch(const CekResolusiBoard& board, double widthTwips);

// The older selector: repairs, clears t_resolusi.otomatis, moves `form`
// (the older selector's form) off the screen, shows the board t_display names, then starts
// the settings program and unloads `form`. A code outside its table
// ends the program.
void CekResolusiYUK(boards::Forms& forms, boards::BoardForm& form);

void attachUnshownForms(boards::Forms& forms);

} // namespace app
