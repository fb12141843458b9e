// The control as the board sees it (platform::com::Control) and the factory
// entry point that the loader finds through the registry file.
#include "marquee/marqueewidget.h"
#include "platform/ascii.h"
#include "platform/com/control.h"

#include <QPointer>

namespace marquee {

namespace {

using platform::com::ControlError;

class MarqueeControl final : public platform::com::Control {
public:
    // A new instance placed in its host: its initial properties (scrolling
    // on), so that it scrolls from its first property put.
    explicit MarqueeControl(QWidget* parent) : widget_(new MarqueeWidget(parent)) { widget_->control().InitProperties(); }
    ~MarqueeControl() override { delete widget_.data(); }

    QWidget* widget() override { return widget_.data(); }

    std::vector<std::string> readProperties(const platform::com::PropertyBag& bag) override
    {
        return control().ReadProperties(bag);
    }
    platform::com::PropertyBag writeProperties() const override { return control().WriteProperties(); }

    // Late binding by name, as the board puts Text; names match in any case.
    void setProperty(const std::string& name, const std::string& value) override
    {
        const std::string n = platform::asciiLowered(name);
        AXMarquee& c = control();
        if (n == "text") {
            c.setText(value);
        } else if (n == "scrolling") {
            c.setScrolling(toBoolean("Scrolling", value));
        } else if (n == "forecolor") {
            c.setForeColor(toInt32("ForeColor", value));
        } else if (n == "scrollmode") {
            c.setScrollMode(toInt32("ScrollMode", value));
        } else {
            throw ControlError("Marquee.AXMarquee has no property \"" + name + "\"");
        }
    }

    std::string property(const std::string& name) const override
    {
        const std::string n = platform::asciiLowered(name);
        const AXMarquee& c = control();
        if (n == "text")
            return c.Text();
        if (n == "scrolling")
            return c.Scrolling() ? "True" : "False";
        if (n == "forecolor")
            return std::to_string(c.ForeColor());
        if (n == "scrollmode")
            return std::to_string(c.ScrollMode());
        throw ControlError("Marquee.AXMarquee has no property \"" + name + "\"");
    }

private:
    // The widget may go with its parent form before this object does.
    AXMarquee& control() const
    {
        if (!widget_)
            throw ControlError("Marquee.AXMarquee: its widget was destroyed with its form");
        return widget_->control();
    }

    QPointer<MarqueeWidget> widget_;
};

} // namespace

} // namespace marquee

// Returns nullptr to a host that speaks another version of the interface.
extern "C" Q_DECL_EXPORT platform::com::Control* scrollet_create_control(int interfaceVersion, QWidget* parent)
{
    if (interfaceVersion != platform::com::kControlInterfaceVersion)
        return nullptr;
    return new marquee::MarqueeControl(parent);
}
