#pragma once
// The editor side of an effect: what the host reaches through effEditGetRect, effEditOpen,
// effEditClose, effEditIdle, the key requests and the knob mode. An effect owns its editor
// (VstEffectBase deletes it). Main thread.

#include <cstdint>

#include "platform/vst/VstInterface.h"

namespace platform::vst
{

class VstEffectBase;

class VstEditorBase
{
public:
    explicit VstEditorBase(VstEffectBase* effect) : m_effect(effect) {}
    VstEditorBase(const VstEditorBase&) = delete;
    VstEditorBase& operator=(const VstEditorBase&) = delete;
    virtual ~VstEditorBase() = default;

    // The editor's size; *rect points at a rectangle the editor keeps. 1 when there is one.
    virtual bool getRect(ERect** rect)
    {
        if (rect != nullptr)
            *rect = nullptr;
        return false;
    }
    // Opens in the host's parent window (an X11 window id on Linux); true when open.
    virtual bool open(void* parentWindow)
    {
        m_systemWindow = parentWindow;
        return false;
    }
    virtual void close() { m_systemWindow = nullptr; }
    virtual bool isOpen() const { return m_systemWindow != nullptr; }
    virtual void idle() {}
    // Keys and the wheel: true when the editor used them (the host then does not).
    virtual bool onKeyDown(VstKeyCode& key) { return false; }
    virtual bool onKeyUp(VstKeyCode& key) { return false; }
    virtual bool onWheel(float distance) { return false; }
    virtual bool setKnobMode(int32_t mode) { return false; }
    // The host's drawing and click requests for a window the editor is not embedded in
    // (editor coordinates).
    virtual void draw(ERect* rect) {}
    virtual bool mouse(int32_t x, int32_t y) { return false; }

    // Set once an editor of the process was embedded in a window that times the editor's
    // idle itself; never cleared. From then on the host's idle requests are not needed for
    // any editor of the process (such hosts keep sending them for every one).
    static void MarkEmbeddedInProcess();
    static bool IsEmbeddedInProcess();

    VstEffectBase* getEffect() const { return m_effect; }
    void* getSystemWindow() const { return m_systemWindow; }

protected:
    VstEffectBase* m_effect;
    void* m_systemWindow = nullptr;
};

} // namespace platform::vst
