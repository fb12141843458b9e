#include "boards/forms.h"

#include "boards/controlname.h"

#include "platform/val.h"

#include "platform/os/os.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace boards {

namespace {

void nothing(BoardForm&) {}

// Command2_Click of the 1024x768 rate board: the button's left position, in twips, into
// the text box Text2.
void resolusiCommand2Click(BoardForm& f)
{
    f.setText("Text2", QString::number(f.leftTwips("Command2")));
}

// Timer3_Timer of the 1024x768 rate board: counts the caption of Waktu down by one.
void resolusiTimer3Timer(BoardForm& f)
{
    const double next = platform::val(f.text("Waktu").toStdString()) - 1;
    f.setText("Waktu", QString::number(next, 'g', 15));
}

// A layout cut off or edited so that it lacks a control the board's code
// reaches by name, or has it as another kind (a label where the board scrolls
// its running text or keeps its playlist), would come up and fail at that
// control on every tick (a board that never serves a call); it is refused
// before anything is built, naming each such control once.
void refuseUnusableControls(const FormSpec& formSpec, const Variant& board, const QString& path)
{
    std::vector<calls::ControlRef> missing, wrongKind;
    const auto once = [](std::vector<calls::ControlRef>& list, const calls::ControlRef& c) {
        const auto same = [&c](const calls::ControlRef& named) { return named.name == c.name && named.index == c.index; };
        if (std::none_of(list.begin(), list.end(), same))
            list.push_back(c);
    };
    for (const calls::ControlRef& c : board.controlsUsed()) {
        const ControlSpec* found = formSpec.find(c.name, c.index);
        if (!found)
            once(missing, c);
        else if (found->kind != c.kind)
            once(wrongKind, c);
    }
    if (missing.empty() && wrongKind.empty())
        return;
    QStringList what;
    if (!missing.empty()) {
        QStringList names;
        for (const calls::ControlRef& c : missing)
            names << displayName(c.name, c.index);
        what << QStringLiteral("%1 %2, which the layout lacks")
                    .arg(missing.size() == 1 ? QStringLiteral("the control") : QStringLiteral("the controls"),
                         names.join(QStringLiteral(", ")));
    }
    for (const calls::ControlRef& c : wrongKind)
        what << QStringLiteral("%1 as %2, which the layout has as %3")
                    .arg(displayName(c.name, c.index), kindInWords(c.kind),
                         kindInWords(formSpec.find(c.name, c.index)->kind));
    throw LayoutError(QStringLiteral("%1: the board %2 uses %3")
                          .arg(path, QString::fromStdString(board.form), what.join(QStringLiteral("; ")))
                          .toStdString());
}

} // namespace

Forms::Forms()
    : layoutFolder_(QString::fromStdString(
          platform::os::pathIgnoringCase(platform::os::executableFolder(), "layouts", platform::os::Kind::Folder)))
{
    for (const auto& v : variants())
        installOwnHandlers(v.form);
}

// Forms still loaded when the program ends are left to the process's end:
// by then the application object that their widgets need may be gone.
Forms::~Forms() = default;

void Forms::installOwnHandlers(const std::string& form)
{
    Handlers& h = handlers_[form];
    const Variant* v = variantByForm(form);
    if (!v)
        return;
    if (v->family != Family::NameLine && v->family != Family::Bare)
        h["Form_Resize"] = nothing;
    if (v->hasRatePanel())
        h["JudulTab_Click"] = nothing;
    if (v->family == Family::NameLine) {
        h["LblT1_Click"] = nothing;
        h["LblC1_Click"] = nothing;
    }
    if (v->waktuCountdown) {
        h["Command2_Click"] = resolusiCommand2Click;
        h["Timer3_Timer"] = resolusiTimer3Timer;
    }
}

void Forms::attach(const std::string& form, const std::string& event, Handler handler)
{
    if (handler)
        handlers_[form][event] = std::move(handler);
    else
        handlers_[form].erase(event);
}

void Forms::attach(const std::string& form, const Handlers& handlers)
{
    for (const auto& [event, handler] : handlers)
        attach(form, event, handler);
}

void Forms::resetHandlers(const std::string& form)
{
    handlers_[form].clear();
    installOwnHandlers(form);
}

const Handlers& Forms::handlers(const std::string& form) const
{
    static const Handlers none;
    const auto it = handlers_.find(form);
    return it == handlers_.end() ? none : it->second;
}

BoardForm* Forms::find(const std::string& form) const
{
    const auto it = loaded_.find(form);
    return it == loaded_.end() ? nullptr : it->second;
}

QString Forms::layoutPath(const std::string& form) const
{
    return QString::fromStdString(platform::os::pathIgnoringCase(layoutFolder_.toStdString(), form + ".layout"));
}

std::vector<std::string> Forms::formNames() const
{
    std::vector<std::string> names;
    for (const auto& v : variants())
        names.push_back(v.form);
    return names;
}

BoardForm& Forms::load(const std::string& form)
{
    if (BoardForm* f = find(form))
        return *f;
    const Variant* board = variantByForm(form);
    if (!board)
        throw BoardError("no board form named " + form);
    const QString path = layoutPath(form);
    FormSpec formSpec = readLayout(path);
    if (formSpec.name != form)
        throw LayoutError(path.toStdString() + ": the layout is of form " + formSpec.name);
    refuseUnusableControls(formSpec, *board, path);
    const std::string pictures =
        platform::os::pathIgnoringCase(layoutFolder_.toStdString(), "pictures", platform::os::Kind::Folder);
    auto* f = new BoardForm(std::move(formSpec), &handlers_[form], QString::fromStdString(pictures), controlFolder_);
    QObject::connect(f, &BoardForm::closeRequested, f, [this, form] { unload(form); });
    // Loaded from here on, so that Form_Load and what it calls find it.
    loaded_[form] = f;
    QPointer<BoardForm> guard(f);
    f->raise("Form_Load");
    // Form_Load may have unloaded its own form; then nothing may tick.
    if (guard && find(form) == f)
        f->releaseTimers();
    return *f;
}

void Forms::showModal(const std::string& form)
{
    BoardForm* f = find(form);
    if (!f)
        f = &load(form);
    if (find(form) != f)
        return;
    QPointer<BoardForm> guard(f);
    QEventLoop loop;
    QObject::connect(f, &QObject::destroyed, &loop, &QEventLoop::quit);
    f->setWindowModality(Qt::ApplicationModal);
    f->show();
    // The loop ends when the form is unloaded (and so deleted).
    const std::string outer = running_;
    running_ = form;
    if (guard && find(form) == f)
        loop.exec();
    running_ = outer;
}

void Forms::unload(const std::string& form)
{
    BoardForm* f = find(form);
    if (!f || unloading_[form])
        return;
    unloading_[form] = true;
    QPointer<BoardForm> guard(f);
    try {
        f->raise("Form_Unload");
    } catch (...) {
        unloading_[form] = false;
        throw;
    }
    unloading_[form] = false;
    if (!guard || find(form) != f)
        return;
    loaded_.erase(form);
    f->holdTimers();
    f->hide();
    // Not deleted here: the unload may come from one of the form's own
    // handlers, which is still running.
    f->deleteLater();
}

void Forms::endProgram(int exitCode)
{
    platform::os::terminator().endProgram(exitCode);
    std::abort(); // not reached: the terminator does not return
}

Forms& forms()
{
    static Forms instance;
    return instance;
}

} // namespace boards
