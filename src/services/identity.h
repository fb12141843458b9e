// The branch identity and the running text of a board: the running-text
// slots of t_text, the hidden identity boxes tt1 to tt3, the marquee's
// message, and the jingle time shown on the running board.
#pragma once

#include <QTime>

#include <functional>
#include <string>

namespace platform::com {
class Control;
}

namespace services {

// What the identity step needs of a board: its hidden branch boxes tt1 to
// tt3 and its marquee.
class IdentityBoard {
public:
    virtual ~IdentityBoard() = default;
    virtual std::string formName() const = 0;
    virtual std::string text(const std::string& control) const = 0;
    virtual void setText(const std::string& control, const std::string& text) = 0;
    // The running-text marquee AXMarquee2, or nullptr when the board has none.
    virtual platform::com::Control* marquee() = 0;
};

// Writes the jingle time read from t_jingle into the running board of a
// display code (t_display.bungax), as that board writes it; given by the
// caller, which knows the boards.
using ShowJingle = std::function<void(int code, const QTime& time)>;

// The running text: 44 blanks before the text of each shown slot below 3.
extern std::string Teks_Berjalan;

// Makes sure t_text holds its three slots; on any failure the table is made
// again (a failure of that goes to the caller).
void Cek_Text();
// Builds Teks_Berjalan; failures go to the caller.
void Load_Text();
// Makes sure t_jingle has a row and hands its time to `show` for the board
// that t_display.bungax names.
void Load_Jingle(const ShowJingle& show);
// The identity step of one board start; never fails to its caller.
void Load_Identitas(IdentityBoard& form, bool withJingle, const ShowJingle& show);

// "ORQ KANTOR CABANG PEMBANTU" shortened to "ORQ KCP", case as written.
std::string shortBranchName(const std::string& name);
// The marquee's message for a branch name and running text.
std::string marqueeMessage(const std::string& branchName, const std::string& runningText);

} // namespace services
