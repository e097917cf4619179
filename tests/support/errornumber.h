#pragma once

#include "platform/vberror.h"

#include <functional>

// The number of the VbError a call raises, 0 when it raises none.
inline int errorNumberOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const VbError &error) {
        return error.number();
    }
    return 0;
}
