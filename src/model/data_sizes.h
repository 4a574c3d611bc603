// The data size codes and byte order codes of a formula, described once:
// every writer, reader and text that needs the bytes, the directive or the
// name of a code looks it up here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/formula.h"

struct CDataSize {
    std::int32_t nCode;
    int nBytes;                    // of one value or input item
    std::string_view directive;    // of an assembly row
    std::string_view name;         // in messages: "a word"
    std::string_view shortName;    // in serivox-gen's listings
    std::string_view items;        // in the "Use Size" question: "reading in words"
    std::string_view cSignedType;  // of a C array
    std::string_view cUnsignedType;
};

// By code; a code that is no row here names no size (only a damaged project
// file holds one).
inline constexpr CDataSize kDataSizes[] = {
    {kDataSizeByte, 1, "DB", "byte", "byte", "bytes", "int8_t", "uint8_t"},
    {kDataSizeWord, 2, "DW", "word", "word", "words", "int16_t", "uint16_t"},
    {kDataSizeDoubleWord, 4, "DD", "double word", "dword", "double-words", "int32_t", "uint32_t"},
};

// The row of a code; null for a code that names no size.
constexpr const CDataSize* FindDataSize(std::int32_t nCode) {
    for (const CDataSize& size : kDataSizes) {
        if (size.nCode == nCode) {
            return &size;
        }
    }
    return nullptr;
}

// The bytes of a code's value: 1, 2 or 4, and 0 for a code that names no size.
constexpr int DataSizeBytes(std::int32_t nCode) {
    const CDataSize* pSize = FindDataSize(nCode);
    return pSize != nullptr ? pSize->nBytes : 0;
}

// "byte", "word", "double word"; "data size 7" for a code that names none.
std::string DataSizeName(std::int32_t nCode);

struct CByteOrder {
    std::int32_t nCode;
    bool bMostSignificantFirst;
    // In serivox-gen's listings and the recipe of a text output.
    std::string_view name;
};

inline constexpr CByteOrder kByteOrders[] = {
    {kByteOrderMostSignificantFirst, true, "big-endian"},
    {kByteOrderLeastSignificantFirst, false, "little-endian"},
};

// The row of a code; null for a code that is no row.
constexpr const CByteOrder* FindByteOrder(std::int32_t nCode) {
    for (const CByteOrder& order : kByteOrders) {
        if (order.nCode == nCode) {
            return &order;
        }
    }
    return nullptr;
}

// How a code is written and read: every code but the most significant first
// one puts the least significant byte first.
constexpr const CByteOrder& ByteOrderOf(std::int32_t nCode) {
    const CByteOrder* pOrder = FindByteOrder(nCode);
    return pOrder != nullptr ? *pOrder : kByteOrders[1];
}
