#include "marquee/marqueewidget.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

namespace marquee {

MarqueeWidget::MarqueeWidget(QWidget* parent) : QWidget(parent), control_(this)
{
    setFixedHeight(LedHeight);
    // The buffer covers every pixel: nothing to erase before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    // A child, so that the host and its tests can see it by name.
    tAni_.setParent(this);
    tAni_.setObjectName("tAni");
    tAni_.setInterval(ScrollInterval);
    tAni_.setTimerType(Qt::PreciseTimer);
    connect(&tAni_, &QTimer::timeout, this, &MarqueeWidget::tick);
    // The surface follows the first resize event, which Qt sends when the
    // widget is shown; until then the view is empty and ticks wait.
}

MarqueeWidget::~MarqueeWidget()
{
    control_.setHost(nullptr);
}

void MarqueeWidget::tick()
{
    control_.tAni_Timer();
}

void MarqueeWidget::paintEvent(QPaintEvent* event)
{
    const Image& s = control_.surface();
    if (s.width <= 0)
        return;
    // Wraps the buffer without copying it.
    const QImage frame(reinterpret_cast<const uchar*>(s.pixels.data()), s.width, s.height,
                       static_cast<qsizetype>(s.width) * 4, QImage::Format_RGB32);
    QPainter painter(this);
    const QRect r = event->rect() & frame.rect();
    painter.drawImage(r.topLeft(), frame, r);
    // No screen shows a control past its widest surface; that part is painted
    // dark all the same, as the widget paints the whole of itself.
    const QRect beyond = event->rect() & QRect(s.width, 0, width() - s.width, height());
    if (!beyond.isEmpty())
        painter.fillRect(beyond, QColor::fromRgb(ledColours(colourIndex(control_.ForeColor())).background));
}

void MarqueeWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    control_.Resize(width());
}

void MarqueeWidget::timerEnabled(bool on)
{
    if (on)
        tAni_.start(); // (re)starts the period
    else
        tAni_.stop();
}

void MarqueeWidget::propertyChanged(const char*)
{
    // No host of this control designs forms: nothing waits to be told.
}

void MarqueeWidget::displayChanged(int x, int width)
{
    update(x, 0, width, LedHeight);
}

} // namespace marquee
