// CArchive: the buffered writer and reader of project files.
//
// Byte layout. Nothing is aligned or padded; every integer is little-endian.
//   int32, uint32   4 bytes, least significant first.
//   int16, uint16   2 bytes, least significant first (inside string prefixes
//                   and object tags only).
//   flag            an int32 written as 0 or 1; any non-zero value reads true.
//   string          a length prefix, then that many single bytes, unconverted
//                   and unterminated:
//                     length 0..254        one byte holding the length
//                     length 255..65533    FF, then the length as uint16
//                     length 65534 and up  FF FF FF, then the length as uint32
//                   The reader also takes the longer forms for short lengths.
//                   FF FF FE marks a string of 16-bit characters in the
//                   general archive format; project files never hold one, and
//                   the reader refuses it as damage rather than guess at it.
//   object          an object tag, then the fields the object's Serialize
//                   writes. Tags (uint16):
//                     FFFF  a new class follows: uint16 schema, uint16 name
//                           length (below 64), the name's bytes; then the
//                           object. "CFormula", schema 1, is
//                           FF FF 01 00 08 00 43 46 6F 72 6D 75 6C 61.
//                     8000|n (8000..FFFE)  the object's class is class record
//                           number n, read earlier in the same stream.
//                     anything else (0000 no object, 0001..7FFE an object
//                           already read, 7FFF a 32-bit tag) is refused.
//                   One counter, starting at 1, numbers class records and
//                   objects alike in stream order: the first class record is
//                   number 1 (so its reference is 01 80), the objects take the
//                   numbers after it, which never appear in the stream.
//
// Failures. The archive keeps the first failure and then does nothing more:
// later reads return zero or empty values, later writes are dropped. Callers
// read or write a whole structure and look at Failed() at the end. Nothing is
// thrown. Every read is bounded by what the input still holds: a length that
// announces more bytes than are left fails as "ends early" before anything is
// allocated, and data is only ever taken in buffer-sized pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "archive/descriptor.h"
#include "archive/object.h"

struct CArchiveFailure {
    enum class Kind {
        EndsEarly,        // the input ended before a value was complete
        BadTag,           // an object tag that a project file never holds
        BadClassName,     // a class record naming another class, or a name of 64+ bytes
        BadSchema,        // a class record with another schema number
        UnknownClassRef,  // a class reference to no class record read so far
        WideString,       // a string of 16-bit characters (FF FF FE)
        ReadError,        // the system failed a read; nErrno says why
        WriteError,       // the system failed a write; nErrno says why
        TooLong,          // a string too long for any prefix form
    };
    Kind kind = Kind::EndsEarly;
    std::string strWhat;        // what was being read or written, e.g. "the name"
    std::uint64_t nOffset = 0;  // byte offset, from the start of the stream, of that value
    std::uint32_t nValue = 0;   // the tag, schema or name length at fault
    int nErrno = 0;

    // A short sentence of ours, e.g. "the file ends early in the name, at
    // byte 57".
    std::string Describe() const;
};

// The call through which an archive over a descriptor hands its buffer to the
// system: ::write unless replaced. The seam exists for tests, which make a
// write fail part-way (a full disk cannot be had in a test). Returns the
// previous function; pass nullptr to restore ::write.
using ArchiveWriteFunction = DescriptorWriteFunction;
ArchiveWriteFunction SetArchiveWriteFunction(ArchiveWriteFunction pfnWrite);

class CArchive {
public:
    // The buffer through which every byte passes, in both modes.
    static constexpr std::size_t kBufferSize = 4096;
    // The tag of a new class record, and the bit that marks a class reference.
    static constexpr std::uint16_t kNewClassTag = 0xFFFF;
    static constexpr std::uint16_t kClassRefBit = 0x8000;
    // Class names of this many bytes or more are refused on reading.
    static constexpr std::uint16_t kMaxClassNameLength = 64;

    // Storing to or loading from a descriptor that the caller opened and
    // closes; the archive never closes it. A loading archive bounds its reads
    // by the file's size when the descriptor is a regular file.
    static CArchive StoreToDescriptor(int nFd);
    static CArchive LoadFromDescriptor(int nFd);
    // Storing into memory (the bytes are in StoredBytes() after Close), and
    // loading from bytes that the caller keeps alive while the archive lives.
    static CArchive StoreToMemory();
    static CArchive LoadFromMemory(std::span<const std::uint8_t> bytes);

    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;
    CArchive(CArchive&&) noexcept = default;
    CArchive& operator=(CArchive&&) = delete;
    // Bytes still in the buffer of a storing archive that was not closed are
    // dropped, never written.
    ~CArchive() = default;

    bool IsStoring() const { return m_bStoring; }
    bool IsLoading() const { return !m_bStoring; }
    bool Failed() const { return m_failure.has_value(); }
    const std::optional<CArchiveFailure>& Failure() const { return m_failure; }
    // Bytes written to or read from the stream so far.
    std::uint64_t Offset() const { return m_nOffset; }
    // Loading: the bytes the input still holds, when that is known (bytes in
    // memory, a regular file), so that a count can be checked against them
    // before anything is allocated for it.
    std::optional<std::uint64_t> BytesLeft() const;

    // Storing. pszWhat names the value in a failure.
    void WriteInt32(std::int32_t n);
    void WriteUInt32(std::uint32_t n);
    void WriteUInt16(std::uint16_t n);
    void WriteFlag(bool b);
    void WriteString(const std::string& str, const char* pszWhat = "a text");
    // The bytes as they are, without a length.
    void WriteBytes(std::span<const std::uint8_t> bytes);
    // The tag (the class record the first time a class is written, its
    // reference afterwards), then pObject.Serialize in storing mode. Every
    // call writes a new object.
    void WriteObject(CObject& object);
    // Writes out what the buffer holds. Returns false when anything failed
    // since the archive was made. A storing archive must be closed.
    [[nodiscard]] bool Close();
    // Storing into memory: what has been written out.
    const std::vector<std::uint8_t>& StoredBytes() const { return m_stored; }

    // Loading. pszWhat names the value in a failure ("the count", "the name").
    std::int32_t ReadInt32(const char* pszWhat);
    std::uint32_t ReadUInt32(const char* pszWhat);
    std::uint16_t ReadUInt16(const char* pszWhat);
    bool ReadFlag(const char* pszWhat);
    std::string ReadString(const char* pszWhat);
    // Reads past nCount bytes without looking at them.
    void Skip(std::uint64_t nCount, const char* pszWhat);
    // Reads what the input still holds, up to nMost bytes: fewer only at its
    // end, which is no failure here.
    std::vector<std::uint8_t> ReadUpTo(std::size_t nMost, const char* pszWhat);
    // Reads an object tag and, if it names expected (a new class record for
    // it, or a reference to one read earlier), a blank object of that class
    // with its fields. Returns nullptr, with the failure kept, when the tag is
    // refused or the object is incomplete. The caller owns the object.
    std::unique_ptr<CObject> ReadObject(const CRuntimeClass& expected);

private:
    CArchive(bool bStoring, int nFd);

    void Fail(CArchiveFailure failure);
    void FailAt(CArchiveFailure::Kind kind, const char* pszWhat, std::uint64_t nOffset,
                std::uint32_t nValue = 0, int nErrno = 0);

    // Storing: copies bytes into the buffer, writing it out when full.
    void WriteRaw(const void* pData, std::size_t nSize);
    [[nodiscard]] bool FlushBuffer();
    // Loading: refills the buffer; false at the end of the input or on error.
    bool FillBuffer(const char* pszWhat, std::uint64_t nValueOffset);
    bool ReadRaw(void* pData, std::size_t nSize, const char* pszWhat);
    // Whether nCount more bytes can still be in the input; fails as "ends
    // early" at nValueOffset when the input is known to hold fewer.
    bool CheckLeft(std::uint64_t nCount, const char* pszWhat, std::uint64_t nValueOffset);
    // Takes nCount bytes piecewise, appending them to pOut unless it is null.
    bool ReadPieces(std::uint64_t nCount, std::string* pOut, const char* pszWhat,
                    std::uint64_t nValueOffset);
    // The next number of the counter of class records and objects.
    std::uint32_t TakeNumber() { return m_nNextNumber++; }

    bool m_bStoring;
    int m_nFd;                               // -1 in memory
    std::span<const std::uint8_t> m_source;  // loading from memory
    std::size_t m_nSourcePos = 0;
    std::vector<std::uint8_t> m_stored;         // storing into memory
    std::optional<std::uint64_t> m_nInputSize;  // loading: bytes the input holds, when known

    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::size_t m_nBufferPos = 0;  // next byte to read or to fill
    std::size_t m_nBufferEnd = 0;  // loading: end of valid bytes
    std::uint64_t m_nOffset = 0;
    bool m_bAtEnd = false;  // loading: the input gave its last byte

    std::uint32_t m_nNextNumber = 1;
    // Class records written or read so far, with their numbers.
    std::vector<std::pair<std::uint32_t, const CRuntimeClass*>> m_classes;

    std::optional<CArchiveFailure> m_failure;
};
