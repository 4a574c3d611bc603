// File-input formulae: one item per X, read strictly forward from each
// formula's own descriptor, through a read-ahead buffer. The values are
// exactly those that one read of the item size per X would give.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "model/formula.h"
#include "model/notice.h"
#include "model/project.h"

// One open input file and its read-ahead buffer. The file is taken to keep
// its length during a run: once its end has been seen it is not read again,
// and every later item is zero.
class CInputReader {
public:
    static constexpr std::size_t kBufferSize = 64 * 1024;

    // Takes ownership of the descriptor.
    explicit CInputReader(int nFd);
    ~CInputReader();
    CInputReader(const CInputReader&) = delete;
    CInputReader& operator=(const CInputReader&) = delete;

    int GetDescriptor() const { return m_nFd; }

    // Fills out[0 .. nSize) (nSize at most 4) as a read of nSize bytes from
    // the current position would: the bytes the file still has, zeros after
    // them; all zeros when reading fails.
    void ReadItem(unsigned char* out, std::size_t nSize);

private:
    // Tops the buffer up until it holds nSize bytes or the file ends; false
    // when reading failed.
    bool Fill(std::size_t nSize);

    int m_nFd;
    std::vector<unsigned char> m_buffer;
    std::size_t m_nBegin = 0;
    std::size_t m_nEnd = 0;
    bool m_bAtEnd = false;
};

// The input files of one run. While they are open each file-input formula's
// m_nInputFile holds its descriptor; closing sets it back to 0. Destroying
// the object closes what is still open, so every way out of a run closes them.
class CInputFiles {
public:
    explicit CInputFiles(CProject& project) : m_project(project) {}
    ~CInputFiles() { CloseInputFiles(); }
    CInputFiles(const CInputFiles&) = delete;
    CInputFiles& operator=(const CInputFiles&) = delete;

    // Opens the input file of every file-input formula in list order,
    // included or not; on the first failure reports through the project's
    // error state and opens no further file. Opens nothing when the error
    // flag is already set.
    void OpenInputFiles();
    // The formula's next item as an unsigned number; 0 past the end of the
    // file, for a data size code that names no size, and for a formula
    // without an open file.
    double ReadInputValue(CFormula& formula);
    // Closes every open input file and sets m_nInputFile back to 0.
    void CloseInputFiles();

private:
    CProject& m_project;
    std::map<int, std::unique_ptr<CInputReader>> m_readers;  // by descriptor
};

// "Use Size": the question to ask for a formula, by its data size code. A
// code that names no size asks the byte-sized question: the size is then not
// divided.
CNotice BuildUseSizeQuestion(const CFormula& formula);

// "Use Size": either the number of whole items in the formula's input file,
// or the box to show when the file cannot be opened or measured. A count
// beyond the signed 32-bit range is given as 2147483647.
using CUseSizeResult = std::variant<std::int32_t, CNotice>;
CUseSizeResult MeasureInputFile(const CFormula& formula);
