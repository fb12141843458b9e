// The kinds of control a board form is made of: what its layout file builds
// each control as, and what the board's code needs a control it reaches by
// name to be.
#pragma once

namespace platform::ui {

enum class ControlKind {
    Label,
    TextBox,
    Picture,     // picture box: a container with a back colour and a picture
    Image,       // image control: a picture, nothing else
    Frame,       // a plain container
    Button,
    ListBox,
    FileList,
    HScroll,
    ProgressBar,
    Line,
    Marquee,     // created at run time through "Marquee.AXMarquee"
    MediaPlayer, // the video player
    Timer,
};

} // namespace platform::ui
