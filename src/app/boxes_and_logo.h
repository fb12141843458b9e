// Start-up steps of the boards with call boxes and a logo file: the logo and
// today's last served numbers.
#pragma once

#include "platform/db/db.h"

#include <string>

namespace boards {
class BoardForm;
} // namespace boards

namespace app {

// The picture loader's failure for a file that is no picture.
class InvalidPicture : public platform::db::AppError {
public:
    explicit InvalidPicture(const std::string& path)
        : AppError(platform::db::kErrInvalidPicture, "Invalid picture: " + path)
    {
    }
};

// The logo file of a board, ignoring the letter case of the folder and the
// file name; "" when there is none or the board reads no logo file.
std::string findLogoFile(const std::string& programFolder, const std::string& form);

// Loads the board's logo file into Image3; without a file Image3 keeps its
// design picture. InvalidPicture when the file cannot be read as a picture.
void loadLogo(boards::BoardForm& form);

// One call box from today's last served row of a category: LblAntri and the
// number label := the highest announced number ("000", after `letter`), the
// counter label := `counterText` + its counter. False (nothing written) when
// the category has no announced row today.
bool showLastServedBox(boards::BoardForm& form, const std::string& loket, const std::string& counterLabel,
                       const std::string& counterText, const std::string& numberLabel,
                       const std::string& letter = {}, const std::string& counterCondition = {});

// The Teller and the CS box from the highest announced numbers of today, and
// LblAntri from the last of them written (the CS number when there is one).
void showLastServed(boards::BoardForm& form);

} // namespace app
