// Memory for the lanes of doubles that a block's loops read and write, laid
// out so that the processor does not take a load for one that waits on a
// store to another.
//
// A load is checked against the stores before it by the place in its 4 KiB
// page first: when a loop reads one lane and writes another that starts a
// little further on in the page, every load finds a store of an earlier
// lane at its place and waits for it, although the two never touch, and
// the loop runs several times slower. Lanes that all start at the same place
// of a page never meet so: a load and a store at one place are of the same
// lane, the load first. So the memory here starts its first lane (or the
// value asked for) at the start of a page, and lanes laid out from it whole
// pages apart do too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The doubles of a 4 KiB page.
inline constexpr std::size_t kPageDoubles = 4096 / sizeof(double);

// n doubles rounded up to whole pages: the stride of lanes that each start
// at the start of a page.
inline std::size_t WholePages(std::size_t n) {
    return (n + kPageDoubles - 1) / kPageDoubles * kPageDoubles;
}

// Values of T in lanes, the first of them at the start of a page.
template <typename T>
class CLaneMemory {
public:
    // nCount values of fill, placed so that the one at nAt starts a page.
    void Assign(std::size_t nCount, T fill = T{}, std::size_t nAt = 0) {
        constexpr std::size_t kPage = 4096 / sizeof(T);
        m_buffer.assign(nCount + kPage, fill);
        const auto nAddress = reinterpret_cast<std::uintptr_t>(m_buffer.data() + nAt);
        const std::uintptr_t nPast = nAddress % 4096;
        m_nOffset = nPast == 0 ? 0 : (4096 - nPast) / sizeof(T);
        m_nCount = nCount;
    }
    T* Data() { return m_buffer.data() + m_nOffset; }
    const T* Data() const { return m_buffer.data() + m_nOffset; }
    std::size_t Size() const { return m_nCount; }
    T& operator[](std::size_t i) { return Data()[i]; }

private:
    std::vector<T> m_buffer;
    std::size_t m_nOffset = 0;
    std::size_t m_nCount = 0;
};
