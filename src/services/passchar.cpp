/*
 * Packs the caller's arguments into one masked request and turns whatever the toolkit's input box
 * gives back into a plain string.
 */
#include "services/passchar.h"

#include "platform/ui/inputbox.h"

namespace services {

std::string InputBoxPass(const std::string& prompt, const std::string& title, const std::string& defaultText,
                         std::int32_t xPos, std::int32_t yPos, const std::string& /*helpFile*/,
                         std::int32_t /*context*/)
{
    // An x of 1 to 14 still sets a position, at pixel 0.
    try {
        platform::ui::InputBoxRequest request{prompt, title, defaultText, true, std::nullopt};
        // Twips to pixels, at 15 twips per pixel.
        if (xPos != 0)
            request.position = QPoint(xPos / 15, yPos / 15);
        return platform::ui::inputBoxes().ask(request).value_or(std::string());
    } catch (...) {
        return {};
    }
}

} // namespace services
