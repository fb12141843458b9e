// Creating the marquee by its identifier through the registry file beside
// the program and dlopen, and the clear failures when something is missing.
#include "platform/com/control.h"
#include "qtapp.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::com::Control;
using platform::com::ControlError;
using platform::com::createControl;

namespace {

// Takes controls through createControl, which finds the identifier's entry in controls.ini, loads
// the library named there and has the named factory build the control under the given parent. The
// tests then work on the control through text properties and look up its QTimer to see whether
// scrolling runs. ensureApp comes first in each test because Qt needs an application before any
// widget exists. Later tests pass a folder of their own, so that each can supply its own registry.
TEST(ControlLoader, CreatesTheMarqueeByIdentifier)
{
    marqueetest::ensureApp();
    QWidget form;
    // Empty folder: the registry beside this test program, as beside Display.
    std::unique_ptr<Control> c = createControl("Marquee.AXMarquee", &form);
    ASSERT_TRUE(c);
    ASSERT_NE(c->widget(), nullptr);
    EXPECT_EQ(c->widget()->parentWidget(), &form);

    c->readProperties({{"Text", "Selamat datang"}, {"Scrolling", "True"}, {"ForeColor", "2"}});
    // The widget is asked for a height of 40 but keeps 36: seven LED rows of 5 pixels and one
    // background row.
    c->widget()->setGeometry(8, 8, 1905, 40);
    EXPECT_EQ(c->widget()->height(), 36);
    c->setProperty("Text", "SELAMAT DATANG DI ORQ KCP");
    EXPECT_EQ(c->property("text"), "SELAMAT DATANG DI ORQ KCP");
    EXPECT_EQ(c->property("Scrolling"), "True");
    EXPECT_EQ(c->property("ForeColor"), "2");
    EXPECT_EQ(c->property("ScrollMode"), "0");
    // ScrollMode still has its default and is left out. Scrolling is written when on, because a
    // bag without it reads back as off.
    EXPECT_EQ(c->writeProperties(),
              (platform::com::PropertyBag{{"Text", "SELAMAT DATANG DI ORQ KCP"}, {"Scrolling", "True"}, {"ForeColor", "2"}}));
    c->setProperty("scrolling", "False");
    EXPECT_EQ(c->property("Scrolling"), "False");

    // A direct put throws for an unknown name or a value that does not convert, unlike
    // readProperties, which returns such problems as a list.
    EXPECT_THROW(c->setProperty("Speed", "3"), ControlError);
    EXPECT_THROW(c->setProperty("ForeColor", "biru"), ControlError);
    EXPECT_THROW(c->property("Speed"), ControlError);

    // Identifiers match in any case, like the original registry's.
    EXPECT_TRUE(createControl("marquee.axmarquee", nullptr));
}

TEST(ControlLoader, ANewInstanceHasItsInitialPropertiesAndScrollsFromItsFirstPut)
{
    marqueetest::ensureApp();
    QWidget form;
    std::unique_ptr<Control> c = createControl("Marquee.AXMarquee", &form);
    ASSERT_TRUE(c);
    // The timer is found by its Qt object name, so renaming it in the control breaks these
    // lookups.
    const auto* tAni = c->widget()->findChild<QTimer*>("tAni");
    ASSERT_NE(tAni, nullptr);
    EXPECT_EQ(c->property("Scrolling"), "True");
    EXPECT_EQ(c->property("ForeColor"), "0");
    EXPECT_EQ(c->property("ScrollMode"), "0");
    EXPECT_FALSE(tAni->isActive()) << "a new instance waits for its first put";
    c->setProperty("Text", "Antrian");
    EXPECT_TRUE(tAni->isActive());

    // Stored properties replace the initial ones: no stored Scrolling is off.
    std::unique_ptr<Control> stored = createControl("Marquee.AXMarquee", &form);
    // A missing key is not a problem to report, so the list is empty. Scrolling becomes False, and
    // the later Text put must leave the timer stopped.
    EXPECT_TRUE(stored->readProperties({{"Text", "Antrian"}}).empty());
    EXPECT_EQ(stored->property("Scrolling"), "False");
    stored->setProperty("Text", "Lagi");
    EXPECT_FALSE(stored->widget()->findChild<QTimer*>("tAni")->isActive());
}

TEST(ControlLoader, OneDamagedStoredValueIsReportedAndTheRestIsRead)
{
    marqueetest::ensureApp();
    QWidget form;
    std::unique_ptr<Control> c = createControl("Marquee.AXMarquee", &form);
    const std::vector<std::string> problems =
        c->readProperties({{"Text", "Selamat datang"}, {"Scrolling", "True"}, {"ForeColor", "Biru"}});
    // Fatal on a wrong count, since problems[0] is read next.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("\"ForeColor\""), std::string::npos) << problems[0];
    EXPECT_EQ(c->property("Text"), "Selamat datang");
    EXPECT_EQ(c->property("Scrolling"), "True");
    EXPECT_EQ(c->property("ForeColor"), "0");
    EXPECT_TRUE(c->widget()->findChild<QTimer*>("tAni")->isActive());
}

TEST(ControlLoader, ControlOutlivingItsFormReportsInsteadOfCrashing)
{
    marqueetest::ensureApp();
    // On the heap so that the form can go first. Deleting it also deletes its child widget, after
    // which the control must return null and throw instead of using the dead widget.
    auto form = std::make_unique<QWidget>();
    std::unique_ptr<Control> c = createControl("Marquee.AXMarquee", form.get());
    form.reset();
    EXPECT_EQ(c->widget(), nullptr);
    EXPECT_THROW(c->setProperty("Text", "x"), ControlError);
}

TEST(ControlLoader, TheFactoryRefusesOtherInterfaceVersions)
{
    marqueetest::ensureApp();
    // Calls the factory without the loader, to ask for versions on both sides of the supported
    // one. The handle is never closed, because the control's destructor still runs code from the
    // library.
    void* lib = dlopen(SCROLLET_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto factory = reinterpret_cast<platform::com::Factory>(dlsym(lib, "scrollet_create_control"));
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(factory(platform::com::kControlInterfaceVersion - 1, nullptr), nullptr);
    EXPECT_EQ(factory(platform::com::kControlInterfaceVersion + 1, nullptr), nullptr);
    std::unique_ptr<Control> ok(factory(platform::com::kControlInterfaceVersion, nullptr));
    EXPECT_NE(ok, nullptr);
}

// A program folder copied from a PC whose file system ignores case: the
// registry and the library that it names in capitals.
TEST(ControlLoader, TheRegistryAndItsLibraryAreFoundWhateverTheCaseOfTheirNames)
{
    marqueetest::ensureApp();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    std::ofstream(folder + "/CONTROLS.INI") << "[Marquee.AXMarquee]\nlibrary=libscrollet.so\nfactory=scrollet_create_control\n";
    // The registry asks for libscrollet.so but the folder holds only the capital spelling, so on a
    // case-sensitive file system both the registry and the library need the case-blind search.
    std::filesystem::create_symlink(SCROLLET_LIBRARY, folder + "/LIBSCROLLET.SO");
    QWidget form;
    std::unique_ptr<Control> c;
    EXPECT_NO_THROW(c = createControl("Marquee.AXMarquee", &form, folder));
    ASSERT_TRUE(c);
    EXPECT_EQ(c->widget()->parentWidget(), &form);
}

TEST(ControlLoader, FailuresNameWhatIsMissingOrWrong)
{
    marqueetest::ensureApp();
    // The rows follow the loader's steps: registry file, entry, factory key, library, symbol,
    // interface version. Every listed part must occur in the message. In the last row the factory
    // returns null for the version it is asked for, and the loader has to turn that into an error.
    struct Case {
        const char* name;
        std::string registry; // "" writes no registry file
        std::vector<std::string> messageParts;
    };
    const std::string scrollet = SCROLLET_LIBRARY;
    const std::string future = FUTURE_CONTROL_LIBRARY;
    const Case cases[] = {
        {"no registry", "", {"\"Marquee.AXMarquee\"", "controls.ini\" cannot be read"}},
        {"no entry", "[Other.Control]\nlibrary=" + scrollet + "\nfactory=scrollet_create_control\n",
         {"\"Marquee.AXMarquee\"", "has no entry for it"}},
        {"no factory key", "[Marquee.AXMarquee]\nlibrary=" + scrollet + "\n", {"lacks the factory"}},
        {"missing library", "; the library was not installed\n[Marquee.AXMarquee]\nlibrary = libgone.so\nfactory = f\n",
         {"libgone.so\" does not load"}},
        {"not a library", "[Marquee.AXMarquee]\nlibrary=controls.ini\nfactory=f\n", {"controls.ini\" does not load"}},
        {"no factory symbol", "[Marquee.AXMarquee]\nlibrary=" + scrollet + "\nfactory=CreateAXMarquee\n",
         {"has no factory \"CreateAXMarquee\""}},
        {"wrong interface version", "[Marquee.AXMarquee]\nlibrary=" + future + "\nfactory=future_create_control\n",
         {"does not speak control interface version " + std::to_string(platform::com::kControlInterfaceVersion)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each row, so the "no registry" case cannot find a file from another
        // row.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const std::string folder = dir.path().toStdString();
        if (!c.registry.empty())
            std::ofstream(folder + "/controls.ini") << c.registry;
        try {
            createControl("Marquee.AXMarquee", nullptr, folder);
            ADD_FAILURE() << "created";
        } catch (const ControlError& e) {
            const std::string what = e.what();
            for (const auto& part : c.messageParts)
                EXPECT_NE(what.find(part), std::string::npos) << what;
        }
    }
}

} // namespace
