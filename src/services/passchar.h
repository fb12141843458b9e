// The masked input box of the board's password exit.
#pragma once

#include <cstdint>
#include <string>

namespace services {

// Shows the toolkit's modal input box, every typed character shown as "*",
// and returns what was typed: "" on Cancel, for an empty box and on any
// failure inside (then nothing is shown). Positions are twips of the screen;
// an x position of 0 leaves the box at the toolkit's place, whatever y is.
// The help file and context are accepted for the callers' sake; this
// platform has no help viewer for them.
std::string InputBoxPass(const std::string& prompt, const std::string& title, const std::string& defaultText,
                         std::int32_t xPos, std::int32_t yPos, const std::string& helpFile, std::int32_t context);

} // namespace services
