#include "app/keypad.h"

#include "boards/forms.h"
#include "boards/variants.h"
#include "database/shared.h"
#include "platform/db/db.h"
#include "platform/os/keypad.h"
#include "platform/os/os.h"
#include "platform/os/process.h"
#include "platform/os/ticklog.h"
#include "platform/val.h"
#include "services/pointerclip.h"
#include "services/printing.h"
#include "services/tickets.h"
#include "settings/config.h"
#include "startup/power.h"
#include "startup/schema.h"

namespace app {

using namespace boards;
namespace {

using platform::os::KeypadKey;

bool down(KeypadKey key) { return platform::os::keypad().isDown(key); }

// Divide and multiply held together: shut the PC down. A board whose row says
// so runs the installation's own script when t_tnt.tnt is 1.
void keypadShutdown(const BoardForm& form)
{
    database::Open_Rs1("Select tnt From t_tnt");
    const auto tnt = database::Rs1.field("tnt"); // no row: fails, and the tick repairs t_tnt
    const bool ownScript = form.variant() && form.variant()->keypadTntScript && tnt && platform::val(*tnt) == 1;
    // Held keys start it at every tick: a command that cannot start is said
    // once, not ten times a second.
    platform::os::startCommand(ownScript ? settings::tntShutdownCommand() : settings::config().shutdownCommand,
                               "shutdown command", &platform::os::tickLog(form.formName(), "keypad shutdown"));
}

} // namespace

void keypadTick(BoardForm& form)
{
    auto& log = platform::os::tickLog(form.formName(), "keypad");
    try {
        if (down(KeypadKey::Divide) && down(KeypadKey::Multiply))
            keypadShutdown(form);
        if (down(KeypadKey::Add)) {
            services::Tiket_Teller();
            platform::os::sleeper().sleep(1000);
        }
        if (down(KeypadKey::Subtract)) {
            services::Tiket_CS();
            platform::os::sleeper().sleep(1000);
        }
        startup::Cek_Shutdown([](QWidget* board) { services::Batasi_Mouse(2, board); });
        log.succeeded();
    } catch (const std::exception& e) {
        // The rest of the tick is skipped; t_tnt is made sure of, and the next
        // tick starts afresh. While the connection is down the table cannot be
        // looked at either: that is said as what it is, not as a fault of t_tnt.
        auto say = [&](const std::exception& failure, const std::string& otherwise) {
            const auto connection = database::connectionFailure(failure);
            log.failed(connection ? "keypad tick of " + form.formName() + ": " + *connection + " (" +
                                        failure.what() + ")"
                                  : otherwise + failure.what(),
                       failure);
        };
        say(e, "keypad tick of " + form.formName() + " failed: ");
        try {
            startup::Buat_t_tnt();
        } catch (const std::exception& inner) {
            say(inner, "t_tnt could not be made: ");
        }
    }
}

void TimerBatasan_Timer(BoardForm& form)
{
    auto text = [&form](const char* name) { return form.hasControl(name) ? form.text(name) : QString(); };
    services::Cetak_Antrian({text("tt1"), text("tt3")});
}

void attachKeypad(Forms& forms)
{
    for (const auto& v : variants()) {
        if (v.keypadTimer().empty())
            continue;
        forms.attach(v.form, v.keypadTimer() + "_Timer", keypadTick);
        forms.attach(v.form, "TimerBatasan_Timer", TimerBatasan_Timer);
    }
}

} // namespace app
