#pragma once

#include "core/Object.h"
#include "core/Ref.h"

#include <cstdint>
#include <vector>

namespace window {

class Component;

// Four-character host codes.
constexpr unsigned long fourCharCode(char const (&s)[5]) {
    return (unsigned long)(unsigned char)s[0] << 24 | (unsigned long)(unsigned char)s[1] << 16 |
           (unsigned long)(unsigned char)s[2] << 8 | (unsigned long)(unsigned char)s[3];
}

// Event classes and kinds of the old host that panes and the frame dispatch on.
constexpr unsigned long kEventClassWindow = fourCharCode("wind");
constexpr unsigned long kEventClassMouse = fourCharCode("mous");
constexpr unsigned long kEventClassKeyboard = fourCharCode("keyb");
constexpr unsigned long kEventClassCommand = fourCharCode("cmds");
constexpr unsigned long kEventClassControl = fourCharCode("cntl");

constexpr unsigned long kEventWindowDrawContent = 2;
constexpr unsigned long kEventWindowActivated = 5;
constexpr unsigned long kEventWindowDeactivated = 6;
constexpr unsigned long kEventWindowBoundsChanged = 27;
constexpr unsigned long kEventWindowResizeCompleted = 29;
constexpr unsigned long kEventWindowCollapsed = 67;
constexpr unsigned long kEventWindowExpanded = 70;
constexpr unsigned long kEventWindowClose = 72;
constexpr unsigned long kEventWindowZoomed = 76;
constexpr unsigned long kEventMouseDown = 1;
constexpr unsigned long kEventMouseUp = 2;
constexpr unsigned long kEventMouseMoved = 5;
constexpr unsigned long kEventMouseDragged = 6;
constexpr unsigned long kEventRawKeyDown = 1;
constexpr unsigned long kEventRawKeyRepeat = 2;
constexpr unsigned long kEventRawKeyUp = 3;
constexpr unsigned long kEventCommandProcess = 1;
constexpr unsigned long kEventCommandUpdateStatus = 2;
constexpr unsigned long kEventControlDraw = 4;
constexpr unsigned long kEventControlSetFocusPart = 7;
constexpr unsigned long kEventControlGetFocusPart = 8;
constexpr unsigned long kEventControlBoundsChanged = 154;

// Parameter names.
constexpr unsigned long kEventParamDirectObject = fourCharCode("----");
constexpr unsigned long kEventParamPostTarget = fourCharCode("ptrg");
constexpr unsigned long kEventParamSemaphore = fourCharCode("SEMA");
constexpr unsigned long kEventParamMouseLocation = fourCharCode("mloc");
constexpr unsigned long kEventParamKeyModifiers = fourCharCode("kmod");
constexpr unsigned long kEventParamMouseButton = fourCharCode("mbtn");
constexpr unsigned long kEventParamClickCount = fourCharCode("ccnt");
constexpr unsigned long kEventParamKeyMacCharCodes = fourCharCode("kchr");
constexpr unsigned long kEventParamKeyCode = fourCharCode("kcod");
constexpr unsigned long kEventParamControlPart = fourCharCode("cprt");

// The Quit command's id.
constexpr unsigned long kHICommandQuit = fourCharCode("quit");

// Handler answers.
constexpr int noErr = 0;
constexpr int eventNotHandledErr = -9874;

// One event of the old host's kind, as the window layer dispatches it: a class, a kind and
// named parameters. Host input becomes one on the main thread; the program's own events are
// made by their poster and travel through the main queue to their post target.
//
// Ownership: holds one reference to each object parameter and to a post target given with
// one. Threads: made on one thread, then handed over whole; not shared.
class CarbonEvent {
public:
    CarbonEvent(unsigned long eventClass, unsigned long kind);
    ~CarbonEvent();
    CarbonEvent(CarbonEvent const&) = delete;
    CarbonEvent& operator=(CarbonEvent const&) = delete;

    unsigned long getClass() const { return m_class; }
    unsigned long getKind() const { return m_kind; }

    // 'ptrg': whose handler receives the event. A pane or frame is held with a reference until
    // the event goes; a target given by identity only is looked up among the live frames when
    // the event is delivered.
    void setPostTarget(Component* target);
    void setPostTargetId(void const* target);
    Component* getPostTarget() const { return m_target; }
    void const* getPostTargetId() const { return m_targetId; }

    // Numbers: every integer type of the host, signed or not; a host point keeps x and y as
    // signed 16-bit values, x first.
    void setInt(unsigned long name, int64_t value);
    bool getInt(unsigned long name, int64_t& value) const;
    void setPoint(unsigned long name, int x, int y);
    bool getPoint(unsigned long name, int& x, int& y) const;
    void setPointer(unsigned long name, void* value);
    void* getPointer(unsigned long name) const;
    // An object held with one reference for as long as the event lives.
    void setObject(unsigned long name, lang::Object* value);
    lang::Object* getObject(unsigned long name) const;

private:
    struct Param {
        unsigned long name;
        int64_t number;
        void* pointer;
        lang::Ref<lang::Object> object;
    };
    Param& param(unsigned long name);
    Param const* find(unsigned long name) const;

    unsigned long m_class;
    unsigned long m_kind;
    lang::Ref<Component> m_target;
    void const* m_targetId = nullptr;
    std::vector<Param> m_params;
};

} // namespace window
