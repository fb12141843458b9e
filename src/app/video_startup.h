// The start-up (Form_Load) of the video boards: the three selectable ones
// and the older one, which no code selects.
#pragma once

namespace boards {
class BoardForm;
class Forms;
} // namespace boards

namespace app {

// Form_Load of one of the four, run on a loaded form.
void videoBoardFormLoad(boards::Forms& forms, boards::BoardForm& form);

void attachVideoStartups(boards::Forms& forms);

} // namespace app
