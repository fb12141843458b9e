/*
 * Turns the text of a board layout into a FormSpec, or throws LayoutError at the first thing it
 * cannot accept. The text is read once from top to bottom: each line is cut into words, the form
 * line sets the window, and each line after it becomes one control appended to the spec. Small
 * converters turn the values into numbers, sizes, colours and names, and report bad ones through
 * one function that adds source and line. Because a container is looked up among the controls
 * already read, order in the file matters. A failed parse hands nothing back to the caller.
 */
#include "boards/layout.h"

#include "platform/number.h"
#include "platform/words.h"

#include <QFile>
#include <QRegularExpression>
#include <QWidget>

#include <set>
#include <utility>

namespace boards {

namespace {

struct KindName {
    Kind kind;
    const char* name;  // in the layout file
    const char* words; // in a message
};

// The table is read in both directions: parsing matches the first word of a line against name, and
// messages look up words by kind. A kind without a row here is refused in layouts as unknown and
// makes kindRow throw.
constexpr KindName kKinds[] = {
    {Kind::Label, "label", "a label"},
    {Kind::TextBox, "textbox", "a text box"},
    {Kind::Picture, "picture", "a picture box"},
    {Kind::Image, "image", "an image"},
    {Kind::Frame, "frame", "a frame"},
    {Kind::Button, "button", "a button"},
    {Kind::ListBox, "listbox", "a list box"},
    {Kind::FileList, "filelist", "a file list"},
    {Kind::HScroll, "hscroll", "a scroll bar"},
    {Kind::ProgressBar, "progressbar", "a progress bar"},
    {Kind::Line, "line", "a line"},
    {Kind::Marquee, "marquee", "a marquee"},
    {Kind::MediaPlayer, "mediaplayer", "a video player"},
    {Kind::Timer, "timer", "a timer"},
};

const KindName& kindRow(Kind kind)
{
    for (const auto& k : kKinds)
        if (k.kind == kind)
            return k;
    // Not a LayoutError, because no layout text can lead here: parsing takes its kinds from this
    // same table.
    throw std::logic_error("a control kind without its row");
}

// Does not return, so callers may use a value right after the check that guards it. A message
// reads like "x.layout:12: unknown key: colour".
[[noreturn]] void fail(const QString& source, int line, const QString& what)
{
    throw LayoutError(QStringLiteral("%1:%2: %3").arg(source).arg(line).arg(what).toStdString());
}

// Splits a line into words; "quoted" words keep their blanks and may hold \"
// and \\. A word may be key="value with blanks".
QStringList tokenize(const QString& line, const QString& source, int lineNo)
{
    const auto split = platform::splitWords(line, [](QChar c) { return c.isSpace(); }, true);
    if (split.unterminated)
        fail(source, lineNo, "unterminated quote");
    return QStringList(split.words.begin(), split.words.end());
}

// A minus sign passes, since positions may be negative; callers that need a narrower range check
// it themselves.
int toInt(const QString& text, const QString& source, int line)
{
    const auto v = platform::readNumber<int>(text.toStdString());
    if (!v)
        fail(source, line, "not a whole number: " + text);
    return *v;
}

// A font size in points. Zero, a negative size or one beyond any screen
// would give a font of one pixel or an overflowing pixel size without a word.
double toPoints(const QString& text, const QString& source, int line)
{
    constexpr double kMaxPoints = 1000;
    const auto v = platform::readNumber<double>(text.toStdString());
    // 39.75 passes and so does 1000, while 0 and 1000.5 are refused.
    if (!v || *v <= 0 || *v > kMaxPoints)
        fail(source, line, "not a point size above 0 and at most 1000: " + text);
    return *v;
}

// Qt holds no widget wider or higher than QWIDGETSIZE_MAX (16777215) pixels.
// With every edge of a control within that many pixels of the window's
// corner, no sum the board makes of positions and sizes (a rectangle's far
// edge, a place inside a container) can pass what an int holds.
constexpr long long kMaxPixels = QWIDGETSIZE_MAX;

// "1366x768" gives two parts; "1366" and "1x2x3" are refused for their number of parts. Zero is
// allowed, and 0x0 still counts as a valid QSize.
QSize toSize(const QString& text, const QString& source, int line)
{
    const auto parts = text.split('x');
    if (parts.size() != 2)
        fail(source, line, "not a size WxH: " + text);
    const QSize size(toInt(parts[0], source, line), toInt(parts[1], source, line));
    if (size.width() < 0 || size.height() < 0 || size.width() > kMaxPixels || size.height() > kMaxPixels)
        fail(source, line, QStringLiteral("not a size WxH of 0 to %1 pixels each: ").arg(kMaxPixels) + text);
    return size;
}

QRect toRect(const QString& text, const QString& source, int line)
{
    const auto parts = text.split(',');
    if (parts.size() != 4)
        fail(source, line, "not a rectangle x,y,w,h: " + text);
    // Held as long long so that the sums below cannot overflow: x=16777215 with w=2147483647 makes
    // 2164260862, which is more than an int holds.
    const long long x = toInt(parts[0], source, line);
    const long long y = toInt(parts[1], source, line);
    const long long w = toInt(parts[2], source, line);
    const long long h = toInt(parts[3], source, line);
    if (w < 0 || h < 0)
        fail(source, line, "a rectangle of negative width or height: " + text);
    // Negative edges are allowed, so a control may begin left of or above the window.
    const auto within = [](long long edge) { return edge >= -kMaxPixels && edge <= kMaxPixels; };
    if (!within(x) || !within(y) || !within(x + w) || !within(y + h))
        fail(source, line, QStringLiteral("a rectangle reaching past %1 pixels from the corner: ").arg(kMaxPixels) + text);
    // The casts lose nothing: with both edges within the limit, a width or height is at most
    // 33554430.
    return {static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
}

// QColor itself would also take colour names and shorter forms such as #RGB; the pattern admits
// six hex digits only. A colour that gets through is therefore valid, and an invalid QColor keeps
// its meaning of "not given".
QColor toColor(const QString& text, const QString& source, int line)
{
    static const QRegularExpression hex("^#[0-9A-Fa-f]{6}$");
    if (!hex.match(text).hasMatch())
        fail(source, line, "not a colour #RRGGBB: " + text);
    return QColor(text);
}

// The index of an element of a control array: 0 to 32767, as the original
// platform's control arrays have them.
constexpr int kMaxArrayIndex = 32767;

// "Name" or "Name(3)".
std::pair<std::string, int> toName(const QString& text, const QString& source, int line)
{
    // The part in parentheses is matched loosely here, so that "Name(x)" is reported as a bad
    // index and not as a bad name.
    static const QRegularExpression re("^([A-Za-z_][A-Za-z0-9_]*)(?:\\(([^()]*)\\))?$");
    const auto m = re.match(text);
    if (!m.hasMatch())
        fail(source, line, "not a control name: " + text);
    // Tells missing parentheses from empty ones: "LblC1" is a plain control with index -1, while
    // "LblC1()" goes on to the index check and is refused there.
    if (!m.hasCaptured(2))
        return {m.captured(1).toStdString(), -1};
    // Digits only: no blank, sign or point that the number reader would allow.
    static const QRegularExpression digits("^[0-9]+$");
    const QString index = m.captured(2);
    const auto v = digits.match(index).hasMatch() ? platform::readNumber<int>(index.toStdString()) : std::nullopt;
    if (!v || *v > kMaxArrayIndex)
        fail(source, line, QStringLiteral("not an array index from 0 to %1: ").arg(kMaxArrayIndex) + text);
    return {m.captured(1).toStdString(), *v};
}

// Cuts at the first equals sign only, so text=a=b gives the key "text" and the value "a=b". A word
// without one, such as bold, is a key with an empty value.
std::pair<QString, QString> splitKey(const QString& word)
{
    const auto eq = word.indexOf('=');
    if (eq < 0)
        return {word, QString()};
    return {word.left(eq), word.mid(eq + 1)};
}

// Takes the words after "form": the name, then the keys in any order. When a key is repeated, the
// last one wins.
void readForm(FormSpec& form, const QStringList& words, const QString& source, int line)
{
    if (words.size() < 2)
        fail(source, line, "form line without a name");
    form.name = toName(words[1], source, line).first;
    for (qsizetype i = 2; i < words.size(); ++i) {
        const auto [key, value] = splitKey(words[i]);
        if (key == "client") form.client = toSize(value, source, line);
        else if (key == "stored") form.stored = toSize(value, source, line);
        else if (key == "layout") form.layout = toSize(value, source, line);
        else if (key == "caption") form.caption = value;
        else if (key == "back") form.backColor = toColor(value, source, line);
        else if (key == "picture") form.picture = value;
        else if (key == "icon") form.icon = value;
        else if (key == "font") form.face = value;
        else if (key == "pt") form.points = toPoints(value, source, line);
        else if (key == "bold") form.bold = true;
        else if (key == "sizable") form.sizable = true;
        else fail(source, line, "unknown form key: " + key);
    }
    // Checked after the loop, so that client may stand anywhere on the line. A QSize that was
    // never set is invalid, which is how a left-out key is told from 0x0; stored and layout then
    // fall back to client.
    if (!form.client.isValid())
        fail(source, line, "form without client=WxH");
    if (!form.stored.isValid())
        form.stored = form.client;
    if (!form.layout.isValid())
        form.layout = form.client;
}

bool isContainer(Kind kind)
{
    return kind == Kind::Frame || kind == Kind::Picture;
}

} // namespace

const char* kindInWords(Kind kind) { return kindRow(kind).words; }

// Name and index must both match, with letter case: "Nominal" with the default index -1 does not
// find "Nominal(0)". The pointer leads into the controls vector and is good only until that vector
// changes.
const ControlSpec* FormSpec::find(const std::string& controlName, int index) const
{
    for (const auto& c : controls)
        if (c.name == controlName && c.index == index)
            return &c;
    return nullptr;
}

FormSpec parseLayout(const QString& text, const QString& source)
{
    FormSpec form;
    bool haveForm = false;
    // Holds name and index together, with -1 for a plain control, to catch exact duplicates; the
    // two sets below hold bare names, to catch a name used in both ways. "Nominal(0)" and
    // "Nominal(1)" go together, but a plain "Nominal" beside them is refused.
    std::set<std::pair<std::string, int>> names;
    std::set<std::string> plainNames, arrayNames;
    const auto lines = text.split('\n');
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Blank and comment lines are counted too, so the number in a message is the one an editor
        // shows.
        const int lineNo = static_cast<int>(n + 1);
        const QString trimmed = lines[n].trimmed();
        // Only a # at the start of a line makes a comment; later in the line it belongs to a
        // value, as in back=#000000.
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        const auto words = tokenize(trimmed, source, lineNo);
        if (words[0] == "form") {
            if (haveForm)
                fail(source, lineNo, "a second form line");
            readForm(form, words, source, lineNo);
            haveForm = true;
            continue;
        }
        if (!haveForm)
            fail(source, lineNo, "the form line must come first");

        ControlSpec c;
        c.line = lineNo;
        bool knownKind = false;
        for (const auto& k : kKinds) {
            if (words[0] == k.name) {
                c.kind = k.kind;
                knownKind = true;
            }
        }
        if (!knownKind)
            fail(source, lineNo, "unknown kind: " + words[0]);
        if (words.size() < 2)
            fail(source, lineNo, "control without a name");
        std::tie(c.name, c.index) = toName(words[1], source, lineNo);
        if (!names.insert({c.name, c.index}).second)
            fail(source, lineNo, "duplicate control: " + words[1]);
        // A name is either one control or an array, never both.
        if ((c.index < 0 && arrayNames.count(c.name)) || (c.index >= 0 && plainNames.count(c.name)))
            fail(source, lineNo, "name used both as a control and as an array: " + QString::fromStdString(c.name));
        (c.index < 0 ? plainNames : arrayNames).insert(c.name);

        bool haveGeometry = false;
        for (qsizetype i = 2; i < words.size(); ++i) {
            const auto [key, value] = splitKey(words[i]);
            // Tested before the known keys, so a capitalised key is stored as it stands for a
            // control of any kind and is not reported as unknown. The empty check protects key[0]
            // from a word such as "=5".
            if (!key.isEmpty() && key[0].isUpper()) {
                c.properties[key.toStdString()] = value.toStdString();
                continue;
            }
            if (key == "at") { c.geometry = toRect(value, source, lineNo); haveGeometry = true; }
            else if (key == "in") {
                std::tie(c.parent, c.parentIndex) = toName(value, source, lineNo);
                // The control being read is not in the list yet, so it cannot be its own
                // container, and a chain of containers always leads back to the form. The pointer
                // is used only before the push_back below.
                const ControlSpec* p = form.find(c.parent, c.parentIndex);
                if (!p)
                    fail(source, lineNo, "container not defined above: " + value);
                if (!isContainer(p->kind))
                    fail(source, lineNo, "not a container: " + value);
            }
            else if (key == "hidden") c.visible = false;
            else if (key == "disabled") c.enabled = false;
            else if (key == "text") c.text = value;
            else if (key == "tag") c.tag = value;
            else if (key == "font") c.face = value;
            else if (key == "pt") c.points = toPoints(value, source, lineNo);
            else if (key == "bold") c.bold = true;
            else if (key == "italic") c.italic = true;
            else if (key == "color") c.foreColor = toColor(value, source, lineNo);
            else if (key == "back") c.backColor = toColor(value, source, lineNo);
            else if (key == "align") {
                if (value != "left" && value != "center" && value != "right")
                    fail(source, lineNo, "align is left, center or right: " + value);
                c.align = value;
            }
            else if (key == "picture") c.picture = value;
            else if (key == "stretch") c.stretch = true;
            else if (key == "interval") c.interval = toInt(value, source, lineNo);
            else if (key == "on") c.enabled = true;
            else if (key == "off") c.enabled = false;
            else if (key == "items") c.items = value.split('|');
            else if (key == "min") c.minimum = toInt(value, source, lineNo);
            else if (key == "max") c.maximum = toInt(value, source, lineNo);
            else if (key == "value") c.value = toInt(value, source, lineNo);
            else fail(source, lineNo, "unknown key: " + key);
        }
        // A timer has no place on the board, so it alone may leave out at=.
        if (c.kind != Kind::Timer && !haveGeometry)
            fail(source, lineNo, "control without at=x,y,w,h");
        if (c.kind == Kind::Timer && c.interval < 0)
            fail(source, lineNo, "negative interval");
        // Appended only once the whole line has passed. From here on, later lines can name this
        // control in in=.
        form.controls.push_back(std::move(c));
    }
    // Reached only when the text holds nothing but blanks and comments, as a control line before
    // the form line has already failed above.
    if (!haveForm)
        fail(source, 1, "no form line");
    return form;
}

// An unreadable file gives the same exception type as a bad layout, so callers handle both alike.
// The path also serves as the source name in parse messages.
FormSpec readLayout(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw LayoutError(QStringLiteral("cannot read layout %1: %2").arg(path, file.errorString()).toStdString());
    return parseLayout(QString::fromUtf8(file.readAll()), path);
}

} // namespace boards
