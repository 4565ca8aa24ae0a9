#pragma once
// InOutMeterIndexIO4: the scale object the editor's meters convert levels with
// (InOutMeterScale.h). Stateless; any thread.

#include "ZVBLibrary/gui/ZVBMeter.h"
#include "product/InOutMeterScale.h"

namespace ZVBLibrary
{

class InOutMeterIndexIO4 : public ZVBMeterIndex
{
public:
    float DbToPosition(float db) const override { return InOutMeterPosition(db); }
    // A new scale of this kind; the caller owns it.
    ZVBMeterIndex* Clone() const override { return new InOutMeterIndexIO4; }
};

} // namespace ZVBLibrary
