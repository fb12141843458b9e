// The start-up (Form_Load) of the video boards: TestDesignNoKursNew (code 9),
// its twin TestDesignNoKursNew_1920_1080 (code 8), TestDesignNoKurs1024
// (code 10) and the older TestDesignNoKurs, which no code selects.
#pragma once

namespace boards {

class BoardForm;
class Forms;

// Form_Load of one of the four, run on a loaded form.
void videoBoardFormLoad(Forms& forms, BoardForm& form);

void attachVideoStartups(Forms& forms);

} // namespace boards
