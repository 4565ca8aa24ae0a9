#pragma once
// A control for menu tests: parameters by ID, a view rectangle and a window, and a record of
// every change it reported.

#include "ZVBLibrary/ZVBParameter.h"
#include "ZVBLibrary/gui/IZVBControl.h"

#include <map>
#include <memory>
#include <vector>

class FakeControl : public ZVBLibrary::IZVBControl
{
public:
    virtual ~FakeControl() = default;

    // A parameter shown with two decimals and the unit "dB".
    ZVBLibrary::ZVBFloatParameter& Add(int32_t id, float value, float minimum, float maximum,
                                       const char* name = "Level")
    {
        auto parameter = std::make_unique<ZVBLibrary::ZVBFloatParameter>(id, value, minimum, maximum, name,
                                                                         "dB", "%.2f", "%f", 0u, 0u);
        parameter->SetValue(value);
        auto& ref = *parameter;
        m_parameters[id] = std::move(parameter);
        return ref;
    }

    ZVBLibrary::ZVBParameterBase* GetParameter(int32_t index) override
    {
        const auto found = m_parameters.find(index);
        return found != m_parameters.end() ? found->second.get() : nullptr;
    }
    void ValueChanged(ZVBLibrary::ZVBDrawContext*, int32_t tag) override { reported.push_back(tag); }
    ZVBLibrary::ZVBWindowRef GetWindow() override { return window; }
    bool GetViewRect(ZVBLibrary::ZVBViewRect* rect) override
    {
        *rect = view;
        return hasView;
    }

    std::vector<int32_t> reported;
    ZVBLibrary::ZVBWindowRef window = 0x5150;
    ZVBLibrary::ZVBViewRect view{40, 20, 82, 62};
    bool hasView = true;

private:
    std::map<int32_t, std::unique_ptr<ZVBLibrary::ZVBFloatParameter>> m_parameters;
};
