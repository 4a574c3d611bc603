// What the fuzz targets share: a check that stops the process with a message
// when a property does not hold (libFuzzer keeps the input that did it), the
// reader that takes a target's choices from its input, and the entry point
// every target defines.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)

// The input read front to back; past its end every byte reads as 0.
class CFuzzBytes {
public:
    CFuzzBytes(const std::uint8_t* pData, std::size_t nSize) : m_pData(pData), m_nSize(nSize) {}
    unsigned Next() { return m_nAt < m_nSize ? m_pData[m_nAt++] : 0u; }
    // What is left, at most nMax bytes of it; nothing is taken.
    std::string Rest(std::size_t nMax) const {
        const std::size_t nAt = std::min(m_nAt, m_nSize);
        return std::string(reinterpret_cast<const char*>(m_pData) + nAt,
                           std::min(m_nSize - nAt, nMax));
    }
    // The next piece up to a line feed (taken out), or to the end, cut to
    // nMax bytes.
    std::string Line(std::size_t nMax) {
        std::string line;
        while (m_nAt < m_nSize && m_pData[m_nAt] != '\n') {
            if (line.size() < nMax) {
                line.push_back(static_cast<char>(m_pData[m_nAt]));
            }
            ++m_nAt;
        }
        if (m_nAt < m_nSize) {
            ++m_nAt;
        }
        return line;
    }

private:
    const std::uint8_t* m_pData;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
};

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize);
