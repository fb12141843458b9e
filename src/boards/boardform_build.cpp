// The board form built from its layout: the window in its design state and
// every control and timer of the layout file, in stacking order.
#include "boards/boardform.h"

#include "boards/controlname.h"
#include "platform/media/mediaplayer.h"
#include "platform/os/log.h"
#include "platform/os/os.h"

#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>

namespace boards {

namespace {

// In pixels; applyCommon() puts it in place of the height that the layout row gives.
constexpr int kMarqueeHeight = 36;

// Any value other than "center" and "right", the empty one included, means left. The top flag is
// needed because a QLabel centres its text vertically by default.
Qt::Alignment alignmentOf(const QString& align)
{
    if (align == "center")
        return Qt::AlignHCenter | Qt::AlignTop;
    if (align == "right")
        return Qt::AlignRight | Qt::AlignTop;
    return Qt::AlignLeft | Qt::AlignTop;
}

QPixmap loadPicture(const QString& folder, const QString& file, const std::string& formName)
{
    // Naming no file is a normal case and is not logged. A named file that does not load is
    // logged, and the build goes on with a null pixmap.
    if (file.isEmpty())
        return {};
    QPixmap pixmap(QString::fromStdString(platform::os::pathIgnoringCase(folder.toStdString(), file.toStdString())));
    if (pixmap.isNull())
        platform::os::logLine(formName + ": picture " + file.toStdString() + " not found in " + folder.toStdString());
    return pixmap;
}

} // namespace

// spec_ is declared before variant_, so it is already filled when its name is looked up; formSpec
// has been moved from by then. `handlers` is kept as a plain pointer and must outlive the form.
BoardForm::BoardForm(FormSpec formSpec, const Handlers* handlers, const QString& pictureFolder,
                     const std::string& controlFolder)
    : QWidget(nullptr), spec_(std::move(formSpec)), variant_(variantByForm(spec_.name)), handlers_(handlers)
{
    setObjectName(QString::fromStdString(spec_.name));
    if (spec_.sizable)
        setWindowFlags(Qt::Window);
    else
        setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::Tool);
    setWindowTitle(spec_.caption);
    // Controls whose row names no face inherit this font from the window.
    if (!spec_.face.isEmpty())
        setFont(platform::ui::boardFont(spec_.face, spec_.points, spec_.bold));
    if (!spec_.icon.isEmpty())
        setWindowIcon(QIcon(loadPicture(pictureFolder, spec_.icon, spec_.name)));
    windowPicture_ = loadPicture(pictureFolder, spec_.picture, spec_.name);
    resize(spec_.client);
    build(pictureFolder, controlFolder);
}

BoardForm::~BoardForm()
{
    // Held first, so that no tick runs a handler on a form whose controls are going away.
    for (auto& [name, t] : timers_)
        t->hold();
    // The embedded controls own their widgets: let them go before Qt deletes
    // the containers those widgets sit in.
    embedded_.clear();
}

// A container's row has to come before the rows inside it, since containerOf() finds only what is
// already built. Name and index together must be unique: a repeated pair would replace the earlier
// entry in controls_ while the earlier widget stayed on the form.
void BoardForm::build(const QString& pictureFolder, const std::string& controlFolder)
{
    for (const auto& c : spec_.controls) {
        if (c.kind == Kind::Timer) {
            createTimer(c);
            continue;
        }
        QWidget* parent = containerOf(c);
        QWidget* w = createWidget(c, parent, pictureFolder, controlFolder);
        applyCommon(c, w, parent);
        // The entry points into spec_.controls, so that vector must not change after the build.
        controls_[{c.name, c.index}] = Entry{&c, w};
        byWidget_[w] = {c.name, c.index};
        order_.push_back({c.name, c.index});
    }
}

QWidget* BoardForm::containerOf(const ControlSpec& c) const
{
    if (c.parent.empty())
        return const_cast<BoardForm*>(this);
    const auto it = controls_.find({c.parent, c.parentIndex});
    // An unknown container is no error: the control lands on the form itself, still at its right
    // place, because layout geometry is in window coordinates.
    return it == controls_.end() ? const_cast<BoardForm*>(this) : it->second.widget;
}

QPoint BoardForm::originOf(QWidget* container) const
{
    if (container == this)
        return {0, 0};
    // mapTo() adds up the offsets of nested containers, so a container needs its final geometry
    // before its children are placed.
    return container->mapTo(const_cast<BoardForm*>(this), QPoint(0, 0));
}

QWidget* BoardForm::createWidget(const ControlSpec& c, QWidget* parent, const QString& pictureFolder,
                                 const std::string& controlFolder)
{
    switch (c.kind) {
    case Kind::Label: {
        auto* l = new platform::ui::Label(parent);
        l->setText(c.text);
        l->setWordWrap(true);
        l->setAlignment(alignmentOf(c.align));
        // Connected after the first text is set, so building raises no Change event. Each such
        // event overwrites eventIndex_, so a handler that needs its own index must read it before
        // it writes other texts.
        connect(l, &platform::ui::Label::changed, this, [this, name = c.name, index = c.index] {
            eventIndex_ = index;
            raise(name + "_Change");
        });
        return l;
    }
    case Kind::TextBox: {
        auto* t = new platform::ui::TextBox(parent);
        t->setText(c.text);
        // Only the horizontal part is kept; without a vertical flag a line edit centres its text
        // in its height.
        t->setAlignment(alignmentOf(c.align) & Qt::AlignHorizontal_Mask);
        connect(t, &platform::ui::TextBox::changed, this, [this, name = c.name, index = c.index] {
            eventIndex_ = index;
            raise(name + "_Change");
        });
        return t;
    }
    case Kind::Picture:
    case Kind::Image:
    case Kind::Frame: {
        auto* p = new platform::ui::PictureBox(parent);
        p->setBackColor(c.backColor);
        // Only an Image row decides about stretching; pictures and frames always stretch.
        p->setStretch(c.kind == Kind::Image ? c.stretch : true);
        p->setPicture(loadPicture(pictureFolder, c.picture, spec_.name));
        return p;
    }
    case Kind::Line: {
        auto* p = new platform::ui::PictureBox(parent);
        // A line is a thin box filled with its foreground colour, black when the row gives none.
        p->setBackColor(c.foreColor.isValid() ? c.foreColor : QColor(Qt::black));
        return p;
    }
    case Kind::Button: {
        auto* b = new QPushButton(c.text, parent);
        connect(b, &QPushButton::clicked, this, [this, name = c.name, index = c.index] {
            eventIndex_ = index;
            raise(name + "_Click");
        });
        return b;
    }
    case Kind::ListBox: {
        auto* l = new QListWidget(parent);
        l->addItems(c.items);
        return l;
    }
    case Kind::FileList:
        return new platform::ui::FileListBox(parent);
    case Kind::HScroll: {
        auto* s = new QScrollBar(Qt::Horizontal, parent);
        // The range must come first, because setValue() clamps to the current one: under the
        // default 0 to 99, a value of 150 would become 99.
        s->setRange(c.minimum, c.maximum);
        s->setValue(c.value);
        return s;
    }
    case Kind::ProgressBar: {
        auto* p = new QProgressBar(parent);
        // Here too the range comes first: a progress bar ignores a value outside it.
        p->setRange(c.minimum, c.maximum);
        p->setValue(c.value);
        p->setTextVisible(false);
        return p;
    }
    case Kind::Marquee: {
        try {
            auto control = platform::com::createControl("Marquee.AXMarquee", parent, controlFolder);
            // Thrown to the catch below, so a control without a widget ends in the same
            // placeholder as one that cannot be created.
            if (!control || !control->widget())
                throw platform::com::ControlError("the control gave no widget");
            // A stored value the control cannot use costs that property only.
            for (const std::string& problem : control->readProperties(c.properties))
                platform::os::logLine(spec_.name + "." + c.name + ": " + problem);
            QWidget* w = control->widget();
            if (w->parentWidget() != parent)
                w->setParent(parent);
            embedded_[c.name] = std::move(control);
            return w;
        } catch (const platform::com::ControlError& e) {
            platform::os::logLine(spec_.name + "." + c.name + ": Marquee.AXMarquee not available (" + e.what() +
                                  "); an empty place stands in for it");
            auto* p = new platform::ui::PictureBox(parent);
            p->setBackColor(Qt::black);
            return p;
        }
    }
    case Kind::MediaPlayer:
        return new platform::media::MediaPlayer(c.properties, parent);
    case Kind::Timer:
        // build() takes timer rows out beforehand; one that came here would reach the throw.
        break;
    }
    throw BoardError("cannot build " + c.name);
}

void BoardForm::applyCommon(const ControlSpec& c, QWidget* w, QWidget* parent)
{
    w->setObjectName(displayName(c.name, c.index));
    // From window to container coordinates: a control at x = 100 in a frame at x = 40 is placed at
    // 60.
    QRect g = c.geometry.translated(-originOf(parent));
    if (c.kind == Kind::Marquee)
        g.setHeight(kMarqueeHeight);
    w->setGeometry(g);
    if (!c.face.isEmpty())
        w->setFont(platform::ui::boardFont(c.face, c.points, c.bold, c.italic));
    QPalette pal = w->palette();
    if (c.foreColor.isValid()) {
        pal.setColor(QPalette::WindowText, c.foreColor);
        pal.setColor(QPalette::Text, c.foreColor);
        pal.setColor(QPalette::ButtonText, c.foreColor);
    }
    // Picture boxes got their colour in createWidget(). A label would not show the palette colour
    // without autoFillBackground.
    if (c.backColor.isValid() && (c.kind == Kind::Label || c.kind == Kind::TextBox)) {
        pal.setColor(QPalette::Window, c.backColor);
        pal.setColor(QPalette::Base, c.backColor);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
    if (!c.tag.isEmpty())
        platform::ui::setTag(w, c.tag);
    w->setEnabled(c.enabled);
    // A visible control needs no show(): it appears with its window.
    if (!c.visible)
        w->hide();
    // Buttons report clicks through their own signal; the filter would swallow their mouse presses
    // before they could react.
    if (qobject_cast<QPushButton*>(w) == nullptr)
        w->installEventFilter(this);
}

void BoardForm::createTimer(const ControlSpec& c)
{
    auto* t = new platform::ui::Timer(this);
    t->setObjectName(QString::fromStdString(c.name));
    // Held before it is enabled, so a timer that the layout enables cannot tick before
    // releaseTimers().
    t->hold();
    t->setInterval(c.interval);
    t->setEnabled(c.enabled);
    if (!c.tag.isEmpty())
        platform::ui::setTag(t, c.tag);
    connect(t, &platform::ui::Timer::tick, this, [this, name = c.name] { raise(name + "_Timer"); });
    timers_[c.name] = t;
    timerOrder_.push_back(c.name);
}

void BoardForm::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The colour goes first, to show through transparent parts of the picture or to stand alone
    // when none was loaded. The picture is stretched over the whole client area, whatever its
    // proportions.
    if (spec_.backColor.isValid())
        p.fillRect(rect(), spec_.backColor);
    if (!windowPicture_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(rect(), windowPicture_);
    }
}

} // namespace boards
