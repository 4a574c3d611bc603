// How a failing test shows a box: its caption and text, not its bytes.
#pragma once

#include <ostream>

#include "model/notice.h"

inline void PrintTo(const CNotice& notice, std::ostream* pOut) {
    *pOut << "[" << notice.strCaption << "] " << notice.strText;
}
