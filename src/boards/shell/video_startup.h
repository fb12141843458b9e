// The start-up (Form_Load) of the video boards: the three selectable ones
// and the older one, which no code selects.
#pragma once

namespace boards {

class BoardForm;
class Forms;

// Form_Load of one of the four, run on a loaded form.
void videoBoardFormLoad(Forms& forms, BoardForm& form);

void attachVideoStartups(Forms& forms);

} // namespace boards
