/*
 * Attaches the viewless editor to its effect during construction; effect must not be null.
 */
#include "product/WindowlessEditor.h"

#include "ZVBLibrary/ZVBAudioEffectX.h"

namespace ZVBLibrary
{

WindowlessEditor::WindowlessEditor(ZVBAudioEffectX* effect) : VstEditorBase(effect)
{
    effect->AttachEditor(this);
}

} // namespace ZVBLibrary
