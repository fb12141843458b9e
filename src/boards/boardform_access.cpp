// The board form as its code speaks to it: controls and timers by name and
// index, their texts, tags, colours and places, the embedded components, and
// the events raised by name.
#include "boards/boardform.h"

#include "boards/controlname.h"
#include "platform/media/mediaplayer.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>

namespace boards {

namespace {

// 1440 twips to the inch at 96 pixels to the inch gives 15; the real density of the screen is not
// consulted.
constexpr int kTwipsPerPixel = 15;

} // namespace

// --- controls --------------------------------------------------------------

QWidget* BoardForm::control(const std::string& name, int index) const
{
    // A plain control is stored under index -1, so asking for a control array by its name alone
    // finds nothing.
    const auto it = controls_.find({name, index});
    return it == controls_.end() ? nullptr : it->second.widget;
}

QWidget& BoardForm::at(const std::string& name, int index) const
{
    QWidget* w = control(name, index);
    if (!w)
        throw BoardError(spec_.name + " has no control " + displayName(name, index).toStdString());
    return *w;
}

std::vector<int> BoardForm::indexes(const std::string& name) const
{
    std::vector<int> result;
    // Keys sort by name and then by index, so the elements of an array lie together; starting at 0
    // passes over the -1 entry of a plain control.
    for (auto it = controls_.lower_bound({name, 0}); it != controls_.end() && it->first.first == name; ++it)
        result.push_back(it->first.second);
    return result;
}

std::vector<std::string> BoardForm::controlNames() const
{
    std::vector<std::string> names;
    // Timers are not entered in order_, so they are absent here; timerNames() gives those.
    for (const auto& key : order_)
        if (std::find(names.begin(), names.end(), key.first) == names.end())
            names.push_back(key.first);
    return names;
}

const ControlSpec* BoardForm::controlSpec(const std::string& name, int index) const
{
    const auto it = controls_.find({name, index});
    if (it != controls_.end())
        return it->second.row;
    // Timers have no entry in controls_, so their rows are looked up in the layout itself. Either
    // way the result points into spec_ and lives no longer than the form.
    if (index < 0)
        for (const auto& c : spec_.controls)
            if (c.kind == Kind::Timer && c.name == name)
                return &c;
    return nullptr;
}

QObject* BoardForm::object(const std::string& name, int index) const
{
    // Controls are tried first, so a control hides a timer of the same name. The result is never
    // null: tag() and setTag() pass it on unchecked.
    if (QWidget* w = control(name, index))
        return w;
    if (index < 0)
        if (auto* t = timer(name))
            return t;
    throw BoardError(spec_.name + " has no control or timer " + displayName(name, index).toStdString());
}

QString BoardForm::text(const std::string& name, int index) const
{
    QWidget& w = at(name, index);
    if (auto* l = qobject_cast<QLabel*>(&w))
        return l->text();
    if (auto* t = qobject_cast<QLineEdit*>(&w))
        return t->text();
    if (auto* b = qobject_cast<QPushButton*>(&w))
        return b->text();
    // A list box answers with its current row, or with an empty string when no row is current.
    // setText() has no branch for lists and throws for one.
    if (auto* l = qobject_cast<QListWidget*>(&w))
        return l->currentItem() ? l->currentItem()->text() : QString();
    throw BoardError(spec_.name + "." + displayName(name, index).toStdString() + " has no text");
}

void BoardForm::setText(const std::string& name, int index, const QString& text)
{
    QWidget& w = at(name, index);
    // Labels and text boxes are written through setCaption(), the write that raises the Change
    // event, so a handler may run before this call returns.
    if (auto* l = qobject_cast<platform::ui::Label*>(&w)) {
        l->setCaption(text);
        return;
    }
    if (auto* t = qobject_cast<platform::ui::TextBox*>(&w)) {
        t->setCaption(text);
        return;
    }
    if (auto* b = qobject_cast<QPushButton*>(&w)) {
        b->setText(text);
        return;
    }
    throw BoardError(spec_.name + "." + displayName(name, index).toStdString() + " has no text");
}

QString BoardForm::tag(const std::string& name, int index) const
{
    return platform::ui::tag(object(name, index));
}

void BoardForm::setTag(const std::string& name, int index, const QString& text)
{
    platform::ui::setTag(object(name, index), text);
}

bool BoardForm::isControlVisible(const std::string& name, int index) const
{
    // isHidden() reads the control's own flag; isVisible() would be false for every control as
    // long as the window itself is not shown.
    return !at(name, index).isHidden();
}

void BoardForm::setControlVisible(const std::string& name, int index, bool visible)
{
    at(name, index).setVisible(visible);
}

bool BoardForm::isControlEnabled(const std::string& name, int index) const
{
    return at(name, index).isEnabled();
}

void BoardForm::setControlEnabled(const std::string& name, int index, bool enabled)
{
    at(name, index).setEnabled(enabled);
}

QColor BoardForm::foreColor(const std::string& name, int index) const
{
    return at(name, index).palette().color(QPalette::WindowText);
}

void BoardForm::setForeColor(const std::string& name, int index, const QColor& color)
{
    QWidget& w = at(name, index);
    QPalette pal = w.palette();
    // Labels draw with WindowText, text boxes with Text and buttons with ButtonText, so all three
    // are set. foreColor() reads back WindowText alone.
    pal.setColor(QPalette::WindowText, color);
    pal.setColor(QPalette::Text, color);
    pal.setColor(QPalette::ButtonText, color);
    w.setPalette(pal);
}

QColor BoardForm::backColor(const std::string& name, int index) const
{
    QWidget& w = at(name, index);
    if (auto* p = qobject_cast<platform::ui::PictureBox*>(&w))
        return p->backColor();
    // An invalid colour is the answer for a control that fills no background of its own.
    return w.autoFillBackground() ? w.palette().color(QPalette::Window) : QColor();
}

void BoardForm::setBackColor(const std::string& name, int index, const QColor& color)
{
    QWidget& w = at(name, index);
    if (auto* p = qobject_cast<platform::ui::PictureBox*>(&w)) {
        p->setBackColor(color);
        return;
    }
    QPalette pal = w.palette();
    pal.setColor(QPalette::Window, color);
    pal.setColor(QPalette::Base, color);
    w.setPalette(pal);
    // An invalid colour switches the fill off, after which backColor() gives an invalid colour
    // again.
    w.setAutoFillBackground(color.isValid());
}

QFont BoardForm::controlFont(const std::string& name, int index) const
{
    return at(name, index).font();
}

void BoardForm::setControlFont(const std::string& name, int index, const QFont& font)
{
    at(name, index).setFont(font);
}

void BoardForm::setFontSize(const std::string& name, int index, double points)
{
    QWidget& w = at(name, index);
    QFont f = w.font();
    // Points become pixels at 96 to the inch, a factor of 96/72: 12 points give 16 pixels, 10
    // points give 13.33, rounded to 13. The floor of 1 is needed because Qt rejects a pixel size
    // of zero or less.
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0))));
    w.setFont(f);
}

int BoardForm::leftTwips(const std::string& name, int index) const
{
    // x() counts from the container: a control 40 pixels inside its frame gives 600, wherever the
    // frame itself stands.
    return at(name, index).x() * kTwipsPerPixel;
}

int BoardForm::topTwips(const std::string& name, int index) const
{
    return at(name, index).y() * kTwipsPerPixel;
}

QRect BoardForm::windowGeometry(const std::string& name, int index) const
{
    QWidget& w = at(name, index);
    QWidget* parent = w.parentWidget();
    // geometry() is relative to the parent, so the parent's origin is added; this undoes the shift
    // that applyCommon() made when it placed the control.
    return w.geometry().translated(parent ? originOf(parent) : QPoint());
}

void BoardForm::setPicture(const std::string& name, int index, const QPixmap& picture)
{
    // Frames and lines are built as picture boxes too, so they also take a picture; a control of
    // another class throws.
    auto* p = qobject_cast<platform::ui::PictureBox*>(&at(name, index));
    if (!p)
        throw BoardError(spec_.name + "." + displayName(name, index).toStdString() + " holds no picture");
    p->setPicture(picture);
}

// --- timers ----------------------------------------------------------------

platform::ui::Timer* BoardForm::timer(const std::string& name) const
{
    const auto it = timers_.find(name);
    return it == timers_.end() ? nullptr : it->second;
}

std::vector<std::string> BoardForm::timerNames() const
{
    return timerOrder_;
}

platform::ui::Timer& BoardForm::timerOrThrow(const std::string& name) const
{
    auto* t = timer(name);
    if (!t)
        throw BoardError(spec_.name + " has no timer " + name);
    return *t;
}

bool BoardForm::timerEnabled(const std::string& name) const { return timerOrThrow(name).isEnabled(); }

void BoardForm::setTimerEnabled(const std::string& name, bool enabled) { timerOrThrow(name).setEnabled(enabled); }

int BoardForm::timerInterval(const std::string& name) const { return timerOrThrow(name).interval(); }

void BoardForm::setTimerInterval(const std::string& name, int milliseconds)
{
    timerOrThrow(name).setInterval(milliseconds);
}

void BoardForm::releaseTimers()
{
    // createTimer() fills timerOrder_ and timers_ together, so the lookup with [] finds an
    // existing timer and does not insert a null one.
    for (const auto& name : timerOrder_)
        timers_[name]->release();
}

void BoardForm::holdTimers()
{
    for (const auto& name : timerOrder_)
        timers_[name]->hold();
}

// --- embedded components ---------------------------------------------------

platform::com::Control* BoardForm::marquee(const std::string& name) const
{
    // embedded_ holds only controls that were really created: where a placeholder stands, this
    // gives nullptr while control() still returns the placeholder widget.
    const auto it = embedded_.find(name);
    return it == embedded_.end() ? nullptr : it->second.get();
}

platform::media::MediaPlayer* BoardForm::mediaPlayer(const std::string& name) const
{
    // qobject_cast accepts null, so a missing control and one of another class both give nullptr.
    return qobject_cast<platform::media::MediaPlayer*>(control(name));
}

QProgressBar* BoardForm::progressBar(const std::string& name) const
{
    return qobject_cast<QProgressBar*>(control(name));
}

// --- events ----------------------------------------------------------------

bool BoardForm::hasHandler(const std::string& event) const
{
    // An entry that holds an empty function counts as no handler, since calling it would throw.
    // count() has to come first because at() throws for a missing name.
    return handlers_ && handlers_->count(event) && handlers_->at(event);
}

bool BoardForm::raise(const std::string& event)
{
    if (!hasHandler(event))
        return false;
    // A copy: the handler may replace the handlers of its own form.
    const Handler h = handlers_->at(event);
    h(*this);
    return true;
}

void BoardForm::placeTwips(int leftTwips, int topTwips)
{
    // Integer division drops the part of a pixel: 1000 twips give 66, not 67.
    move(leftTwips / kTwipsPerPixel, topTwips / kTwipsPerPixel);
}

void BoardForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Qt has already changed the geometry when it delivers this event, so the handler sees the new
    // size.
    raise("Form_Resize");
}

void BoardForm::closeEvent(QCloseEvent* event)
{
    // Closing the window is an unload, which the registry does.
    event->ignore();
    // The window stays open until a receiver of this signal unloads it; with nothing connected,
    // closing has no effect.
    emit closeRequested();
}

bool BoardForm::eventFilter(QObject* watched, QEvent* event)
{
    // A click is a left press and a release over the same control that has a
    // click handler; controls without one keep their mouse to themselves.
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool release = event->type() == QEvent::MouseButtonRelease;
    if (press || release) {
        auto* me = static_cast<QMouseEvent*>(event);
        const auto it = byWidget_.find(watched);
        // Handlers are keyed by name alone, so all elements of a control array share one;
        // eventIndex_ tells it which element was clicked.
        if (me->button() == Qt::LeftButton && it != byWidget_.end() && hasHandler(it->second.first + "_Click")) {
            if (press) {
                // The press is swallowed, so the widget's own press handling does not run; whether
                // it was a click is decided at the release.
                pressed_ = watched;
                return true;
            }
            // Qt sends the release to the widget that took the press even when the pointer has
            // left it, so the position is tested: on a control 100 pixels wide, a release at x =
            // 120 is no click.
            const bool inside = static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint());
            if (watched == pressed_ && inside) {
                // Cleared before the handler runs and written again after it, so the form has to
                // stay alive until its click handler returns.
                pressed_ = nullptr;
                eventIndex_ = it->second.second;
                raise(it->second.first + "_Click");
            }
            pressed_ = nullptr;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace boards
