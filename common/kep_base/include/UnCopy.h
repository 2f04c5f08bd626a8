// Base of classes whose objects must not be copied or assigned.
#pragma once

namespace VESK {

class CUnCopy {
protected:
    CUnCopy() = default;
    virtual ~CUnCopy() = default;

private:
    CUnCopy(const CUnCopy&);
    CUnCopy& operator=(const CUnCopy&);
};

}  // namespace VESK
