/*
 * Supplies the board screens that callers reach through one replaceable slot, with an
 * implementation that has no boards as its default type. Its lists are empty, so loops over them
 * do nothing, while find gives nullptr, which callers must accept.
 */
#include "startup/boardscreens.h"

#include "platform/os/log.h"
#include "platform/service.h"

namespace startup {
namespace {

class NoBoards final : public BoardScreens {
public:
    const std::vector<BoardCode>& codes() const override
    {
        // Static because a reference is returned: the vector must outlive the call.
        static const std::vector<BoardCode> none;
        return none;
    }
    const std::vector<std::string>& pointerClipForms() const override
    {
        static const std::vector<std::string> none;
        return none;
    }
    void unload(const std::string&) override {}
    void showModal(const std::string& form) override
    {
        platform::os::logLine(std::string("board ") + form + " is not built into this program");
    }
    QWidget* find(const std::string&) override { return nullptr; }
};

} // namespace

BoardScreens& boardScreens() { return *platform::serviceSlot<BoardScreens, NoBoards>(); }
std::shared_ptr<BoardScreens> setBoardScreens(std::shared_ptr<BoardScreens> screens)
{
    return platform::replaceService<BoardScreens, NoBoards>(std::move(screens));
}

} // namespace startup
