// The state of the numeric keypad's keys as the system sees them, whichever
// window has the input focus. Tests install a double that holds keys down.
#pragma once

#include <memory>

namespace platform::os {

enum class KeypadKey { Divide, Multiply, Add, Subtract };

class Keypad {
public:
    virtual ~Keypad() = default;
    // True while the key is held down at the moment of the call. A key pressed
    // and released between two calls is not seen.
    virtual bool isDown(KeypadKey key) = 0;
};

// The X11 keyboard state; without a display every key reads as up.
Keypad& keypad();
std::shared_ptr<Keypad> setKeypad(std::shared_ptr<Keypad> k);

} // namespace platform::os
