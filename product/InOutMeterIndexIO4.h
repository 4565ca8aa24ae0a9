#pragma once
// InOutMeterIndexIO4: the scale object the editor's meters convert levels with
// (InOutMeterScale.h). Stateless; any thread.

#include "product/InOutMeterScale.h"

namespace ZVBLibrary
{

class InOutMeterIndexIO4
{
public:
    virtual ~InOutMeterIndexIO4() = default;
    virtual float DbToPosition(float db) const { return InOutMeterPosition(db); }
    // A new scale of this kind; the caller owns it.
    virtual InOutMeterIndexIO4* Clone() const { return new InOutMeterIndexIO4; }
};

} // namespace ZVBLibrary
