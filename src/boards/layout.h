// Board layouts as data: one text file per board form (layouts/<form>.layout)
// lists the window and every control in stacking order, bottom first.
//
//   # comment
//   form TestDesign client=1366x768 stored=1366x746 layout=1366x768 caption="Form1" back=#000000
//   image background at=0,0,1369,768 picture=background.png stretch
//   label LblC1 at=224,576,305,65 text="CS - 1" font=Sylfaen pt=39.75 bold color=#FFFF00 align=center
//   label Nominal(0) at=912,224,353,49 in=backgroudx(0) ...
//   timer Timer1 interval=1000 on
//
// Every line but the form line is `<kind> <name>[(<index>)] key=value ...`;
// values with blanks are quoted ("..." with \" and \\). Positions are pixels
// of the window's client area (x, y, width, height), also for controls inside
// a container (`in=`), so that the numbers read as on the board. Keys that
// start with a capital letter are stored properties of an embedded control
// (the marquee, the media player), passed on as text.
#pragma once

#include "platform/ui/controlkind.h"

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace boards {

using Kind = platform::ui::ControlKind;

// The kind as a message says it ("a text box").
const char* kindInWords(Kind kind);

struct ControlSpec {
    std::string name;
    int index = -1;        // element of a control array, -1 for a plain control
    Kind kind = Kind::Label;
    std::string parent;    // container's name ("" = the form)
    int parentIndex = -1;
    QRect geometry;        // window coordinates
    bool visible = true;
    bool enabled = true;
    QString text;
    QString tag;
    QString face;          // font face as the layout names it ("" = default)
    double points = 0;     // font size in points
    bool bold = false;
    bool italic = false;
    QColor foreColor;      // invalid = the toolkit's default
    QColor backColor;      // invalid = transparent
    QString align = "left";
    QString picture;       // file name under the layouts' pictures folder
    bool stretch = false;
    int interval = 0;      // timers, in ms
    QStringList items;     // list boxes
    int minimum = 0, maximum = 100, value = 0;
    std::map<std::string, std::string> properties;
    int line = 0;          // line in the layout file
};

struct FormSpec {
    std::string name;
    QString caption = "Form1";
    QSize client;          // the window's client size in this port: on full-screen
                           // boards the whole layout, whose bottom rows the
                           // stored size would cut
    QSize stored;          // the client size the original layout stores
    QSize layout;          // the screen the layout is drawn for
    bool sizable = false;
    QColor backColor;
    QString picture;       // window picture, stretched over the client area
    QString icon;
    QString face;
    double points = 0;
    bool bold = false;
    std::vector<ControlSpec> controls; // stacking order, bottom first; timers too

    const ControlSpec* find(const std::string& name, int index = -1) const;
};

class LayoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Parses a layout text; `source` names it in error messages. Throws
// LayoutError with the line number on anything it does not understand: an
// unknown kind or key, a bad number or colour, a duplicate name, a container
// that is not defined above its children.
FormSpec parseLayout(const QString& text, const QString& source);
FormSpec readLayout(const QString& path);

} // namespace boards
