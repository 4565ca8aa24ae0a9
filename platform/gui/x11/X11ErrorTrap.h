#pragma once
// Xlib's default error handler ends the process on any protocol error, and a plug-in's
// requests fail for reasons it cannot rule out (a parent id that is no window, a parent the
// host destroyed a moment ago). Every request of ours runs inside a trap: a handler
// installed for the trap's life that counts the errors of the trap's own connection and
// passes every other connection's errors to the handler that was there before; the
// previous handler is back as soon as the trap ends. Traps nest. Main thread only (the
// thread that owns the connection).

typedef struct _XDisplay Display;

namespace platform::gui::x11
{

class X11ErrorTrap
{
public:
    explicit X11ErrorTrap(Display* display);
    // Waits for the answers to everything asked inside the trap, then restores the handler.
    ~X11ErrorTrap();
    X11ErrorTrap(const X11ErrorTrap&) = delete;
    X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;

    // Waits for the answers so far; true when one of them was an error.
    bool Failed();
    int GetErrorCount() const { return m_errors; }

    // For the handler.
    bool Owns(const Display* display) const { return display == m_display; }
    void Count() { ++m_errors; }
    X11ErrorTrap* Outer() const { return m_outer; }

private:
    Display* m_display;
    X11ErrorTrap* m_outer;
    int m_errors = 0;
};

} // namespace platform::gui::x11
