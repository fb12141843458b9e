// Controls created at run time by their programmatic identifier, as the
// boards embed the LED marquee ("Marquee.AXMarquee"). A small registry file
// beside the program ("controls.ini") maps each identifier to a shared
// library and its factory symbol; the loader opens the library with dlopen.
#pragma once

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

class QWidget;

namespace platform::com {

// Raised to the interface version whenever Control changes shape.
inline constexpr int kControlInterfaceVersion = 2;

// The stored properties of a control in its form's design data: key -> text.
using PropertyBag = std::map<std::string, std::string>;

// What the board sees of an embedded control. A control comes from its
// factory as a new instance with its initial properties; a host that keeps
// stored properties for it reads them in with readProperties.
class Control {
public:
    virtual ~Control() = default;
    // The widget to place in the form; owned by the control object.
    virtual QWidget* widget() = 0;
    // Reads the stored properties, each through its property setter, keys
    // missing from the bag taking the control's defaults. A stored value that
    // does not convert costs only its own property, which takes its default;
    // one line for each such value comes back for the host to report.
    virtual std::vector<std::string> readProperties(const PropertyBag& bag) = 0;
    // The properties to store; values equal to their defaults are left out.
    virtual PropertyBag writeProperties() const = 0;
    // Late-bound property access by name ("Text", "Scrolling", ...). Unknown
    // names or values that do not convert raise ControlError.
    virtual void setProperty(const std::string& name, const std::string& value) = 0;
    virtual std::string property(const std::string& name) const = 0;
};

class ControlError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The factory every control library exports (the registry names the symbol):
//   extern "C" platform::com::Control* <symbol>(int interfaceVersion, QWidget* parent);
// It returns nullptr when it does not speak interfaceVersion.
using Factory = Control* (*)(int interfaceVersion, QWidget* parent);

// Creates a control by identifier, using the registry file in `folder`
// (empty: the program folder). Throws ControlError naming what is missing or
// wrong: no registry entry, a library that does not load, no factory symbol,
// a factory that refuses the interface version.
std::unique_ptr<Control> createControl(const std::string& progId, QWidget* parent, const std::string& folder = "");

} // namespace platform::com
