// The branch identity and the running text of a board: the running-text
// slots of t_text, the hidden identity boxes tt1 to tt3, the marquee's
// message, and the jingle time shown on the running board.
#pragma once

#include <string>

namespace boards {
class BoardForm;
}

namespace services {

// The running text: 44 blanks before the text of each shown slot below 3.
extern std::string Teks_Berjalan;

// Makes sure t_text holds its three slots; on any failure the table is made
// again (a failure of that goes to the caller).
void Cek_Text();
// Builds Teks_Berjalan; failures go to the caller.
void Load_Text();
// Makes sure t_jingle has a row and writes its time into LblJingle of the
// running board that t_display.bungax names.
void Load_Jingle();
// The identity step of one board start; never fails to its caller.
void Load_Identitas(boards::BoardForm& form, bool withJingle = true);

// "ORQ KANTOR CABANG PEMBANTU" shortened to "ORQ KCP", case as written.
std::string shortBranchName(const std::string& name);
// The marquee's message for a branch name and running text.
std::string marqueeMessage(const std::string& branchName, const std::string& runningText);

} // namespace services
