/*
 * Turns a control identifier into a live Control through a text registry and a shared library.
 * createControl settles the folder, has findEntry scan the registry, then loads the library, looks
 * up its factory and calls it with the interface version. Each step needs the result of the one
 * before, and a step that comes up empty ends the call with a ControlError. The registry is read
 * anew on every call, so no entry is cached here.
 */
#include "platform/com/control.h"

#include "platform/ascii.h"
#include "platform/os/os.h"
#include "platform/words.h"

#include <dlfcn.h>

#include <filesystem>
#include <fstream>

namespace platform::com {

namespace {

namespace fs = std::filesystem;

struct Entry {
    // Kept apart from the two texts so that a missing section and an incomplete one give different
    // errors.
    bool found = false;
    std::string library;
    std::string factory;
};

// The registry is a small INI file: one [identifier] section per control
// with its library and factory symbol. Identifiers and keys match in any
// case; lines starting with ';' or '#' are comments.
Entry findEntry(std::istream& in, const std::string& progId)
{
    Entry entry;
    bool inSection = false;
    std::string line;
    while (std::getline(in, line)) {
        line = trimmed(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // The next header ends the matching section, so the first of two sections with the
            // same identifier wins.
            if (entry.found)
                break;
            inSection = equalIgnoringCase(trimmed(line.substr(1, line.size() - 2)), progId);
            entry.found = inSection;
            continue;
        }
        if (!inSection)
            continue;
        // Only the first '=' splits the line: "library = a=b.so" gives the key "library" and the
        // value "a=b.so".
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = asciiLowered(trimmed(line.substr(0, eq)));
        const std::string value = trimmed(line.substr(eq + 1));
        if (key == "library")
            entry.library = value;
        else if (key == "factory")
            entry.factory = value;
    }
    return entry;
}

} // namespace

std::unique_ptr<Control> createControl(const std::string& progId, QWidget* parent, const std::string& folder)
{
    const fs::path dir = folder.empty() ? fs::path(platform::os::executableFolder()) : fs::path(folder);
    const fs::path registry = platform::os::pathIgnoringCase(dir.string(), "controls.ini");
    const std::string what = "Cannot create the control \"" + progId + "\": ";

    std::ifstream in(registry);
    if (!in)
        throw ControlError(what + "the control registry \"" + registry.string() + "\" cannot be read");
    const Entry entry = findEntry(in, progId);
    if (!entry.found)
        throw ControlError(what + "the control registry \"" + registry.string() + "\" has no entry for it");
    // When both are missing, the message names only the library.
    if (entry.library.empty() || entry.factory.empty())
        throw ControlError(what + "its entry in \"" + registry.string() + "\" lacks the "
                           + (entry.library.empty() ? "library" : "factory"));

    fs::path library(entry.library);
    if (library.is_relative())
        library = platform::os::pathIgnoringCase(dir.string(), entry.library);

    // A loaded control library stays for the run: the widgets it made and
    // their meta-objects live in it.
    dlerror();
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        // Read once and kept, since a second dlerror() would return null.
        const char* why = dlerror();
        throw ControlError(what + "the library \"" + library.string() + "\" does not load ("
                           + (why ? why : "unknown reason") + ")");
    }
    void* symbol = dlsym(handle, entry.factory.c_str());
    if (!symbol)
        throw ControlError(what + "the library \"" + library.string() + "\" has no factory \"" + entry.factory + "\"");

    // The cast checks nothing: a symbol with another signature would still be called.
    const auto factory = reinterpret_cast<Factory>(symbol);
    Control* control = factory(kControlInterfaceVersion, parent);
    if (!control)
        throw ControlError(what + "the library \"" + library.string() + "\" does not speak control interface version "
                           + std::to_string(kControlInterfaceVersion));
    // The caller owns the control, whose destructor is code in the loaded library.
    return std::unique_ptr<Control>(control);
}

} // namespace platform::com
