/*
 * Lists and switches the primary output's modes through XRandR, and fences the pointer into a
 * window with XFixes barriers. The mode calls open a connection and close it before they return,
 * while the pointer side keeps one between calls. A mode change and a confinement both put a
 * counting X error handler in place, sync so that late errors are counted too, restore the
 * previous handler, and let the shared count overrule an apparent success.
 */
#include "platform/os/display.h"

#include "platform/service.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace platform::os {
namespace {

// Null when DISPLAY is unset or empty, or when the server cannot be reached; otherwise the caller
// owns the connection and must close it.
Display* openDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return nullptr;
    return XOpenDisplay(nullptr);
}

// Version 1.3 brought both XRRGetScreenResourcesCurrent and XRRGetOutputPrimary, which the callers
// go on to use: 1.2 is refused, 1.3 and 2.0 pass.
bool hasRandr(Display* dpy)
{
    int ev = 0, err = 0, major = 0, minor = 0;
    return XRRQueryExtension(dpy, &ev, &err) && XRRQueryVersion(dpy, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 3));
}

// Falls back to the first connected output in the server's order when none is marked primary; 0
// when nothing is connected, which both callers check.
RROutput primaryOutput(Display* dpy, Window root, XRRScreenResources* res)
{
    RROutput out = XRRGetOutputPrimary(dpy, root);
    if (out)
        return out;
    for (int i = 0; i < res->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(dpy, res, res->outputs[i]);
        bool connected = info && info->connection == RR_Connected;
        if (info)
            XRRFreeOutputInfo(info);
        if (connected)
            return res->outputs[i];
    }
    return 0;
}

// Shared by the handlers of change() and confine(): an Xlib handler is a plain function without a
// context, so the count cannot live in an object. It is set to 0 before each use.
int xErrors = 0;

class XrandrModes final : public DisplayModes {
public:
    std::vector<DisplayMode> modes() override
    {
        std::vector<DisplayMode> out;
        Display* dpy = openDisplay();
        if (!dpy)
            return out;
        if (hasRandr(dpy)) {
            Window root = DefaultRootWindow(dpy);
            // X serves every mode at the screen's depth; its 24-bit colour is
            // the 32 bits per pixel the board asks for.
            int depth = DefaultDepth(dpy, DefaultScreen(dpy));
            int bits = depth == 24 ? 32 : depth;
            // The "Current" call returns what the server already knows, without the slow probing
            // of outputs that XRRGetScreenResources may cause.
            if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root)) {
                if (RROutput output = primaryOutput(dpy, root, res)) {
                    if (XRROutputInfo* info = XRRGetOutputInfo(dpy, res, output)) {
                        // The output lists mode ids alone; their sizes stand in the screen's
                        // table, hence the inner search. Two refresh rates of one size give two
                        // entries that differ in their id.
                        for (int i = 0; i < info->nmode; ++i)
                            for (int m = 0; m < res->nmode; ++m)
                                if (res->modes[m].id == info->modes[i])
                                    out.push_back({static_cast<int>(res->modes[m].width),
                                                   static_cast<int>(res->modes[m].height), bits, res->modes[m].id});
                        XRRFreeOutputInfo(info);
                    }
                }
                XRRFreeScreenResources(res);
            }
        }
        XCloseDisplay(dpy);
        return out;
    }

    int change(const DisplayMode& mode) override
    {
        Display* dpy = openDisplay();
        if (!dpy)
            return ModeFailed;
        // An X error here (a size the screen cannot take) is a failed switch,
        // not the end of the program, which is Xlib's default.
        xErrors = 0;
        auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) {
            ++xErrors;
            return 0;
        });
        int result = ModeFailed;
        Window root = DefaultRootWindow(dpy);
        if (hasRandr(dpy)) {
            if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(dpy, root)) {
                RROutput output = primaryOutput(dpy, root, res);
                XRROutputInfo* info = output ? XRRGetOutputInfo(dpy, res, output) : nullptr;
                // An output that is switched off has no CRTC, so there is nothing to set and the
                // result stays ModeFailed.
                if (info && info->crtc) {
                    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(dpy, res, info->crtc)) {
                        int screen = DefaultScreen(dpy);
                        // The screen spans all outputs and must hold the CRTC's area before the
                        // mode is set, or the server refuses it. It grows here but does not
                        // shrink: with a 3840 wide screen and a CRTC at x 1920, a 2560 wide mode
                        // needs 1920 + 2560 = 4480, while a 1280 wide one leaves 3840.
                        int needW = std::max(DisplayWidth(dpy, screen), crtc->x + mode.width);
                        int needH = std::max(DisplayHeight(dpy, screen), crtc->y + mode.height);
                        if (needW != DisplayWidth(dpy, screen) || needH != DisplayHeight(dpy, screen))
                            XRRSetScreenSize(dpy, root, needW, needH, DisplayWidthMM(dpy, screen),
                                             DisplayHeightMM(dpy, screen));
                        Status s = XRRSetCrtcConfig(dpy, res, info->crtc, CurrentTime, crtc->x, crtc->y,
                                                    static_cast<RRMode>(mode.id), crtc->rotation, &output, 1);
                        result = s == RRSetConfigSuccess ? ModeChanged : ModeFailed;
                        XRRFreeCrtcInfo(crtc);
                    }
                }
                if (info)
                    XRRFreeOutputInfo(info);
                XRRFreeScreenResources(res);
            }
        }
        // XRRSetScreenSize has no reply, so its error may still be on the way; the sync brings it
        // in while the counting handler is installed.
        XSync(dpy, False);
        XSetErrorHandler(previous);
        XCloseDisplay(dpy);
        // A counted error outweighs a success status from the CRTC call.
        return xErrors ? ModeFailed : result;
    }
};

// The pointer is kept inside the window's area by four pointer barriers
// (XFixes) along its edges, as a cursor clip does: unlike a pointer grab,
// barriers take no events away, so the board still gets its clicks. The
// barriers last as long as the connection that made them.
class XPointer final : public Pointer {
public:
    ~XPointer() override
    {
        if (dpy_)
            XCloseDisplay(dpy_);
    }

    // The area is measured once, at the call: a window that moves or changes size afterwards needs
    // another confine(). Earlier barriers go first, so a call that fails past that point leaves
    // the pointer free.
    bool confine(unsigned long windowId) override
    {
        if (!connect() || !hasBarriers())
            return false;
        removeBarriers();
        xErrors = 0;
        auto* previous = XSetErrorHandler([](Display*, XErrorEvent*) {
            ++xErrors;
            return 0;
        });
        const Window root = DefaultRootWindow(dpy_);
        const auto window = static_cast<Window>(windowId);
        XWindowAttributes attrs{};
        int x = 0, y = 0;
        Window child = 0;
        // The window's own x and y are relative to its parent, which may be a window manager's
        // frame, so its corner is translated to root coordinates, where barriers and pointer are
        // measured.
        bool ok = XGetWindowAttributes(dpy_, window, &attrs) &&
                  XTranslateCoordinates(dpy_, window, root, 0, 0, &x, &y, &child) && attrs.width > 0 &&
                  attrs.height > 0;
        if (ok) {
            const int right = x + attrs.width, bottom = y + attrs.height;
            // A pointer outside the area is brought in first: barriers only stop it crossing.
            Window r = 0, c = 0;
            int px = 0, py = 0, wx = 0, wy = 0;
            unsigned int mask = 0;
            // The right and bottom edges lie just outside the area: for a window at x 100 and 800
            // wide, right is 900, and a pointer at 950 is moved to 899.
            if (XQueryPointer(dpy_, root, &r, &c, &px, &py, &wx, &wy, &mask) &&
                (px < x || px >= right || py < y || py >= bottom))
                XWarpPointer(dpy_, None, root, 0, 0, 0, 0, std::clamp(px, x, right - 1), std::clamp(py, y, bottom - 1));
            const std::array<std::array<int, 4>, 4> edges = {{
                {x, y, x, bottom},         // left
                {right, y, right, bottom}, // right
                {x, y, right, y},          // top
                {x, bottom, right, bottom} // bottom
            }};
            // Directions 0 means that the pointer may cross from neither side.
            for (std::size_t i = 0; i < edges.size(); ++i)
                barriers_[i] = XFixesCreatePointerBarrier(dpy_, root, edges[i][0], edges[i][1], edges[i][2],
                                                          edges[i][3], 0, 0, nullptr);
        }
        XSync(dpy_, False);
        XSetErrorHandler(previous);
        if (!ok || xErrors) {
            removeBarriers();
            return false;
        }
        return true;
    }

    void release() override
    {
        if (!dpy_)
            return;
        removeBarriers();
        // Sends the removals now; left in Xlib's buffer they would not free the pointer yet.
        XSync(dpy_, False);
    }

private:
    bool connect()
    {
        // A failed attempt leaves dpy_ null, so the next confine() tries again.
        if (!dpy_)
            dpy_ = openDisplay();
        return dpy_ != nullptr;
    }

    // Pointer barriers came with XFixes 5.
    bool hasBarriers()
    {
        int ev = 0, err = 0, major = 0, minor = 0;
        return XFixesQueryExtension(dpy_, &ev, &err) && XFixesQueryVersion(dpy_, &major, &minor) && major >= 5;
    }

    void removeBarriers()
    {
        // A slot of 0 holds no barrier, which makes a second call harmless.
        for (auto& b : barriers_)
            if (b) {
                XFixesDestroyPointerBarrier(dpy_, b);
                b = 0;
            }
    }

    Display* dpy_ = nullptr;
    std::array<PointerBarrier, 4> barriers_{};
};

} // namespace

DisplayModes& displayModes() { return *serviceSlot<DisplayModes, XrandrModes>(); }
std::shared_ptr<DisplayModes> setDisplayModes(std::shared_ptr<DisplayModes> m)
{
    return replaceService<DisplayModes, XrandrModes>(std::move(m));
}
Pointer& pointer() { return *serviceSlot<Pointer, XPointer>(); }
std::shared_ptr<Pointer> setPointer(std::shared_ptr<Pointer> p) { return replaceService<Pointer, XPointer>(std::move(p)); }

} // namespace platform::os
