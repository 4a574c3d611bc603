/*
 * Names a data size code for messages, unknown codes by number.
 */
#include "model/data_sizes.h"

std::string DataSizeName(std::int32_t nCode) {
    const CDataSize* pSize = FindDataSize(nCode);
    return pSize != nullptr ? std::string(pSize->name) : "data size " + std::to_string(nCode);
}
