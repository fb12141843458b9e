// The board forms of the program: one instance per form name, loaded from its
// layout on demand, with the handlers that later code attaches by form and
// event name before the form loads.
#pragma once

#include "boards/boardform.h"

#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace boards {

class Forms {
public:
    Forms();
    ~Forms();
    Forms(const Forms&) = delete;
    Forms& operator=(const Forms&) = delete;

    // Handlers by form and event name ("Form_Load", "Timer1_Timer",
    // "LblBatasan_Click", "LblAntri_Change", ...). Attaching replaces the
    // handler of that event; an empty function removes it. The form's own
    // small handlers (do-nothing clicks and resize, the countdown pair its row
    // names) are
    // attached from the start.
    void attach(const std::string& form, const std::string& event, Handler handler);
    void attach(const std::string& form, const Handlers& handlers);
    // Back to the form's own handlers only.
    void resetHandlers(const std::string& form);
    const Handlers& handlers(const std::string& form) const;

    // The loaded instance, or nullptr. Never loads.
    BoardForm* find(const std::string& form) const;
    // Loads the form unless it is loaded: builds its controls and timers in
    // their design state, runs Form_Load, then lets the timers tick in the
    // state Form_Load left them. Throws BoardError for an unknown form name
    // and LayoutError for a layout that cannot be read.
    BoardForm& load(const std::string& form);
    // Loads the form if needed, shows it and returns when it is unloaded.
    // Returns at once when Form_Load already unloaded it.
    void showModal(const std::string& form);
    // Runs Form_Unload of an open form, then hides and releases it. A form
    // that is not open is left alone and is not opened.
    void unload(const std::string& form);
    bool isLoaded(const std::string& form) const { return find(form) != nullptr; }
    // The board being shown modally and still loaded, or nullptr: where code
    // would address "the board that the display setting names", it takes
    // this one, so that no second board is ever loaded behind it.
    BoardForm* running() const { return running_.empty() ? nullptr : find(running_); }
    // Ends the program at once: no further handler, unload or timer tick.
    [[noreturn]] void endProgram(int exitCode = 0);

    // Where the layout files are (default: "layouts" beside the executable);
    // pictures are in its "pictures" subfolder. The folders and files in it
    // are found whatever the letter case of their names.
    QString layoutFolder() const { return layoutFolder_; }
    void setLayoutFolder(const QString& folder) { layoutFolder_ = folder; }
    QString layoutPath(const std::string& form) const;
    // Where the control registry (controls.ini) is; empty: beside the program.
    std::string controlFolder() const { return controlFolder_; }
    void setControlFolder(const std::string& folder) { controlFolder_ = folder; }
    // The names of the forms that have a layout, in the variant table's order.
    std::vector<std::string> formNames() const;

private:
    void installOwnHandlers(const std::string& form);

    QString layoutFolder_;
    std::string controlFolder_;
    std::map<std::string, Handlers> handlers_;
    std::map<std::string, BoardForm*> loaded_;
    std::map<std::string, bool> unloading_;
    std::string running_;
};

// The program's one set of board forms.
Forms& forms();

} // namespace boards
