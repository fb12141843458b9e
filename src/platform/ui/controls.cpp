#include "platform/ui/controls.h"

#include "platform/ascii.h"

#include <QDir>
#include <QFontDatabase>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QResizeEvent>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::ui {

namespace {
constexpr const char* kTagProperty = "Tag";
}

QString tag(const QObject* object)
{
    return object ? object->property(kTagProperty).toString() : QString();
}

void setTag(QObject* object, const QString& text)
{
    if (object)
        object->setProperty(kTagProperty, text);
}

namespace {

// One word that reads as a number: a queue number with its category letter,
// an amount or rate with its separators, a time.
bool isNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[A-Za-z]?[+-]?[0-9][0-9.,:/%]*$"));
    return number.match(text).hasMatch();
}

QFont withSize(QFont font, double size, bool inPixels)
{
    if (inPixels)
        font.setPixelSize(std::max(1, static_cast<int>(size)));
    else
        font.setPointSizeF(std::max(1.0, size));
    return font;
}

// The largest size of `font` in which `text` is at most `room` wide.
QFont fitted(const QFont& font, const QString& text, int room)
{
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    if (needed <= room)
        return font;
    // Scale by the ratio of widths, then step down where hinting still
    // leaves it a pixel too wide.
    const bool inPixels = font.pixelSize() > 0;
    const double size = inPixels ? font.pixelSize() : font.pointSizeF();
    const double step = inPixels ? 1.0 : 0.5;
    double fit = std::floor(size * room / needed);
    QFont f = withSize(font, fit, inPixels);
    while (fit > 1 && QFontMetrics(f).horizontalAdvance(text) > room) {
        fit -= step;
        f = withSize(font, fit, inPixels);
    }
    return f;
}

// The labels standing in one column with `label`: shown under the same
// parent, with the same left edge, width and horizontal alignment.
std::vector<Label*> column(const Label& label)
{
    std::vector<Label*> out;
    const QWidget* parent = label.parentWidget();
    if (!parent)
        return out;
    const auto horizontal = [](const Label& l) { return l.alignment() & Qt::AlignHorizontal_Mask; };
    for (QObject* child : parent->children()) {
        auto* other = qobject_cast<Label*>(child);
        if (other && other != &label && !other->isHidden() && other->x() == label.x() &&
            other->width() == label.width() && horizontal(*other) == horizontal(label))
            out.push_back(other);
    }
    return out;
}

QRect textBox(const QLabel& l) { return l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin()); }

} // namespace

Label::Label(QWidget* parent) : QLabel(parent) {}

std::optional<int> Label::columnNumbersEnd() const
{
    std::optional<int> end;
    for (const Label* other : column(*this)) {
        const QString t = other->text();
        const QRect box = textBox(*other);
        const int width = QFontMetrics(other->font()).horizontalAdvance(t);
        if (!isNumber(t) || width > box.width())
            continue;
        const QRect drawn = QStyle::alignedRect(other->layoutDirection(), other->alignment() & Qt::AlignHorizontal_Mask,
                                                QSize(width, box.height()), box);
        if (drawn.right() > textBox(*this).left() && (!end || drawn.right() > *end))
            end = drawn.right();
    }
    return end;
}

Label::Shown Label::shown() const
{
    Shown s{font(), textBox(*this), QStyle::visualAlignment(layoutDirection(), alignment())};
    const QString t = text();
    if (s.box.width() <= 0 || !isNumber(t) || QFontMetrics(s.font).horizontalAdvance(t) <= s.box.width())
        return s;
    // Centred, a number wider than its column's would stick out on both
    // sides of them; it ends where they end and shrinks to fit left of that.
    if (s.align & Qt::AlignHCenter) {
        if (const auto end = columnNumbersEnd()) {
            s.box.setRight(*end);
            s.align = (s.align & ~Qt::AlignHorizontal_Mask) | Qt::AlignRight;
        }
    }
    s.font = fitted(s.font, t, s.box.width());
    return s;
}

QFont Label::shownFont() const { return shown().font; }

void Label::paintEvent(QPaintEvent* event)
{
    const Shown s = shown();
    if (s.font == font()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setFont(s.font);
    QRect r = s.box;
    // A top-aligned number stays centred on the row its full size would take.
    if (s.align & Qt::AlignTop)
        r.translate(0, (QFontMetrics(font()).height() - QFontMetrics(s.font).height()) / 2);
    style()->drawItemText(&painter, r, static_cast<int>(s.align) | Qt::TextSingleLine, palette(), isEnabled(), text(),
                          foregroundRole());
}

void Label::setCaption(const QString& text)
{
    if (text == QLabel::text())
        return;
    setText(text);
    // A shrunk number of the column ends where the column's numbers end.
    for (Label* other : column(*this))
        other->update();
    emit changed();
}

TextBox::TextBox(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &TextBox::changed);
}

void TextBox::setCaption(const QString& text)
{
    if (text == QLineEdit::text())
        return;
    setText(text);
    emit changed();
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

void PictureBox::setBackColor(const QColor& color)
{
    back_ = color;
    update();
}

void PictureBox::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    update();
}

void PictureBox::setStretch(bool stretch)
{
    stretch_ = stretch;
    update();
}

void PictureBox::cls()
{
    drawn_ = QImage();
    current_ = {};
    update();
}

void PictureBox::fillBox(const QRect& box, const QColor& color)
{
    fitDrawing();
    QPainter p(&drawn_);
    p.fillRect(box, color);
    update(box);
}

QImage PictureBox::image() const
{
    QImage out(size(), QImage::Format_RGB32);
    out.fill(back_.isValid() ? back_ : palette().color(QPalette::Window));
    QPainter p(&out);
    paintContent(p);
    return out;
}

void PictureBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (back_.isValid())
        p.fillRect(rect(), back_);
    paintContent(p);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!drawn_.isNull())
        fitDrawing();
}

// Qt tells a hidden widget of a new size only when it is shown, so the
// drawing also follows the size whenever something is drawn.
void PictureBox::fitDrawing()
{
    if (!drawn_.isNull() && drawn_.size() == size())
        return;
    QImage kept(size(), QImage::Format_ARGB32_Premultiplied);
    kept.fill(Qt::transparent);
    if (!drawn_.isNull()) {
        QPainter p(&kept);
        p.drawImage(0, 0, drawn_);
    }
    drawn_ = std::move(kept);
}

void PictureBox::paintContent(QPainter& p) const
{
    if (!picture_.isNull()) {
        if (stretch_) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawPixmap(rect(), picture_);
        } else {
            p.drawPixmap(0, 0, picture_);
        }
    }
    if (!drawn_.isNull())
        p.drawImage(0, 0, drawn_);
}

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent) {}

void FileListBox::setPath(const QString& folder)
{
    path_ = folder;
    refresh();
}

void FileListBox::setPattern(const QString& pattern)
{
    pattern_ = pattern;
    refresh();
}

void FileListBox::refresh()
{
    clear();
    if (path_.isEmpty())
        return;
    QDir dir(path_);
    // "*.*" is the original's "every file", also names without a dot.
    const QStringList filters = pattern_ == "*.*" ? QStringList{"*"} : pattern_.split(';');
    const auto names = dir.entryList(filters, QDir::Files, QDir::Name | QDir::IgnoreCase);
    addItems(names);
}

Timer::Timer(QObject* parent) : QObject(parent)
{
    connect(&timer_, &QTimer::timeout, this, &Timer::tick);
}

void Timer::setInterval(int milliseconds)
{
    interval_ = milliseconds < 0 ? 0 : milliseconds;
    timer_.stop();
    apply();
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    enabled_ = enabled;
    apply();
}

void Timer::hold()
{
    held_ = true;
    timer_.stop();
}

void Timer::release()
{
    held_ = false;
    apply();
}

void Timer::apply()
{
    if (!enabled_ || held_ || interval_ <= 0) {
        timer_.stop();
        return;
    }
    if (!timer_.isActive())
        timer_.start(interval_);
}

QString substituteFace(const QString& face)
{
    struct Pair {
        const char* from;
        const char* to;
    };
    // Liberation Serif is metric-compatible with Times New Roman; Sylfaen is a
    // serif face too, and Liberation keeps every board's texts in their boxes.
    static const Pair pairs[] = {
        {"times new roman", "Liberation Serif"},
        {"sylfaen", "Liberation Serif"},
        {"ms sans serif", "Liberation Sans"},
    };
    const std::string key = face.trimmed().toStdString();
    for (const auto& pair : pairs) {
        if (platform::equalIgnoringCase(key, pair.from)) {
            const QString to = pair.to;
            return QFontDatabase::hasFamily(to) ? to : face;
        }
    }
    return face;
}

QFont boardFont(const QString& face, double points, bool bold, bool italic)
{
    QFont font(substituteFace(face));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 4.0 / 3.0))));
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

} // namespace platform::ui
