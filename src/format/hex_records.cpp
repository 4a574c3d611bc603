// Intel HEX and Motorola S-records: the bytes that the raw format writes, in
// records of 16 data bytes from the first address (--address) on, each with
// its checksum, for EEPROM and flash programmers. The bytes of each X come
// from the raw encoding; the records are made as the X are committed, the
// bytes short of a whole record waiting for the next X.
//
//     :10000000000102030405060708090A0B0C0D0E0F78      Intel HEX: a data record,
//     :020000040001F9                                  a new upper address (64 KiB on),
//     :00000001FF                                      the end
//
//     S00B0000736976652E7372656314                     S-records: the header (the file name),
//     S1130000000102030405060708090A0B0C0D0E0F74      data records (S1, S2 or S3 by the size
//     S5030001FB                                       of the last address), the count of
//     S9030000FC                                       data records (none past 16,777,215
//                                                      of them) and the end
#include <algorithm>

#include "archive/path_parts.h"
#include "format/formats.h"
#include "format/hex_digits.h"
#include "format/raw_values.h"
#include "format/single_file_format.h"
#include "format/srecord_count.h"

namespace {

constexpr std::size_t kRecordBytes = 16;
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 32;

// A record's text: its start, then the bytes given one by one (each counted
// into the checksum), then the checksum and a line feed.
class CRecordText {
public:
    explicit CRecordText(std::string& out) : m_out(out) {}
    void Start(std::string_view start) { m_out.append(start); }
    void Byte(std::uint32_t nByte) {
        char digits[2];
        WriteHexDigits(digits, nByte & 0xFF, 2);
        m_out.append(digits, 2);
        m_nSum += nByte & 0xFF;
    }
    void Bytes(std::uint64_t nValue, int nBytes) {
        for (int b = nBytes - 1; b >= 0; --b) {
            Byte(static_cast<std::uint32_t>(nValue >> (8 * b)));
        }
    }
    // Intel HEX: the two's complement of the sum; S-records: its ones'
    // complement.
    void End(bool bTwosComplement) {
        const std::uint32_t nSum = m_nSum & 0xFF;
        const std::uint32_t nCheck = bTwosComplement ? (0x100 - nSum) & 0xFF : ~nSum & 0xFF;
        Byte(nCheck);
        m_nSum = 0;  // the next record's sum starts afresh
        m_out.push_back('\n');
    }

private:
    std::string& m_out;
    std::uint32_t m_nSum = 0;
};

// What both record formats share: the raw bytes, the check that they fit the
// 32-bit address space, and the cutting into records of the bytes as they
// are committed.
class CRecordFormat : public CSingleFileFormat {
public:
    // bSplitAt64K: no record crosses a boundary of 64 KiB.
    CRecordFormat(const CFormatSetup& setup, bool bSplitAt64K)
        : CSingleFileFormat(setup),
          m_bSplitAt64K(bSplitAt64K),
          m_layout(setup.project, {setup.options.bUnsigned, setup.options.bSaturate}),
          m_nAddress(setup.options.nAddress),
          m_nTotal(CXRange::Of(setup.settings).Count() * m_layout.GetStride()) {}

    std::size_t EstimateBytesPerX() const override { return m_layout.GetStride(); }
    bool EncodesItems(std::size_t nFormula) const override {
        return m_layout.EncodesItems(nFormula);
    }
    void Encode(const CValueLanes& lanes, bool bEnds, CEncodedX& out) const override {
        m_layout.Append(lanes, bEnds, out);
    }

protected:
    // The last address of the run's bytes (the first when there are none).
    std::uint64_t LastAddress() const { return m_nAddress + (m_nTotal == 0 ? 0 : m_nTotal - 1); }
    // The text of one record of the bytes at nAddress, appended to out.
    virtual void AppendRecord(std::uint64_t nAddress, std::string_view bytes, std::string& out) = 0;
    // The text of the records after the data.
    virtual std::string EndRecords() = 0;

private:
    std::optional<CNotice> CheckFormulae() const override {
        if (LastAddress() >= kAddressSpace) {
            return MakeWarning(kExportErrorCaption,
                               "The run writes " + std::to_string(m_nTotal) +
                                   " bytes from address " + std::to_string(m_nAddress) +
                                   ", past the last address of 32 bits (4294967295): choose a "
                                   "lower address or a shorter range.");
        }
        return std::nullopt;
    }

    void TakeX(const CCommittedX& committed) override {
        m_pending.append(committed.encoded.BytesOf(committed.nBegin, committed.nEnd));
        std::string text;
        std::size_t nDone = 0;
        while (m_pending.size() - nDone >= kRecordBytes) {
            nDone += AppendNext(std::string_view(m_pending).substr(nDone), text);
        }
        m_pending.erase(0, nDone);
        Write(text);
    }

    std::string Trailer() override {
        std::string text;
        for (std::size_t nDone = 0; nDone < m_pending.size();) {
            nDone += AppendNext(std::string_view(m_pending).substr(nDone), text);
        }
        m_pending.clear();
        return text + EndRecords();
    }

    // One record of the next bytes; their number.
    std::size_t AppendNext(std::string_view bytes, std::string& out) {
        const std::uint64_t nToBoundary =
            m_bSplitAt64K ? 0x10000 - (m_nAddress & 0xFFFF) : kRecordBytes;
        const std::size_t n = static_cast<std::size_t>(
            std::min<std::uint64_t>({kRecordBytes, bytes.size(), nToBoundary}));
        AppendRecord(m_nAddress, bytes.substr(0, n), out);
        m_nAddress += n;
        return n;
    }

    const bool m_bSplitAt64K;
    CRawLayout m_layout;
    std::uint64_t m_nAddress;  // of the next byte
    const std::uint64_t m_nTotal;
    std::string m_pending;  // bytes short of a record, waiting for the next X

protected:
    const std::uint64_t m_nFirstAddress = m_setup.options.nAddress;
};

// Its records hold 16-bit addresses: one at the boundary of 64 KiB is cut
// there, and the next takes the new upper address.
class CIntelHexFormat : public CRecordFormat {
public:
    explicit CIntelHexFormat(const CFormatSetup& setup) : CRecordFormat(setup, true) {}

private:
    void AppendRecord(std::uint64_t nAddress, std::string_view bytes, std::string& out) override {
        CRecordText record(out);
        const auto nUpper = static_cast<std::uint32_t>(nAddress >> 16);
        if (nUpper != m_nUpper) {
            // An extended linear address record: the upper 16 bits of the
            // addresses from here on.
            record.Start(":");
            record.Bytes(0x02000004, 4);
            record.Bytes(nUpper, 2);
            record.End(true);
            m_nUpper = nUpper;
        }
        record.Start(":");
        record.Byte(static_cast<std::uint32_t>(bytes.size()));
        record.Bytes(nAddress & 0xFFFF, 2);
        record.Byte(0x00);
        for (const char c : bytes) {
            record.Byte(static_cast<unsigned char>(c));
        }
        record.End(true);
    }
    std::string EndRecords() override { return ":00000001FF\n"; }

    std::uint32_t m_nUpper = 0;  // the upper address the records are at
};

class CSRecordFormat : public CRecordFormat {
public:
    explicit CSRecordFormat(const CFormatSetup& setup)
        : CRecordFormat(setup, false),
          m_nAddressBytes(LastAddress() <= 0xFFFF     ? 2
                          : LastAddress() <= 0xFFFFFF ? 3
                                                      : 4) {}

private:
    // S0: the file name, as the header's text.
    std::string Header() const override {
        std::string name = FileNameOf(Path()).substr(0, 60);
        std::string text;
        CRecordText record(text);
        record.Start("S0");
        record.Byte(static_cast<std::uint32_t>(2 + name.size() + 1));
        record.Bytes(0, 2);
        for (const char c : name) {
            record.Byte(static_cast<unsigned char>(c));
        }
        record.End(false);
        return text;
    }
    void AppendRecord(std::uint64_t nAddress, std::string_view bytes, std::string& out) override {
        CRecordText record(out);
        const char kTypes[] = {'1', '2', '3'};
        record.Start(std::string("S") + kTypes[m_nAddressBytes - 2]);
        record.Byte(static_cast<std::uint32_t>(m_nAddressBytes + bytes.size() + 1));
        record.Bytes(nAddress, m_nAddressBytes);
        for (const char c : bytes) {
            record.Byte(static_cast<unsigned char>(c));
        }
        record.End(false);
        ++m_nRecords;
    }
    // The count (S5, S6 past 65535 records, none past 16,777,215) and the
    // end record (S9, S8 or S7, the partner of the data records' type),
    // whose address is the first address.
    std::string EndRecords() override {
        std::string text = BuildSRecordCount(m_nRecords);
        CRecordText record(text);
        const char kEnds[] = {'9', '8', '7'};
        record.Start(std::string("S") + kEnds[m_nAddressBytes - 2]);
        record.Byte(static_cast<std::uint32_t>(m_nAddressBytes + 1));
        record.Bytes(m_nFirstAddress, m_nAddressBytes);
        record.End(false);
        return text;
    }

    const int m_nAddressBytes;
    std::uint64_t m_nRecords = 0;
};

}  // namespace

std::string BuildSRecordCount(std::uint64_t nRecords) {
    if (nRecords > kMaxS6Count) {
        return {};
    }
    std::string text;
    CRecordText record(text);
    const int nCountBytes = nRecords <= kMaxS5Count ? 2 : 3;
    record.Start(nCountBytes == 2 ? "S5" : "S6");
    record.Byte(static_cast<std::uint32_t>(nCountBytes + 1));
    record.Bytes(nRecords, nCountBytes);
    record.End(false);
    return text;
}

std::unique_ptr<IOutputFormat> MakeIntelHexFormat(const CFormatSetup& setup) {
    return std::make_unique<CIntelHexFormat>(setup);
}

std::unique_ptr<IOutputFormat> MakeSRecordFormat(const CFormatSetup& setup) {
    return std::make_unique<CSRecordFormat>(setup);
}
