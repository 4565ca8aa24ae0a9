/*
 * Copies the values of parameters flagged global between the programs of a bank, as the four bytes
 * that WriteValueBytes fills and ReadValueBytes takes. One function serves a single pair of
 * programs, the other spreads one program over the whole bank. Both stop at the first failure, and
 * what was copied before it stays.
 */
#include "ZVBLibrary/ZVBGlobalParameters.h"

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/ZVBPreset.h"

namespace ZVBLibrary
{

void CarryGlobalParameters(ZVBVstPresetBank& bank, int32_t oldIndex, int32_t newIndex)
{
    if (oldIndex == newIndex)
        return;
    const ZVBVstPreset* pOld = bank.GetProgram(oldIndex);
    ZVBVstPreset* pNew = bank.GetProgram(newIndex);
    if (pOld == nullptr || pNew == nullptr)
        return;
    for (int32_t i = 0; i < pOld->GetParameterCount(); ++i)
    {
        const ZVBParameterBase* pSource = pOld->GetParameterAt(i);
        ZVBParameterBase* pTarget = pNew->GetParameterAt(i);
        if (pSource == nullptr || pTarget == nullptr)
            return;
        // Parameters without the global flag belong to their program and keep the values it
        // already has.
        if ((pSource->GetFlags() & kZVBParamGlobal) == 0)
            continue;
        unsigned char value[4];
        pSource->WriteValueBytes(value);
        // The 0 asks for the value to be applied; another number would only consume the bytes.
        if (pTarget->ReadValueBytes(value, 0) < 0)
            return;
    }
}

void SyncGlobalParameters(ZVBVstPresetBank& bank, int32_t currentIndex)
{
    const ZVBVstPreset* pCurrent = bank.GetProgram(currentIndex);
    if (pCurrent == nullptr)
        return;
    for (int32_t i = 0; i < pCurrent->GetParameterCount(); ++i)
    {
        const ZVBParameterBase* pSource = pCurrent->GetParameterAt(i);
        if ((pSource->GetFlags() & kZVBParamGlobal) == 0)
            continue;
        unsigned char value[4];
        pSource->WriteValueBytes(value);
        for (int32_t p = 0; p < bank.GetCount(); ++p)
        {
            ZVBParameterBase* pTarget = bank.GetProgram(p)->GetParameter(pSource->GetID());
            if (pTarget == nullptr)
                return;
            // The bank walk also meets the current program itself; reading its own bytes back
            // would mark it changed and could move its default.
            if (pTarget != pSource && pTarget->ReadValueBytes(value, 0) < 0)
                return;
        }
    }
}

} // namespace ZVBLibrary
