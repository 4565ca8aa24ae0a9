#include "ZVBLibrary/gui/ZVBVstEditor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "ZVBLibrary/ZVBAudioEffectX.h"
#include "ZVBLibrary/ZVBPreset.h"
#include "ZVBLibrary/gui/ZVBControl.h"
#include "ZVBLibrary/gui/ZVBMultiPageControl.h"
#include "ZVBLibrary/gui/ZVBSupportMenu.h"
#include "ZVBLibrary/gui/ZVBToolTipView.h"
#include "platform/gui/GuiDrawContext.h"

namespace ZVBLibrary
{

namespace gui = platform::gui;

namespace
{

// The editor rectangle is 16 bits wide; larger sizes clamp rather than wrap.
int16_t Clamp16(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, 0, 32767));
}

// A background too large for the host's 16-bit rectangle counts as missing.
bool IsUsableBackground(const gui::Bitmap* bitmap)
{
    return bitmap != nullptr && bitmap->GetWidth() > 0 && bitmap->GetHeight() > 0 &&
           bitmap->GetWidth() <= 32767 && bitmap->GetHeight() <= 32767;
}

// The topmost visible view at the point that takes presses there, searched as the frame
// searches for the view under the mouse: a tool tip lying over its control takes none.
// Through a page control the search goes on in its current page, the only one shown.
gui::View* FindViewTakingPress(gui::ViewContainer& container, gui::Point where)
{
    for (int32_t i = container.getNbViews() - 1; i >= 0; --i)
    {
        gui::View* view = container.getView(i);
        if (!view->isVisible() || !view->getMouseEnabled() || !view->hitTest(where, -1))
            continue;
        if (auto* pages = dynamic_cast<ZVBMultiPageControl*>(view))
            if (ZVBSubView* page = pages->GetCurrentPage())
                if (gui::View* inside = FindViewTakingPress(*page, where))
                    return inside;
        return view;
    }
    return nullptr;
}

} // namespace

// ---- Connections ----

ZVBParaConnection::ZVBParaConnection(int32_t parameterId, ZVBParaConnectionList* owner)
    : m_parameterId(parameterId), m_owner(owner)
{
}

int32_t ZVBParaConnection::AddControl(ZVBControl* control)
{
    m_controls.push_back(control);
    return static_cast<int32_t>(m_controls.size());
}

int32_t ZVBParaConnection::RemoveControl(ZVBControl* control)
{
    const auto end = std::remove(m_controls.begin(), m_controls.end(), control);
    const bool found = end != m_controls.end();
    m_controls.erase(end, m_controls.end());
    return found ? 1 : 0;
}

void ZVBParaConnection::UpdateControls()
{
    ZVBVstPreset* program = m_owner != nullptr ? m_owner->GetCurrentProgram() : nullptr;
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(m_parameterId) : nullptr;
    // Cleared in one step before the value is read: a change from another thread after it
    // sets the flag again and is shown at the next idle.
    if (parameter == nullptr || parameter->TakeChanged() == 0)
        return;
    for (ZVBControl* control : m_controls)
        control->UpdateFromParameter(parameter);
}

ZVBParaConnectionList::~ZVBParaConnectionList()
{
    RemoveAllConnections();
}

int32_t ZVBParaConnectionList::ConnectControl(ZVBControl* control, int32_t parameterId)
{
    if (control == nullptr)
        return GetConnectionCount();
    const int32_t id = parameterId == kZVBConnectByTag ? control->GetTag() : parameterId;
    ZVBParaConnection* connection = FindConnection(id);
    if (connection == nullptr)
    {
        connection = new ZVBParaConnection(id, this);
        m_connections.push_back(connection);
    }
    connection->AddControl(control);
    connection->SetOwner(this);
    return GetConnectionCount();
}

int32_t ZVBParaConnectionList::DisconnectControl(ZVBControl* control)
{
    // A control connected more than once leaves no dangling entry behind.
    for (ZVBParaConnection* connection : m_connections)
        connection->RemoveControl(control);
    return GetConnectionCount();
}

void ZVBParaConnectionList::RemoveAllConnections()
{
    std::vector<ZVBParaConnection*> connections;
    connections.swap(m_connections);
    for (ZVBParaConnection* connection : connections)
        delete connection;
}

void ZVBParaConnectionList::UpdateControls(int32_t parameterId)
{
    if (parameterId != -1)
    {
        if (ZVBParaConnection* connection = FindConnection(parameterId))
            connection->UpdateControls();
        return;
    }
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr)
        return;
    for (int32_t i = 0; i < program->GetParameterCount(); ++i)
    {
        ZVBParameterBase* parameter = program->GetParameterAt(i);
        if (parameter == nullptr || parameter->IsChanged() == 0)
            continue;
        // The connection clears the flag before it reads the value; clearing it again
        // afterwards would drop a change another thread made meanwhile.
        if (ZVBParaConnection* connection = FindConnection(parameter->GetID()))
            connection->UpdateControls();
        else
            parameter->TakeChanged();
    }
    program->ClearChanged();
}

ZVBParaConnection* ZVBParaConnectionList::FindConnection(int32_t parameterId)
{
    for (ZVBParaConnection* connection : m_connections)
        if (connection->GetParameterId() == parameterId)
            return connection;
    return nullptr;
}

ZVBVstPreset* ZVBParaConnectionList::GetCurrentProgram()
{
    if (m_owner == nullptr || m_owner->GetPlugin() == nullptr)
        return nullptr;
    return m_owner->GetPlugin()->GetCurrentProgram();
}

// ---- Construction ----

ZVBVstEditor::ZVBVstEditor(ZVBAudioEffectX* plugin, int32_t backgroundId)
    : platform::vst::VstEditorBase(plugin), ZVBParaConnectionList(this), m_plugin(plugin), m_wrapper(this),
      m_backgroundId(backgroundId)
{
    gui::Bitmap* background = ZVBPictureList::GetBitmap(backgroundId);
    if (!IsUsableBackground(background))
        throw static_cast<long>(kZVBErrNoBackground);
    m_background = gui::BitmapRef(background);
    m_rect = {0, 0, Clamp16(background->GetHeight()), Clamp16(background->GetWidth())};
    if (m_plugin != nullptr)
        m_plugin->AttachEditor(this);
}

ZVBVstEditor::~ZVBVstEditor()
{
    m_presetHandling.reset();
    // A host that never sent effEditClose: the GUI goes without calling the effect,
    // which may be half destroyed by now.
    TearDownGUI(false);
    m_wrapper.Detach();
    m_systemWindow = nullptr;
}

bool ZVBVstEditor::getRect(platform::vst::ERect** rect)
{
    if (rect == nullptr)
        return false;
    *rect = &m_rect;
    return true;
}

// ---- Open and close ----

bool ZVBVstEditor::open(void* parentWindow)
{
    if (parentWindow == nullptr)
        return false;
    if (isOpen())
        close();
    if (!m_wrapper.Attach(parentWindow, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top))
        return false;
    m_systemWindow = parentWindow;
    try
    {
        const CommonResult result = CreateGUI(GetNumInputs(), GetNumOutputs());
        if (CommonFailed(result) || m_frame == nullptr)
            throw static_cast<long>(result);
        if (m_plugin != nullptr)
            m_plugin->SetFlag(kZVBFlagEditorOpen, true);
        m_wrapper.StartIdleTimer(kZVBIdleMilliseconds);
        OnProgramChanged();
    }
    catch (...)
    {
        // A product whose GUI cannot be built leaves nothing half made behind.
        TearDownGUI(true);
        if (m_plugin != nullptr)
            m_plugin->SetFlag(kZVBFlagEditorOpen, false);
        m_wrapper.Detach();
        m_systemWindow = nullptr;
        return false;
    }
    return true;
}

void ZVBVstEditor::close()
{
    if (!isOpen() && m_frame == nullptr)
        return;
    try
    {
        // The window goes now: a GUI that refused to close goes with it.
        if (CommonFailed(CloseGUI()))
            TearDownGUI(true);
    }
    catch (...)
    {
        TearDownGUI(true);
    }
    if (m_plugin != nullptr)
        m_plugin->SetFlag(kZVBFlagEditorOpen, false);
    m_wrapper.Detach();
    m_systemWindow = nullptr;
}

CommonResult ZVBVstEditor::CreateGUI(int32_t, int32_t)
{
    if (!m_background)
        return kZVBErrNoFrame;
    const gui::Rect size(0, 0, m_background->GetWidth(), m_background->GetHeight());
    m_frame = new ZVBFrame(size, m_wrapper.GetWindow(), this);
    m_frame->setBackground(m_background.Get());
    m_frame->SetTransparentBackground(m_transparentBackground != 0);
    m_frame->SetSupportMenuFactory(ZVBSupportMenu::Create);
    if (ZVBVstPreset* program = GetCurrentProgram())
        program->MarkAllChanged();
    if (!m_presetHandling)
        return kCommonOK;
    try
    {
        const CommonResult result = m_presetHandling->CreateToolbarControls(this);
        return CommonFailed(result) ? result : kCommonOK;
    }
    catch (long code)
    {
        return static_cast<CommonResult>(code);
    }
}

void ZVBVstEditor::OnProgramChanged()
{
    if (!m_presetHandling)
        return;
    m_presetHandling->UpdateToolbar();
    m_presetHandling->RescanPresetFolders();
}

CommonResult ZVBVstEditor::CreatePresetHandling(const ZVBPresetLayout* layout, const ZVBToolbarInfo* info)
{
    if (layout == nullptr)
        throw static_cast<long>(kCommonErrNoMemory);
    IZVBPresetHandling* handling = MakePresetHandling(layout, info);
    if (handling == nullptr)
        throw static_cast<long>(kCommonErrNoMemory);
    m_presetHandling.reset(handling);
    return kCommonOK;
}

IZVBPresetHandling* ZVBVstEditor::MakePresetHandling(const ZVBPresetLayout*, const ZVBToolbarInfo*)
{
    return nullptr;
}

void ZVBVstEditor::RedrawToolbar(uint32_t mask, gui::ViewContainer* container)
{
    if (m_presetHandling)
        m_presetHandling->RedrawToolbarControls(mask, container);
}

void ZVBVstEditor::TearDownGUI(bool tellEffect)
{
    // Gestures still open reach the host as ended.
    std::vector<ZVBControl*> tracking;
    tracking.swap(m_tracking);
    if (tellEffect)
        for (ZVBControl* control : tracking)
            control->EndEdit(); // a control of several values ends every one
    CloseKeyAssignView();
    CloseMidiLearnView();
    RemoveAllConnections();
    ZVBFrame* frame = m_frame;
    m_frame = nullptr;
    m_currentContainer = nullptr;
    delete frame;
    // The tool-bar controls went with the frame, whether the GUI closed, failed to open or
    // failed to rebuild.
    if (frame != nullptr && m_presetHandling)
        m_presetHandling->ClearLayout();
}

CommonResult ZVBVstEditor::CloseGUI()
{
    TearDownGUI(true);
    return kCommonOK;
}

void ZVBVstEditor::SetTrackingControl(ZVBControl* control, bool tracking)
{
    m_tracking.erase(std::remove(m_tracking.begin(), m_tracking.end(), control), m_tracking.end());
    if (tracking)
        m_tracking.push_back(control);
}

// ---- Idle ----

void ZVBVstEditor::idle()
{
    // A modal menu or dialog inside a handler may spin the host's idle: the GUI must not
    // be rebuilt under that handler, whether the handler runs inside an idle or inside an
    // event the frame is dispatching.
    if (m_idleDepth > 0 || m_frame == nullptr || m_frame->IsDispatching())
        return;
    ++m_idleDepth;
    m_wrapper.SetInIdle(true);
    try
    {
        // A window that takes the window system's events delivers them first, and shows
        // what the idle drew at its end.
        m_wrapper.PumpEvents();
        if (m_frame != nullptr)
            RunIdle();
        m_wrapper.Present();
    }
    catch (...)
    {
        // Nothing leaves a timer or the host's idle call.
    }
    m_wrapper.SetInIdle(false);
    --m_idleDepth;
}

void ZVBVstEditor::RunIdle()
{
    if (m_plugin != nullptr && m_plugin->RedrawRequest(0) != 0 && m_frame != nullptr)
        RedrawWholeFrame();
    try
    {
        ApplyPendingBackground();
    }
    catch (...)
    {
        m_pendingBackgroundId = -1; // a missing background is dropped, not retried forever
    }
    RebuildIfNeeded();
    if (m_frame == nullptr)
        return;
    if (m_keyAssignCloseTime != 0 && m_keyAssignCloseTime < GetTicks())
        CloseKeyAssignView();
    gui::Window* window = m_wrapper.GetWindow();
    const bool highlighted = window != nullptr && window->IsHighlighted();
    if (highlighted && m_windowActive == 0)
        WindowActivated();
    else if (!highlighted && m_windowActive != 0)
        WindowDeactivated();
    RefreshChangedParameters();
    ApplyMidiLearnMail();
    if (window != nullptr && m_frame != nullptr)
    {
        m_wrapper.FocusBegin();
        gui::DrawContext context(window->GetImage(), window);
        m_frame->OnIdle(context);
        m_wrapper.FocusEnd();
    }
}

void ZVBVstEditor::RefreshChangedParameters()
{
    ZVBVstPreset* program = GetCurrentProgram();
    if (program == nullptr)
        return;
    bool found = false;
    for (int32_t i = 0; i < program->GetParameterCount(); ++i)
    {
        ZVBParameterBase* parameter = program->GetParameterAt(i);
        if (parameter != nullptr && parameter->IsChanged() != 0)
        {
            OnParameterRefreshed(parameter);
            found = true;
        }
    }
    if (found)
    {
        UpdateControls(-1);
        postUpdate();
    }
}

void ZVBVstEditor::WindowActivated()
{
    m_windowActive = 1;
    if (m_frame != nullptr)
        m_frame->notify(nullptr, "kNotifyWindowActive");
}

void ZVBVstEditor::WindowDeactivated()
{
    m_windowActive = 0;
    // A key released over another window never reaches us: modifiers start afresh.
    m_modifierState = 0;
    if (m_frame != nullptr)
        m_frame->notify(nullptr, "kNotifyWindowInactive");
}

void ZVBVstEditor::RedrawWholeFrame()
{
    // Dirty alone redraws nothing outside the views' own update pass: the window is asked
    // to repaint all of the frame, background included.
    m_frame->setDirty(true);
    m_frame->redrawView(nullptr);
}

uint64_t ZVBVstEditor::GetTicks() const
{
    gui::Window* window = m_wrapper.GetWindow();
    return window != nullptr ? window->NowMilliseconds() : 0;
}

// ---- Backgrounds and rebuilds ----

int32_t ZVBVstEditor::SetBackground(int32_t bitmapId)
{
    m_pendingBackgroundId = bitmapId;
    return 1;
}

void ZVBVstEditor::ApplyPendingBackground()
{
    if (m_pendingBackgroundId == -1)
        return;
    const int32_t id = m_pendingBackgroundId;
    m_pendingBackgroundId = -1;
    gui::Bitmap* bitmap = ZVBPictureList::GetBitmap(id);
    if (!IsUsableBackground(bitmap))
        throw static_cast<long>(kZVBErrNoBackground);
    m_background = gui::BitmapRef(bitmap);
    m_backgroundId = id;
    m_rect = {0, 0, Clamp16(bitmap->GetHeight()), Clamp16(bitmap->GetWidth())};
    if (m_plugin != nullptr)
        m_plugin->sizeWindow(bitmap->GetWidth(), bitmap->GetHeight());
    // The child window follows once the host was asked to make room.
    if (gui::Window* window = m_wrapper.GetWindow())
        window->SetSize(bitmap->GetWidth(), bitmap->GetHeight());
    if (m_frame != nullptr)
    {
        m_frame->setBackground(bitmap);
        m_frame->setViewSize(gui::Rect(0, 0, bitmap->GetWidth(), bitmap->GetHeight()));
        RedrawWholeFrame();
    }
}

CommonResult ZVBVstEditor::OnChannelsChanged(int32_t inputs, int32_t outputs)
{
    if (m_rebuildOnChannelChange != 0 && m_frame != nullptr &&
        (inputs != m_builtInputs || outputs != m_builtOutputs))
        m_rebuildPending = 1;
    return kCommonOK;
}

void ZVBVstEditor::RebuildIfNeeded()
{
    if (m_rebuildPending == 0)
        return;
    m_rebuildPending = 0;
    if (m_rebuildOnChannelChange == 0 || m_frame == nullptr)
        return;
    // A GUI that would not close stays as it is: a new frame over it would leave the old
    // one and its connections behind.
    const CommonResult closed = CloseGUI();
    if (CommonFailed(closed))
        throw static_cast<long>(closed);
    m_builtInputs = GetNumInputs();
    m_builtOutputs = GetNumOutputs();
    try
    {
        const CommonResult result = CreateGUI(m_builtInputs, m_builtOutputs);
        if (CommonFailed(result))
            throw static_cast<long>(result);
    }
    catch (...)
    {
        // A failed rebuild leaves the GUI closed rather than half built.
        TearDownGUI(true);
        throw;
    }
    if (m_frame != nullptr)
        RedrawWholeFrame();
}

// ---- From the GUI to the host ----

void ZVBVstEditor::ParameterChangedFromGUI(int32_t index, float value)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    if (!std::isfinite(value))
        return;
    if (parameter != nullptr && m_plugin != nullptr)
    {
        if (parameter->HasFlags(0x40) != 0)
            m_plugin->setParameterAutomated(index, value);
        else
            m_plugin->setParameter(index, value);
    }
    if (m_presetHandling)
        m_presetHandling->OnToolbarParameter(index, value);
}

void ZVBVstEditor::beginEdit(int32_t index)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    if (parameter != nullptr && parameter->HasFlags(1) != 0 && m_plugin != nullptr)
        m_plugin->beginEdit(index);
}

void ZVBVstEditor::endEdit(int32_t index)
{
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(index) : nullptr;
    if (parameter == nullptr)
        return;
    if (parameter->HasFlags(1) != 0 && m_plugin != nullptr)
        m_plugin->endEdit(index);
    if (m_presetHandling)
        m_presetHandling->OnParameterEdited(index);
}

int32_t ZVBVstEditor::AddControl(ZVBControl* control)
{
    if (control == nullptr)
        return 0;
    gui::ViewContainer* container = m_currentContainer;
    if (container == nullptr)
        container = m_frame;
    if (container != nullptr)
        container->addView(control);
    if (control->GetEditor() == this)
        ConnectControl(control, kZVBConnectByTag);
    return 1;
}

int32_t ZVBVstEditor::GetParameterAt(int32_t x, int32_t y, uint32_t requiredFlags)
{
    if (m_frame == nullptr)
        return -1;
    auto* control = dynamic_cast<ZVBControl*>(FindViewTakingPress(*m_frame, gui::Point(x, y)));
    if (control == nullptr)
        return -1;
    ZVBVstPreset* program = GetCurrentProgram();
    ZVBParameterBase* parameter = program != nullptr ? program->GetParameter(control->GetTag()) : nullptr;
    if (parameter == nullptr)
        return -1;
    if (requiredFlags != 0 && parameter->HasFlags(requiredFlags) == 0)
        return -1;
    return control->GetTag();
}

int32_t ZVBVstEditor::GetNumInputs()
{
    return m_plugin != nullptr ? m_plugin->GetNumInputs() : 0;
}

int32_t ZVBVstEditor::GetNumOutputs()
{
    return m_plugin != nullptr ? m_plugin->GetNumOutputs() : 0;
}

void ZVBVstEditor::GetBackgroundSize(int32_t* width, int32_t* height)
{
    if (width != nullptr)
        *width = m_background ? m_background->GetWidth() : 0;
    if (height != nullptr)
        *height = m_background ? m_background->GetHeight() : 0;
}

int32_t ZVBVstEditor::IsEditorOpen()
{
    return m_plugin != nullptr && m_plugin->TestFlag(kZVBFlagEditorOpen) != 0 ? 1 : 0;
}

void ZVBVstEditor::RegisterWithEffect(void* value, uint32_t flags)
{
    if (m_plugin != nullptr)
        m_plugin->RegisterHandler(value, flags);
}

bool ZVBVstEditor::onWheel(float distance)
{
    gui::Window* window = m_wrapper.GetWindow();
    if (m_frame == nullptr || window == nullptr || !std::isfinite(distance))
        return false;
    gui::DrawContext context(window->GetImage(), window);
    return m_frame->OnWheel(context, window->GetPointer(), distance);
}

void ZVBVstEditor::draw(platform::vst::ERect* rect)
{
    gui::Window* window = m_wrapper.GetWindow();
    if (m_frame == nullptr || window == nullptr)
        return;
    const gui::Rect area = rect != nullptr ? gui::Rect(rect->left, rect->top, rect->right, rect->bottom)
                                           : m_frame->getViewSize();
    gui::DrawContext context(window->GetImage(), window);
    m_frame->OnPaint(context, area);
}

bool ZVBVstEditor::mouse(int32_t x, int32_t y)
{
    gui::Window* window = m_wrapper.GetWindow();
    if (m_frame == nullptr || window == nullptr)
        return false;
    gui::DrawContext context(window->GetImage(), window);
    m_frame->OnMouseDown(context, gui::Point(x, y), window->GetButtons());
    return true;
}

// ---- Tool tips ----

void ZVBVstEditor::SetToolTipTable(const ZVBToolTipEntry* table, int32_t count)
{
    m_toolTips = table;
    m_toolTipCount = table != nullptr ? std::max<int32_t>(count, 0) : 0;
}

int32_t ZVBVstEditor::GetToolTipText(int32_t tag, char* text, size_t size)
{
    if (text != nullptr && size > 0)
        text[0] = '\0';
    for (int32_t i = 0; i < m_toolTipCount; ++i)
    {
        if (m_toolTips[i].text == nullptr)
            break;
        if (m_toolTips[i].tag != tag)
            continue;
        if (text != nullptr && size > 0)
        {
            std::strncpy(text, m_toolTips[i].text, size - 1);
            text[size - 1] = '\0';
        }
        return 1;
    }
    return 0;
}

int32_t ZVBVstEditor::AttachToolTip(int32_t tag, gui::View* view)
{
    if (view == nullptr || m_frame == nullptr)
        return 0;
    if (m_plugin != nullptr)
        for (int32_t code : kZVBNoTipHosts)
            if (m_plugin->GetHostCode() == code)
                return 0;
    char text[256];
    if (GetToolTipText(tag, text, sizeof(text)) == 0)
        return 0;
    auto* tip = new ZVBToolTipView();
    if (tip->InitToolTip(view->getViewSize(), tag, text, 0, m_wrapper.GetWindow()) != 0)
    {
        delete tip;
        return 0;
    }
    view->SetCompanion(tip);
    gui::ViewContainer* container = m_currentContainer != nullptr ? m_currentContainer : m_frame;
    if (!container->addView(tip))
    {
        view->SetCompanion(nullptr);
        delete tip;
        return 0;
    }
    return 1;
}

} // namespace ZVBLibrary
