#pragma once
// The common base face of objects made by creator functions (the class table's creators return
// it); nothing but a virtual destructor.
class CommonBaseObject
{
public:
    virtual ~CommonBaseObject() = default;
};
