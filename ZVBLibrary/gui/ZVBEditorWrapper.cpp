#include "ZVBLibrary/gui/ZVBEditorWrapper.h"

#include <atomic>

namespace ZVBLibrary
{

namespace
{
ZVBWindowFactory g_factory;
std::atomic<bool> g_embedded{false};
} // namespace

void ZVBEditorWrapper::SetWindowFactory(const ZVBWindowFactory& factory)
{
    g_factory = factory;
}

void ZVBEditorWrapper::SetEmbedded()
{
    g_embedded.store(true, std::memory_order_relaxed);
}

bool ZVBEditorWrapper::IsEmbedded()
{
    return g_embedded.load(std::memory_order_relaxed);
}

ZVBEditorWrapper::~ZVBEditorWrapper()
{
    Detach();
}

bool ZVBEditorWrapper::Attach(void* parent)
{
    Detach();
    if (parent == nullptr || g_factory.create == nullptr)
        return false;
    m_window = g_factory.create(parent);
    if (m_window == nullptr)
        return false;
    m_parent = parent;
    return true;
}

void ZVBEditorWrapper::Detach()
{
    m_timerInterval = 0;
    m_focusDepth = 0;
    if (m_window != nullptr && g_factory.destroy != nullptr)
        g_factory.destroy(m_window);
    m_window = nullptr;
    m_parent = nullptr;
}

void ZVBEditorWrapper::StartIdleTimer(uint32_t milliseconds)
{
    if (m_window != nullptr)
        m_timerInterval = milliseconds;
}

void ZVBEditorWrapper::FocusBegin()
{
    if (m_window != nullptr)
        ++m_focusDepth;
}

void ZVBEditorWrapper::FocusEnd()
{
    if (m_window != nullptr && m_focusDepth > 0)
        --m_focusDepth;
}

} // namespace ZVBLibrary
