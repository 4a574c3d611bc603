// One formula of a project and every setting that belongs to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/object.h"

// Data size codes (m_nDataSize): the bytes of one value and the directive of
// its assembly row. Only a damaged project file holds another code.
inline constexpr std::int32_t kDataSizeByte = 0;        // 1 byte, DB
inline constexpr std::int32_t kDataSizeWord = 1;        // 2 bytes, DW
inline constexpr std::int32_t kDataSizeDoubleWord = 2;  // 4 bytes, DD

// Byte order codes (m_nByteOrder), for writing and reading alike. Code 0 puts
// the most significant byte first (big-endian) and is what the button "Big
// endian (eg, 01234567h)" stores; code 1 puts the least significant byte
// first (little-endian) and is what "Little endian (eg, 67452301h)" stores.
// The codes are stored in project files and never change.
inline constexpr std::int32_t kByteOrderMostSignificantFirst = 0;
inline constexpr std::int32_t kByteOrderLeastSignificantFirst = 1;

// What a value that does not fit the formula's bits becomes: its low bits
// (wrap), or the nearest limit of the width (saturate). The codes are stored
// in project files and never change.
enum class EOverflow : std::int32_t {
    Wrap = 0,
    Saturate = 1,
};

// How a value becomes an integer before it is wrapped or clamped: toward
// zero (2.9 gives 2, -2.9 gives -2), to the nearest with halves away from
// zero (2.5 gives 3, -0.5 gives -1), or down (-0.5 gives -1). The codes are
// stored in project files and never change.
enum class ERounding : std::int32_t {
    TowardZero = 0,
    Nearest = 1,
    Down = 2,
};

// m_nBits of a formula that writes every bit of its data size.
inline constexpr std::int32_t kAllBits = 0;

class CFormula : public CObject {
public:
    // Blank record, filled by the project file reader: empty strings, no open
    // input file, every number, flag and code zero, and the integer settings
    // at their defaults (signed, every bit, wrapped, toward zero).
    CFormula();
    // New formula number nId: the expression "0", included, a word written
    // least significant byte first, named Formula_<nId>, with the default
    // POV-Ray line.
    explicit CFormula(std::uint32_t nId);

    const CRuntimeClass* GetRuntimeClass() const override;
    // Writes or reads the nine stored fields in file order (formula_serialize.cpp).
    void Serialize(CArchive& ar) override;

    // The formula's POV-Ray line: "\n" and m_strPovString with %NAME and
    // %VALUE replaced.
    std::string ExpandPovString() const;
    // The same line cut at every place where the value goes: the line is
    // pieces[0], the value, pieces[1], ..., the value, pieces.back(). It
    // depends on the POV string and the name only.
    std::vector<std::string> SplitPovString() const;
    // Appends the line of SplitPovString's pieces with dValue in each place
    // of the value (fixed, six decimals, a point whatever the locale).
    static void AppendPovLine(std::string& out, const std::vector<std::string>& pieces,
                              double dValue);

    // The class record written to and checked in project files; its name and
    // schema number must never change.
    static const CRuntimeClass classCFormula;

    // Declaration order is part of the record's description; the file order
    // is the one of Serialize.
    std::string m_strPovString;
    std::string m_strName;
    bool m_bIsFormula = false;
    std::int32_t m_nInputFile = 0;  // descriptor during a run; 0 when none
    std::string m_strComments;
    double m_dValue = 0.0;
    std::uint32_t m_nId = 0;
    bool m_bIncluded = false;
    std::int32_t m_nByteOrder = 0;  // a byte order code, kByteOrder...
    std::int32_t m_nDataSize = 0;   // a data size code, kDataSize...
    std::string m_strExpression;

    // How the value becomes the integer that is written (integer_settings.h):
    // signed or not, how many of the data size's bits it has (kAllBits: all
    // of them), and what overflow and rounding do. The defaults write what
    // the integer conversion of every format has always written.
    bool m_bSigned = true;
    std::int32_t m_nBits = kAllBits;
    EOverflow m_eOverflow = EOverflow::Wrap;
    ERounding m_eRounding = ERounding::TowardZero;
};
