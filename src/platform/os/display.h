// Display mode and pointer confinement of the X display the board runs on.
#pragma once

#include <memory>
#include <vector>

namespace platform::os {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    unsigned long id = 0; // the display system's own mode id
};

// Results of a mode change, as the board reports them.
enum ModeChangeResult : int {
    ModeChanged = 0,
    ModeNeedsRestart = 1,
    ModeFailed = -1,
    ModeBad = -2,
    ModeNotStored = -3,
    ModeBadFlags = -4,
};

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // The modes of the primary output in the display system's order; empty
    // without a display or without XRandR.
    virtual std::vector<DisplayMode> modes() = 0;
    virtual int change(const DisplayMode& mode) = 0;
};

class Pointer {
public:
    virtual ~Pointer() = default;
    // Confines the pointer to a window's area; false when it cannot.
    virtual bool confine(unsigned long windowId) = 0;
    virtual void release() = 0;
};

DisplayModes& displayModes();
std::shared_ptr<DisplayModes> setDisplayModes(std::shared_ptr<DisplayModes> m);
Pointer& pointer();
std::shared_ptr<Pointer> setPointer(std::shared_ptr<Pointer> p);

} // namespace platform::os
