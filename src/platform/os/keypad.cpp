/*
 * Answers whether a keypad key is held by translating it to a keysym, then to the server's
 * keycode, and looking that up in a fresh keymap snapshot. The connection is opened by the first
 * query and kept.
 */
#include "platform/os/keypad.h"

#include "platform/service.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>

namespace platform::os {
namespace {

// Reads the whole keymap of the X server: the keys count whatever window
// has the focus, as the board's keypad needs.
class X11Keypad final : public Keypad {
public:
    ~X11Keypad() override
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }

    bool isDown(KeypadKey key) override
    {
        if (!open())
            return false;
        const KeyCode code = XKeysymToKeycode(dpy_, keysym(key));
        // Keycode 0 means that no key of the current layout carries this keysym.
        if (code == 0)
            return false;
        char keys[32] = {};
        XQueryKeymap(dpy_, keys);
        // The 32 bytes hold one bit for each of 256 keycodes: code 86 is byte 10, bit 6.
        return (static_cast<unsigned char>(keys[code / 8]) & (1u << (code % 8))) != 0;
    }

private:
    static KeySym keysym(KeypadKey key)
    {
        switch (key) {
        case KeypadKey::Divide: return XK_KP_Divide;
        case KeypadKey::Multiply: return XK_KP_Multiply;
        case KeypadKey::Add: return XK_KP_Add;
        case KeypadKey::Subtract: return XK_KP_Subtract;
        }
        return NoSymbol;
    }

    bool open()
    {
        if (dpy_)
            return true;
        if (tried_)
            return false;
        // Set before the attempt, so that after a failure later queries return at once instead of
        // trying the display again.
        tried_ = true;
        const char* name = std::getenv("DISPLAY");
        if (!name || !*name)
            return false;
        dpy_ = XOpenDisplay(nullptr);
        return dpy_ != nullptr;
    }

    Display* dpy_ = nullptr;
    bool tried_ = false;
};

} // namespace

Keypad& keypad() { return *serviceSlot<Keypad, X11Keypad>(); }
std::shared_ptr<Keypad> setKeypad(std::shared_ptr<Keypad> k) { return replaceService<Keypad, X11Keypad>(std::move(k)); }

} // namespace platform::os
