// The start-up (Form_Load) of the video boards: TestDesignNoKursNew (code 9),
// its twin TestDesignNoKursNew_1920_1080 (code 8), TestDesignNoKurs1024
// (code 10) and the older TestDesignNoKurs, which no code selects.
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
