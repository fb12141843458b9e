// The marquee's frame: a Qt widget that owns the scroll timer and paints the
// control's pixel buffer. Its height is one LED line whatever the host asks.
#pragma once

#include "marquee/axmarquee.h"

#include <QTimer>
#include <QWidget>

namespace marquee {

class MarqueeWidget : public QWidget, private Host {
    Q_OBJECT
public:
    explicit MarqueeWidget(QWidget* parent = nullptr);
    ~MarqueeWidget() override;

    AXMarquee& control() { return control_; }
    const AXMarquee& control() const { return control_; }
    const QTimer& scrollTimer() const { return tAni_; }

    // One scroll step, as the timer runs it.
    void tick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void timerEnabled(bool on) override;
    void propertyChanged(const char* name) override;
    void displayChanged(int x, int width) override;

    AXMarquee control_;
    QTimer tAni_;
};

} // namespace marquee
