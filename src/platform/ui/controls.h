// The board's controls as Qt widgets. Thin subclasses only where Qt lacks
// what the board's code relies on: a change event that fires only when a text
// really changes, a Tag text on any control or timer, a timer whose Enabled
// state can be set before it is allowed to tick, picture boxes that paint a
// stretched picture over a back colour, and a file list.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace platform::ui {

// Tag: a free text carried by every control and timer ("" until set).
QString tag(const QObject* object);
void setTag(QObject* object, const QString& text);

// A label whose changed() fires only when setCaption() really changes the text.
// A number ("A1000", "1.234,50", "07:00") wider than the label is drawn on one
// line in a smaller size of the label's font, so that it fits instead of being
// cut or broken over two rows; every other text keeps the font and wraps.
// In a centred column of numbers (labels under one parent with the same left
// edge, width and alignment) a shrunk number ends where the column's numbers
// that fit end, so that its last digits stand under theirs.
class Label : public QLabel {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    QString caption() const { return text(); }
    void setCaption(const QString& text);
    // The font the caption is drawn in: font(), or the smaller size that a
    // number too wide for the label takes.
    QFont shownFont() const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // How the caption is drawn: its font, and the box and alignment it is
    // drawn in (the contents box, or the part of it left of where the
    // column's numbers end).
    struct Shown {
        QFont font;
        QRect box;
        Qt::Alignment align;
    };
    Shown shown() const;
    // Where the numbers that fit end in the labels of this label's column
    // (right of the contents box's left edge); nothing when none of them
    // holds such a number.
    std::optional<int> columnNumbersEnd() const;
};

// A single-line text box with the same change rule as Label.
class TextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TextBox(QWidget* parent = nullptr);
    void setCaption(const QString& text);

signals:
    void changed();
};

// A picture box or image control: an optional back colour (an invalid colour
// leaves the parent visible through it) and an optional picture, stretched to
// the whole control or drawn at its own size from the top-left corner.
//
// Code may also draw on a picture box. What it draws is kept (not painted
// once and lost), over the back colour and the picture, in pixels from the
// top-left corner; what falls outside the box is cut off, and growing the
// box adds empty room. The box has no border: its inner size is its size.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr);
    void setBackColor(const QColor& color);
    QColor backColor() const { return back_; }
    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }
    void setStretch(bool stretch);
    bool stretch() const { return stretch_; }

    // Clears what was drawn and puts the drawing position back to 0, 0; the
    // back colour and the picture stay.
    void cls();
    // A filled box in one colour; parts outside the box are cut off.
    void fillBox(const QRect& box, const QColor& color);
    // Where text drawn next would start (kept for the caller; nothing here
    // draws text).
    QPointF currentPosition() const { return current_; }
    void setCurrentPosition(const QPointF& position) { current_ = position; }
    // The box as it shows: back colour, picture and what was drawn.
    QImage image() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintContent(QPainter& p) const;
    void fitDrawing();

    QColor back_;
    QPixmap picture_;
    bool stretch_ = true;
    QImage drawn_; // null until something is drawn; transparent where nothing is
    QPointF current_;
};

// A file list: the names of the plain files of one folder, sorted by name
// without regard to letter case, hidden files left out.
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);
    void setPath(const QString& folder);
    QString path() const { return path_; }
    void setPattern(const QString& pattern);
    QString pattern() const { return pattern_; }
    void refresh();

private:
    QString path_;
    QString pattern_ = "*.*";
};

// A form timer. Its Enabled state and interval can be set while the timer is
// held (during the form's load); it starts ticking only once released. Setting
// Enabled to the value it has changes nothing; a new interval restarts the
// count of an enabled timer; an interval of 0 never ticks.
class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject* parent = nullptr);
    int interval() const { return interval_; }
    void setInterval(int milliseconds);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHeld() const { return held_; }
    void hold();
    void release();
    // True while the underlying clock runs (enabled, released, interval > 0).
    bool isRunning() const { return timer_.isActive(); }

signals:
    void tick();

private:
    void apply();

    QTimer timer_;
    int interval_ = 0;
    bool enabled_ = false;
    bool held_ = true;
};

// The installed face that stands in for a face of the original layouts
// ("Times New Roman", "Sylfaen", "MS Sans Serif"); other names pass through.
QString substituteFace(const QString& face);
// A font at `points`, set in pixels (points x 4/3) so that a layout measures
// the same on every screen.
QFont boardFont(const QString& face, double points, bool bold, bool italic = false);

} // namespace platform::ui
