/*
 * Keeps the formulae's integer settings in one binary block after the rest of the project archive.
 * The writer builds the block in memory and hands it to the archive in a single call, or writes
 * nothing when every formula has the defaults. The reader goes through marker, head and body in
 * that order, and each check relies on the ones before it. Settings are decoded into spare
 * formulae first and reach the project only after the last one has passed, so a refused block
 * leaves the project as it was.
 */
#include "projectfile/integer_block.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "model/integer_settings.h"

namespace {

constexpr std::array<std::uint8_t, 8> kMarker = {0x89, 'S', 'V', 'X', 'I', 'N', 'T', '\n'};
constexpr std::uint32_t kBlockVersion = 1;
// The length counts only what follows it, so neither these bytes nor the marker are part of it.
constexpr std::size_t kHeadBytes = 8;  // version and length
constexpr std::size_t kBytesPerFormula = 4;

// Each byte is widened before its shift, since a byte of 128 or more moved up by 24 would overflow
// a signed int. The bytes 10 00 00 00 (hex) give 16 on a host of any byte order.
std::uint32_t ReadLittleEndian32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void AppendLittleEndian32(std::vector<std::uint8_t>& out, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
}

// strReason goes in after a colon and before a full stop, so it starts in lower case and has no
// end mark. The text promises default settings, which holds only if the caller returns before
// copying anything into the project.
CNotice Unreadable(const std::string& strPath, const std::string& strReason) {
    return {CNotice::Kind::Information, kIntegerSettingsCaption,
            "The integer settings of the formulae at the end of this file cannot be read: " +
                strReason + ".\n" + strPath +
                "\n\nEvery formula is loaded as signed, with every bit of its data size, "
                "wrapped and rounded toward zero."};
}

// The settings of one formula from its four bytes; the reason when a byte is
// none of its values.
std::optional<std::string> ReadSettings(const std::uint8_t* p, std::size_t nFormula,
                                        CFormula& settings) {
    // The index counts from 0 and the message from 1.
    const std::string strWhich = "formula " + std::to_string(nFormula + 1) + " has ";
    if (p[0] > 1) {
        return strWhich + "the signedness code " + std::to_string(p[0]);
    }
    if (!IsStorableBits(p[1])) {
        return strWhich + std::to_string(p[1]) + " bits";
    }
    if (FindOverflowChoice(p[2]) == nullptr) {
        return strWhich + "the overflow code " + std::to_string(p[2]);
    }
    if (FindRoundingChoice(p[3]) == nullptr) {
        return strWhich + "the rounding code " + std::to_string(p[3]);
    }
    // Reached only when all four bytes have passed, so the casts yield known choices and a refused
    // record leaves settings untouched.
    settings.m_bSigned = p[0] == 1;
    settings.m_nBits = p[1];
    settings.m_eOverflow = static_cast<EOverflow>(p[2]);
    settings.m_eRounding = static_cast<ERounding>(p[3]);
    return std::nullopt;
}

}  // namespace

void WriteIntegerBlock(CArchive& ar, const CProject& project) {
    // An empty list gives false here, so a project without formulae gets no block.
    const bool bAnySet = std::any_of(project.m_formulas.begin(), project.m_formulas.end(),
                                     [](const auto& p) { return !HasDefaultIntegerSettings(*p); });
    if (!bAnySet) {
        return;
    }
    const auto nCount = static_cast<std::uint32_t>(project.m_formulas.size());
    std::vector<std::uint8_t> block(kMarker.begin(), kMarker.end());
    AppendLittleEndian32(block, kBlockVersion);
    // Three formulae give 4 + 4 * 3 = 16, and the whole block is then 8 + 8 + 16 = 32 bytes.
    AppendLittleEndian32(block, 4 + kBytesPerFormula * nCount);
    AppendLittleEndian32(block, nCount);
    for (const auto& pFormula : project.m_formulas) {
        // These four bytes must stay in the order in which ReadSettings indexes them, p[0] to
        // p[3].
        block.push_back(pFormula->m_bSigned ? 1 : 0);
        block.push_back(static_cast<std::uint8_t>(pFormula->m_nBits));
        block.push_back(static_cast<std::uint8_t>(pFormula->m_eOverflow));
        block.push_back(static_cast<std::uint8_t>(pFormula->m_eRounding));
    }
    ar.WriteBytes(block);
}

std::optional<CNotice> ReadIntegerBlock(CArchive& ar, CProject& project,
                                        const std::string& strPath) {
    const std::vector<std::uint8_t> marker = ar.ReadUpTo(kMarker.size(), "the integer settings");
    // Only the bytes that were read are compared, so a file cut off after the first three marker
    // bytes still matches here and is reported below, while three other bytes count as no block.
    if (marker.empty() || !std::equal(marker.begin(), marker.end(), kMarker.begin())) {
        return std::nullopt;  // no block: nothing or something else follows
    }
    if (marker.size() < kMarker.size()) {
        return Unreadable(strPath, "the file ends inside their marker");
    }
    const std::vector<std::uint8_t> head = ar.ReadUpTo(kHeadBytes, "the integer settings");
    if (head.size() < kHeadBytes) {
        return Unreadable(strPath, "the file ends before their length");
    }
    const std::uint32_t nVersion = ReadLittleEndian32(head.data());
    if (nVersion != kBlockVersion) {
        return Unreadable(strPath, "they are of version " + std::to_string(nVersion) +
                                       ", which a later Serivox writes");
    }
    const std::size_t nFormulae = project.m_formulas.size();
    // The size comes from the formulae already loaded, and the stored length must equal it before
    // the body is read, so a damaged length cannot decide how much is read.
    const std::size_t nExpected = 4 + kBytesPerFormula * nFormulae;
    const std::uint32_t nLength = ReadLittleEndian32(head.data() + 4);
    if (nLength != nExpected) {
        return Unreadable(strPath, "their length is " + std::to_string(nLength) +
                                       " bytes, where the file's formulae take " +
                                       std::to_string(nExpected));
    }
    const std::vector<std::uint8_t> body = ar.ReadUpTo(nExpected, "the integer settings");
    if (body.size() < nExpected) {
        return Unreadable(strPath, "the file ends " + std::to_string(nExpected - body.size()) +
                                       " bytes before their end");
    }
    const std::uint32_t nCount = ReadLittleEndian32(body.data());
    if (nCount != nFormulae) {
        return Unreadable(strPath, "they are for " + std::to_string(nCount) +
                                       " formulae, and the file holds " +
                                       std::to_string(nFormulae));
    }
    std::vector<CFormula> settings(nFormulae);
    for (std::size_t f = 0; f < nFormulae; ++f) {
        // The records start after the four count bytes: formula index 2 is at offset 4 + 4 * 2 =
        // 12.
        if (std::optional<std::string> strReason =
                ReadSettings(body.data() + 4 + kBytesPerFormula * f, f, settings[f])) {
            return Unreadable(strPath, *strReason);
        }
    }
    for (std::size_t f = 0; f < nFormulae; ++f) {
        CopyIntegerSettings(settings[f], *project.m_formulas[f]);
    }
    return std::nullopt;
}
