#include "archive/archive.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "archive/descriptor.h"

namespace {

// String prefix bytes and words (see the layout in archive.h).
constexpr std::uint8_t kPrefixByteMax = 0xFF;  // one-byte lengths are below this
constexpr std::uint16_t kPrefixWideMarker = 0xFFFE;
constexpr std::uint16_t kPrefixLongMarker = 0xFFFF;
// A length of exactly 0xFFFE takes the 32-bit form, because as a 16-bit word it would read as the
// wide-character marker.
constexpr std::uint16_t kPrefixWordMax = 0xFFFE;  // 16-bit lengths are below this

// Shared by all storing archives; FlushBuffer looks it up at each flush, so a change also reaches
// archives already open.
ArchiveWriteFunction g_pfnWrite = &::write;

std::string Hex4(std::uint32_t n) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", static_cast<unsigned>(n));
    return buffer;
}

}  // namespace

// Null puts ::write back. The previous function is returned so that a caller can restore it.
ArchiveWriteFunction SetArchiveWriteFunction(ArchiveWriteFunction pfnWrite) {
    ArchiveWriteFunction pfnPrevious = g_pfnWrite;
    g_pfnWrite = pfnWrite != nullptr ? pfnWrite : &::write;
    return pfnPrevious;
}

std::string CArchiveFailure::Describe() const {
    const std::string strAt = ", at byte " + std::to_string(nOffset);
    switch (kind) {
        case Kind::EndsEarly:
            return "the file ends early in " + strWhat + strAt;
        case Kind::BadTag: {
            std::string strMeaning;
            // ReadObject reports a bad tag only when it is neither the new-class tag nor marked as
            // a class reference, so what is left after these two values is a plain object number.
            if (nValue == 0) {
                strMeaning = "no object";
            } else if (nValue == 0x7FFF) {
                strMeaning = "a 32-bit tag";
            } else {
                strMeaning = "a reference to an object already read";
            }
            return "the object tag is " + Hex4(nValue) + " (" + strMeaning +
                   "), which a project file never holds" + strAt;
        }
        case Kind::BadClassName:
            // Two failures share this kind. A length at the limit or above means the name was
            // never read; a shorter one means it was read and differs from the expected class.
            if (nValue >= CArchive::kMaxClassNameLength) {
                return "the class record has a name of " + std::to_string(nValue) + " bytes" +
                       strAt;
            }
            return "the class record does not name the class " + strWhat + strAt;
        case Kind::BadSchema:
            return "the class record of " + strWhat + " has the schema number " +
                   std::to_string(nValue) + strAt;
        case Kind::UnknownClassRef:
            // The mask removes the top bit that marks a class reference: tag 0x8003 is reported as
            // class record 3.
            return "the object tag " + Hex4(nValue) + " refers to class record " +
                   std::to_string(nValue & 0x7FFF) + ", which was not read before" + strAt;
        case Kind::WideString:
            return strWhat + " is stored as 16-bit characters, which a project file never holds" +
                   strAt;
        case Kind::ReadError:
            return "reading " + strWhat + " failed" + strAt + ": " + std::strerror(nErrno);
        case Kind::WriteError:
            return "writing failed" + strAt + ": " + std::strerror(nErrno);
        case Kind::TooLong:
            return strWhat + " is too long to be stored" + strAt;
    }
    return "the file cannot be read" + strAt;
}

CArchive::CArchive(bool bStoring, int nFd)
    : m_bStoring(bStoring), m_nFd(nFd), m_buffer(new std::uint8_t[kBufferSize]) {}

CArchive CArchive::StoreToDescriptor(int nFd) {
    return CArchive(true, nFd);
}

// The input size is known only for a regular file and counts from the current position: a 100-byte
// file positioned at 40 leaves 60. For a pipe it stays unset, and the end shows only when a read
// returns nothing.
CArchive CArchive::LoadFromDescriptor(int nFd) {
    CArchive ar(false, nFd);
    struct stat st {};
    if (::fstat(nFd, &st) == 0 && S_ISREG(st.st_mode)) {
        const off_t nPos = ::lseek(nFd, 0, SEEK_CUR);
        if (nPos >= 0 && nPos <= st.st_size) {
            ar.m_nInputSize = static_cast<std::uint64_t>(st.st_size - nPos);
        }
    }
    return ar;
}

// Descriptor -1 marks a memory archive; FlushBuffer then appends to m_stored.
CArchive CArchive::StoreToMemory() {
    return CArchive(true, -1);
}

// The archive reads from the caller's bytes as it goes, so they must outlive the loading.
CArchive CArchive::LoadFromMemory(std::span<const std::uint8_t> bytes) {
    CArchive ar(false, -1);
    ar.m_source = bytes;
    ar.m_nInputSize = bytes.size();
    return ar;
}

// Keeps the first failure, since later ones tend to follow from it. The read loops rely on this:
// they report an early end after any failed refill, and a read error already recorded stays.
void CArchive::Fail(CArchiveFailure failure) {
    if (!m_failure) {
        m_failure = std::move(failure);
    }
}

void CArchive::FailAt(CArchiveFailure::Kind kind, const char* pszWhat, std::uint64_t nOffset,
                      std::uint32_t nValue, int nErrno) {
    Fail(CArchiveFailure{kind, pszWhat, nOffset, nValue, nErrno});
}

// ---- Storing ----

bool CArchive::FlushBuffer() {
    if (Failed() || m_nBufferPos == 0) {
        return !Failed();
    }
    // m_nOffset counts bytes taken into the buffer, not bytes written out. With an offset of 1000
    // and 200 bytes pending, the buffer starts at byte 800; if 50 of them get written, the failure
    // is reported at byte 850.
    const std::uint64_t nStart = m_nOffset - m_nBufferPos;
    if (m_nFd < 0) {
        m_stored.insert(m_stored.end(), m_buffer.get(), m_buffer.get() + m_nBufferPos);
        m_nBufferPos = 0;
        return true;
    }
    const CWriteAllResult written =
        WriteAllToDescriptor(m_nFd, m_buffer.get(), m_nBufferPos, g_pfnWrite);
    if (!written.Succeeded()) {
        FailAt(CArchiveFailure::Kind::WriteError, "", nStart + written.nWritten, 0, written.nErrno);
        return false;
    }
    m_nBufferPos = 0;
    return true;
}

void CArchive::WriteBytes(std::span<const std::uint8_t> bytes) {
    WriteRaw(bytes.data(), bytes.size());
}

// Copies in pieces and flushes only when the buffer is full and more bytes are waiting, so an
// exactly filled buffer stays until the next write or Close.
void CArchive::WriteRaw(const void* pData, std::size_t nSize) {
    const auto* p = static_cast<const std::uint8_t*>(pData);
    while (nSize > 0 && !Failed()) {
        if (m_nBufferPos == kBufferSize && !FlushBuffer()) {
            return;
        }
        const std::size_t nTake = std::min(nSize, kBufferSize - m_nBufferPos);
        std::memcpy(m_buffer.get() + m_nBufferPos, p, nTake);
        m_nBufferPos += nTake;
        m_nOffset += nTake;
        p += nTake;
        nSize -= nTake;
    }
}

// Shifts fix the byte order whatever the host: 0x12345678 is stored as 78 56 34 12.
void CArchive::WriteUInt32(std::uint32_t n) {
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                                   static_cast<std::uint8_t>(n >> 16),
                                   static_cast<std::uint8_t>(n >> 24)};
    WriteRaw(bytes, sizeof bytes);
}

void CArchive::WriteInt32(std::int32_t n) {
    WriteUInt32(static_cast<std::uint32_t>(n));
}

void CArchive::WriteUInt16(std::uint16_t n) {
    const std::uint8_t bytes[2] = {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8)};
    WriteRaw(bytes, sizeof bytes);
}

// A flag takes four bytes, and ReadFlag accepts any nonzero value as true.
void CArchive::WriteFlag(bool b) {
    WriteUInt32(b ? 1 : 0);
}

// The prefix grows with the length: 3 bytes are stored after 03, 255 bytes after FF FF 00, and
// 65534 bytes after FF FF FF FE FF 00 00. A string too long for 32 bits fails before any of its
// prefix is written.
void CArchive::WriteString(const std::string& str, const char* pszWhat) {
    const std::size_t nLength = str.size();
    if (nLength < kPrefixByteMax) {
        const auto nByte = static_cast<std::uint8_t>(nLength);
        WriteRaw(&nByte, 1);
    } else if (nLength < kPrefixWordMax) {
        WriteRaw(&kPrefixByteMax, 1);
        WriteUInt16(static_cast<std::uint16_t>(nLength));
    } else if (nLength <= 0xFFFFFFFFu) {
        WriteRaw(&kPrefixByteMax, 1);
        WriteUInt16(kPrefixLongMarker);
        WriteUInt32(static_cast<std::uint32_t>(nLength));
    } else {
        FailAt(CArchiveFailure::Kind::TooLong, pszWhat, m_nOffset);
        return;
    }
    WriteRaw(str.data(), nLength);
}

// The first object of a class is preceded by a full class record; later ones carry only a tag with
// that record's number.
void CArchive::WriteObject(CObject& object) {
    const CRuntimeClass* pClass = object.GetRuntimeClass();
    // Classes are matched by the address of their runtime class, not by name.
    const auto found = std::find_if(m_classes.begin(), m_classes.end(),
                                    [pClass](const auto& entry) { return entry.second == pClass; });
    if (found != m_classes.end()) {
        WriteUInt16(static_cast<std::uint16_t>(kClassRefBit | found->first));
    } else {
        const std::size_t nNameLength = std::strlen(pClass->m_lpszClassName);
        WriteUInt16(kNewClassTag);
        WriteUInt16(static_cast<std::uint16_t>(pClass->m_wSchema));
        WriteUInt16(static_cast<std::uint16_t>(nNameLength));
        WriteRaw(pClass->m_lpszClassName, nNameLength);
        m_classes.emplace_back(TakeNumber(), pClass);
    }
    // Taken before Serialize, because objects nested inside draw from the same numbers; ReadObject
    // keeps the same order.
    TakeNumber();  // the object's own number
    object.Serialize(*this);
}

// Flushes the last partial buffer when storing, and otherwise only reports whether anything
// failed. The descriptor stays open.
bool CArchive::Close() {
    if (m_bStoring && !FlushBuffer()) {
        return false;
    }
    return !Failed();
}

// ---- Loading ----

bool CArchive::FillBuffer(const char* pszWhat, std::uint64_t nValueOffset) {
    // The old contents are dropped at once, so callers refill only after using up the buffer.
    m_nBufferPos = 0;
    m_nBufferEnd = 0;
    if (m_bAtEnd || Failed()) {
        return false;
    }
    if (m_nFd < 0) {
        const std::size_t nTake = std::min(kBufferSize, m_source.size() - m_nSourcePos);
        std::memcpy(m_buffer.get(), m_source.data() + m_nSourcePos, nTake);
        m_nSourcePos += nTake;
        m_nBufferEnd = nTake;
    } else {
        ssize_t nRead;
        // A read interrupted by a signal before it got any data is simply repeated.
        do {
            nRead = ::read(m_nFd, m_buffer.get(), kBufferSize);
        } while (nRead < 0 && errno == EINTR);
        if (nRead < 0) {
            FailAt(CArchiveFailure::Kind::ReadError, pszWhat, nValueOffset, 0, errno);
            return false;
        }
        m_nBufferEnd = static_cast<std::size_t>(nRead);
    }
    if (m_nBufferEnd == 0) {
        // The end is remembered, so the source is not read again. It is no failure here; the
        // caller that still needs bytes reports it.
        m_bAtEnd = true;
        return false;
    }
    return true;
}

std::optional<std::uint64_t> CArchive::BytesLeft() const {
    if (!m_nInputSize) {
        return std::nullopt;
    }
    // The minimum keeps the subtraction from wrapping if a file grew after its size was taken:
    // size 100 and offset 120 give 0.
    return *m_nInputSize - std::min(*m_nInputSize, m_nOffset);
}

// Refuses a count larger than the rest of the input before anything is read, so a damaged length
// of 4 billion with 10 bytes left fails at once. With an unknown size it passes, and the read
// loops find the end.
bool CArchive::CheckLeft(std::uint64_t nCount, const char* pszWhat, std::uint64_t nValueOffset) {
    if (Failed()) {
        return false;
    }
    if (m_nInputSize && nCount > *BytesLeft()) {
        FailAt(CArchiveFailure::Kind::EndsEarly, pszWhat, nValueOffset);
        return false;
    }
    return true;
}

// Appends to pOut piece by piece, so memory grows with the bytes that really arrive and not with
// the claimed length. A null pOut discards them.
bool CArchive::ReadPieces(std::uint64_t nCount, std::string* pOut, const char* pszWhat,
                          std::uint64_t nValueOffset) {
    if (!CheckLeft(nCount, pszWhat, nValueOffset)) {
        return false;
    }
    while (nCount > 0) {
        if (m_nBufferPos == m_nBufferEnd && !FillBuffer(pszWhat, nValueOffset)) {
            FailAt(CArchiveFailure::Kind::EndsEarly, pszWhat, nValueOffset);
            return false;
        }
        const std::size_t nTake =
            static_cast<std::size_t>(std::min<std::uint64_t>(nCount, m_nBufferEnd - m_nBufferPos));
        if (pOut != nullptr) {
            pOut->append(reinterpret_cast<const char*>(m_buffer.get() + m_nBufferPos), nTake);
        }
        m_nBufferPos += nTake;
        m_nOffset += nTake;
        nCount -= nTake;
    }
    return true;
}

// Failures give the offset where the value starts, not where the bytes ran out. After false, pData
// may be partly filled, which is why the integer readers return 0 instead of their bytes.
bool CArchive::ReadRaw(void* pData, std::size_t nSize, const char* pszWhat) {
    const std::uint64_t nValueOffset = m_nOffset;
    if (!CheckLeft(nSize, pszWhat, nValueOffset)) {
        return false;
    }
    auto* p = static_cast<std::uint8_t*>(pData);
    while (nSize > 0) {
        if (m_nBufferPos == m_nBufferEnd && !FillBuffer(pszWhat, nValueOffset)) {
            FailAt(CArchiveFailure::Kind::EndsEarly, pszWhat, nValueOffset);
            return false;
        }
        const std::size_t nTake = std::min(nSize, m_nBufferEnd - m_nBufferPos);
        std::memcpy(p, m_buffer.get() + m_nBufferPos, nTake);
        m_nBufferPos += nTake;
        m_nOffset += nTake;
        p += nTake;
        nSize -= nTake;
    }
    return true;
}

std::vector<std::uint8_t> CArchive::ReadUpTo(std::size_t nMost, const char* pszWhat) {
    std::vector<std::uint8_t> bytes;
    if (const std::optional<std::uint64_t> nLeft = BytesLeft()) {
        nMost = static_cast<std::size_t>(std::min<std::uint64_t>(nMost, *nLeft));
    }
    while (bytes.size() < nMost && !Failed()) {
        if (m_nBufferPos == m_nBufferEnd && !FillBuffer(pszWhat, m_nOffset)) {
            break;  // the end of the input, or a failure kept by FillBuffer
        }
        const std::size_t nTake = std::min(nMost - bytes.size(), m_nBufferEnd - m_nBufferPos);
        bytes.insert(bytes.end(), m_buffer.get() + m_nBufferPos,
                     m_buffer.get() + m_nBufferPos + nTake);
        m_nBufferPos += nTake;
        m_nOffset += nTake;
    }
    return bytes;
}

std::uint32_t CArchive::ReadUInt32(const char* pszWhat) {
    std::uint8_t b[4] = {};
    if (!ReadRaw(b, sizeof b, pszWhat)) {
        return 0;
    }
    // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does not
    // run into the sign bit of an int.
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::int32_t CArchive::ReadInt32(const char* pszWhat) {
    return static_cast<std::int32_t>(ReadUInt32(pszWhat));
}

std::uint16_t CArchive::ReadUInt16(const char* pszWhat) {
    std::uint8_t b[2] = {};
    if (!ReadRaw(b, sizeof b, pszWhat)) {
        return 0;
    }
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

bool CArchive::ReadFlag(const char* pszWhat) {
    return ReadUInt32(pszWhat) != 0;
}

std::string CArchive::ReadString(const char* pszWhat) {
    const std::uint64_t nValueOffset = m_nOffset;
    std::uint8_t nByte = 0;
    if (!ReadRaw(&nByte, 1, pszWhat)) {
        return {};
    }
    std::uint64_t nLength = nByte;
    if (nByte == kPrefixByteMax) {
        const std::uint16_t nWord = ReadUInt16(pszWhat);
        if (nWord == kPrefixWideMarker) {
            FailAt(CArchiveFailure::Kind::WideString, pszWhat, nValueOffset);
        } else if (nWord == kPrefixLongMarker) {
            nLength = ReadUInt32(pszWhat);
        } else {
            nLength = nWord;
        }
    }
    std::string str;
    // A failed length read yields 0, which would pass as an empty string, so the failure is
    // checked first.
    if (Failed() || !ReadPieces(nLength, &str, pszWhat, nValueOffset)) {
        return {};
    }
    return str;
}

// Skips by reading through the buffer, not by seeking, so it also works on a pipe.
void CArchive::Skip(std::uint64_t nCount, const char* pszWhat) {
    ReadPieces(nCount, nullptr, pszWhat, m_nOffset);
}

// Mirrors WriteObject for one expected class. The result is null after any failure, whose offset
// is that of the tag when the tag or class record has wrong contents.
std::unique_ptr<CObject> CArchive::ReadObject(const CRuntimeClass& expected) {
    const char* const pszWhat = "an object tag";
    const char* const pszClass = expected.m_lpszClassName;
    const std::uint64_t nTagOffset = m_nOffset;
    const std::uint16_t nTag = ReadUInt16(pszWhat);
    if (Failed()) {
        return nullptr;
    }
    if (nTag == kNewClassTag) {
        const std::uint16_t nSchema = ReadUInt16("a class record");
        const std::uint16_t nNameLength = ReadUInt16("a class record");
        if (Failed()) {
            return nullptr;
        }
        if (nNameLength >= kMaxClassNameLength) {
            FailAt(CArchiveFailure::Kind::BadClassName, pszClass, nTagOffset, nNameLength);
            return nullptr;
        }
        std::string strName;
        if (!ReadPieces(nNameLength, &strName, "a class record", nTagOffset)) {
            return nullptr;
        }
        if (strName != expected.m_lpszClassName) {
            FailAt(CArchiveFailure::Kind::BadClassName, pszClass, nTagOffset, nNameLength);
            return nullptr;
        }
        if (nSchema != expected.m_wSchema) {
            FailAt(CArchiveFailure::Kind::BadSchema, pszClass, nTagOffset, nSchema);
            return nullptr;
        }
        // The class takes its number before its object does, as in WriteObject, so that later
        // references find it.
        m_classes.emplace_back(TakeNumber(), &expected);
    } else if ((nTag & kClassRefBit) != 0) {
        const std::uint32_t nClass = nTag & ~kClassRefBit & 0xFFFFu;
        const auto found = std::find_if(m_classes.begin(), m_classes.end(),
                                        [nClass](const auto& e) { return e.first == nClass; });
        // A reference to a known record still fails when that record belongs to a class other than
        // the expected one.
        if (found == m_classes.end() || found->second != &expected) {
            FailAt(CArchiveFailure::Kind::UnknownClassRef, pszWhat, nTagOffset, nTag);
            return nullptr;
        }
    } else {
        FailAt(CArchiveFailure::Kind::BadTag, pszWhat, nTagOffset, nTag);
        return nullptr;
    }
    TakeNumber();  // the object's own number
    std::unique_ptr<CObject> pObject(expected.CreateObject());
    pObject->Serialize(*this);
    // An object whose contents failed to load is destroyed here and never handed out half filled.
    if (Failed()) {
        return nullptr;
    }
    return pObject;
}
