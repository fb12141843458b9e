// The board form: one window per layout, built from its layout file, with its
// controls addressable by name and index, its timers, its embedded marquee and
// video player, and the handlers that later code attaches by event name.
#pragma once

#include "boards/layout.h"
#include "boards/variants.h"
#include "platform/com/control.h"
#include "platform/ui/controls.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QProgressBar;

namespace platform::media {
class MediaPlayer;
}

namespace boards {

class BoardForm;

// A handler of one event of one form: "Form_Load", "Form_Unload",
// "Form_Resize", "<Timer>_Timer", "<Control>_Click", "<Control>_Change".
using Handler = std::function<void(BoardForm&)>;
using Handlers = std::map<std::string, Handler>;

// A control that the code names does not exist on this form.
class BoardError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BoardForm : public QWidget {
    Q_OBJECT
public:
    // Builds the window and every control in its design state. Timers are
    // held: they tick only after release() (the registry releases them once
    // Form_Load has returned). `handlers` is looked up at each event, so
    // handlers attached later take effect.
    // Embedded controls are created through the control registry in
    // `controlFolder` (empty: beside the program).
    BoardForm(FormSpec formSpec, const Handlers* handlers, const QString& pictureFolder,
              const std::string& controlFolder = "");
    ~BoardForm() override;

    const std::string& formName() const { return spec_.name; }
    const FormSpec& formSpec() const { return spec_; }
    const Variant* variant() const { return variant_; }

    // --- controls -----------------------------------------------------
    // The control, or nullptr when the form has none of that name/index.
    QWidget* control(const std::string& name, int index = -1) const;
    bool hasControl(const std::string& name, int index = -1) const { return control(name, index) != nullptr; }
    // The control or BoardError.
    QWidget& at(const std::string& name, int index = -1) const;
    template <class T> T* controlAs(const std::string& name, int index = -1) const
    {
        return qobject_cast<T*>(control(name, index));
    }
    // Elements of a control array, ascending; empty for a plain control.
    std::vector<int> indexes(const std::string& name) const;
    // Every control name (arrays once), in stacking order.
    std::vector<std::string> controlNames() const;
    // The layout row a control was built from.
    const ControlSpec* controlSpec(const std::string& name, int index = -1) const;

    // Caption or text: labels, text boxes, buttons, the first entry of a list.
    // Writing a text that differs raises "<name>_Change" (labels, text boxes).
    QString text(const std::string& name, int index = -1) const;
    void setText(const std::string& name, const QString& text) { setText(name, -1, text); }
    void setText(const std::string& name, int index, const QString& text);

    // Tag of a control or of a timer.
    QString tag(const std::string& name, int index = -1) const;
    void setTag(const std::string& name, const QString& text) { setTag(name, -1, text); }
    void setTag(const std::string& name, int index, const QString& text);

    // Visible is the control's own setting: a control inside a hidden
    // container still reports true, as it does at design.
    bool isControlVisible(const std::string& name, int index = -1) const;
    void setControlVisible(const std::string& name, bool visible) { setControlVisible(name, -1, visible); }
    void setControlVisible(const std::string& name, int index, bool visible);
    bool isControlEnabled(const std::string& name, int index = -1) const;
    void setControlEnabled(const std::string& name, int index, bool enabled);

    QColor foreColor(const std::string& name, int index = -1) const;
    void setForeColor(const std::string& name, int index, const QColor& color);
    QColor backColor(const std::string& name, int index = -1) const;
    void setBackColor(const std::string& name, int index, const QColor& color);
    QFont controlFont(const std::string& name, int index = -1) const;
    void setControlFont(const std::string& name, int index, const QFont& font);
    // Font size in points, as the layouts and the board's code speak of it.
    void setFontSize(const std::string& name, int index, double points);

    // Position within the container, in twips (15 per pixel).
    int leftTwips(const std::string& name, int index = -1) const;
    int topTwips(const std::string& name, int index = -1) const;
    // Window coordinates of a control, as the layout gives them.
    QRect windowGeometry(const std::string& name, int index = -1) const;

    // Picture of a picture box or image (the logo at run time, for example).
    void setPicture(const std::string& name, int index, const QPixmap& picture);

    // --- timers -------------------------------------------------------
    platform::ui::Timer* timer(const std::string& name) const;
    std::vector<std::string> timerNames() const;
    bool timerEnabled(const std::string& name) const;
    void setTimerEnabled(const std::string& name, bool enabled);
    int timerInterval(const std::string& name) const;
    void setTimerInterval(const std::string& name, int milliseconds);
    void releaseTimers();
    void holdTimers();

    // --- embedded components -----------------------------------------
    // The marquee control, or nullptr where the form has none or the control
    // library could not be loaded (then an empty placeholder stands there).
    platform::com::Control* marquee(const std::string& name = "AXMarquee2") const;
    platform::media::MediaPlayer* mediaPlayer(const std::string& name = "MediaPlayer1") const;
    QProgressBar* progressBar(const std::string& name = "ProgressBar1") const;

    // Per-form variables (BatasTab, PathVideo, IndexVideo, ...).
    QVariantHash& vars() { return vars_; }
    const QVariantHash& vars() const { return vars_; }

    // Runs the handler of `event` when one is attached; true if it ran.
    bool raise(const std::string& event);
    bool hasHandler(const std::string& event) const;
    // The element of the control array whose event runs (-1: a plain control).
    int eventIndex() const { return eventIndex_; }

    // Places the window's top-left corner, in twips of the screen.
    void placeTwips(int leftTwips, int topTwips);

signals:
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        const ControlSpec* row = nullptr;
        QWidget* widget = nullptr;
    };
    using Key = std::pair<std::string, int>;

    void build(const QString& pictureFolder, const std::string& controlFolder);
    QWidget* createWidget(const ControlSpec& c, QWidget* parent, const QString& pictureFolder,
                          const std::string& controlFolder);
    void createTimer(const ControlSpec& c);
    void applyCommon(const ControlSpec& c, QWidget* w, QWidget* parent);
    QObject* object(const std::string& name, int index) const;
    // The timer or BoardError.
    platform::ui::Timer& timerOrThrow(const std::string& name) const;
    QWidget* containerOf(const ControlSpec& c) const;
    QPoint originOf(QWidget* container) const;

    FormSpec spec_;
    const Variant* variant_ = nullptr;
    const Handlers* handlers_ = nullptr;
    std::map<Key, Entry> controls_;
    std::vector<Key> order_;
    std::map<std::string, platform::ui::Timer*> timers_;
    std::vector<std::string> timerOrder_;
    std::map<std::string, std::unique_ptr<platform::com::Control>> embedded_;
    QPixmap windowPicture_;
    QVariantHash vars_;
    std::map<QObject*, Key> byWidget_;
    QObject* pressed_ = nullptr;
    int eventIndex_ = -1;
};

} // namespace boards
