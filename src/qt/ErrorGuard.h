#pragma once
// The one place where errors of a command become the error box. Every
// handler that Qt calls runs through runGuarded, so no exception ever
// crosses the event loop.

#include <QString>

#include <functional>

class QWidget;

namespace sveltra {

// The message as the error box shows it: "." appended when the message is not
// empty and its last character's code is above that of ".".
QString errorBoxText(const QString& message);

// Runs `command`; a platform error (or any std::exception) ends it and is shown
// in the error box. Returns false when the command ended with an error.
bool runGuarded(QWidget* parent, const std::function<void()>& command);

// A slot for connect() that runs `handler` of `object` through runGuarded,
// with the error box over `parent`: the window whose command it is.
template <typename Object, typename... Args>
auto guardedSlot(QWidget* parent, Object* object, void (Object::*handler)(Args...))
{
    return [parent, object, handler](Args... args) {
        runGuarded(parent, [&] { (object->*handler)(args...); });
    };
}

// The same for a window's own handler.
template <typename Form, typename... Args>
auto guardedSlot(Form* form, void (Form::*handler)(Args...))
{
    return guardedSlot(form, form, handler);
}

} // namespace sveltra
