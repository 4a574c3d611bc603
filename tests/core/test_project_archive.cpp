// The archive's primitives, object tags and reading rules, over memory and
// over descriptors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "archive/archive.h"
#include "model/formula.h"
#include "support/failing_write.h"
#include "support/temp_dir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian building blocks for hand-made input.
void PutU16(Bytes& bytes, std::uint16_t n) {
    // The low byte goes first whatever the byte order of the machine: 0x8001 becomes 01 80.
    bytes.push_back(static_cast<std::uint8_t>(n));
    bytes.push_back(static_cast<std::uint8_t>(n >> 8));
}
void PutU32(Bytes& bytes, std::uint32_t n) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    }
}
void PutText(Bytes& bytes, const std::string& str) {
    bytes.insert(bytes.end(), str.begin(), str.end());
}

// Fourteen bytes in the layout ClassRecord builds: three 16-bit words and then the name. The
// offsets expected below count on this length.
const Bytes kFormulaClassRecord = {0xFF, 0xFF, 0x01, 0x00, 0x08, 0x00, 0x43,
                                   0x46, 0x6F, 0x72, 0x6D, 0x75, 0x6C, 0x61};

// The fields of a blank-looking formula: all zero numbers, empty strings.
void PutEmptyFormulaFields(Bytes& bytes) {
    // Four 32-bit numbers, two empty strings, a 32-bit flag and two more empty strings: 16 + 2 + 4
    // + 2 = 24 bytes. kSecondTag relies on that sum, so a change here must be made there too. An
    // empty string is the single length byte 0.
    for (int i = 0; i < 4; ++i) {
        PutU32(bytes, 0);
    }
    bytes.push_back(0);  // expression
    bytes.push_back(0);  // comments
    PutU32(bytes, 0);
    bytes.push_back(0);  // name
    bytes.push_back(0);  // POV template
}

// Runs the writer on a fresh memory archive and returns the bytes. The parameter is a plain
// function pointer, so a lambda passed here must not capture anything. The check is an EXPECT
// because the fatal ASSERT macros only compile in functions that return void.
Bytes Stored(void (*pfnWrite)(CArchive&)) {
    CArchive ar = CArchive::StoreToMemory();
    pfnWrite(ar);
    EXPECT_TRUE(ar.Close());
    return ar.StoredBytes();
}

TEST(ArchiveIntegers, AreLittleEndian) {
    const Bytes bytes = Stored([](CArchive& ar) {
        ar.WriteUInt32(0x04030201u);
        ar.WriteInt32(-1);
        ar.WriteUInt16(0x8001);
    });
    EXPECT_EQ(bytes, (Bytes{0x01, 0x02, 0x03, 0x04, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x80}));

    // The text given to each read is no key and is not looked for in the data; it names the item
    // in a failure's description.
    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_EQ(in.ReadUInt32("a"), 0x04030201u);
    EXPECT_EQ(in.ReadInt32("b"), -1);
    EXPECT_EQ(in.ReadUInt16("c"), 0x8001);
    EXPECT_FALSE(in.Failed());
}

TEST(ArchiveFlags, AreWrittenAsZeroOrOneAndAnyNonZeroReadsTrue) {
    // A flag takes four bytes, not one, so the two flags fill eight.
    EXPECT_EQ(Stored([](CArchive& ar) {
                  ar.WriteFlag(true);
                  ar.WriteFlag(false);
              }),
              (Bytes{1, 0, 0, 0, 0, 0, 0, 0}));

    // Three flags of four bytes each. The second is zero except for its last byte, 0x80, so a
    // reader that looked at the low byte alone, or compared with 1, would take it for false.
    const Bytes bytes = {2, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0};
    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_TRUE(in.ReadFlag("a flag stored as 2"));
    EXPECT_TRUE(in.ReadFlag("a flag with only the top bit"));
    EXPECT_FALSE(in.ReadFlag("a flag stored as 0"));
    EXPECT_FALSE(in.Failed());
}

// A string length and the exact prefix bytes the archive must write before a text of that length.
struct PrefixCase {
    std::size_t nLength;
    Bytes prefix;
};

class ArchiveStringPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(ArchiveStringPrefix, TakesTheFormItsLengthCallsForAndReadsBack) {
    const PrefixCase& c = GetParam();
    std::string str(c.nLength, 'x');
    for (std::size_t i = 0; i < str.size(); ++i) {
        // The letters cycle through the alphabet instead of repeating one, so text that comes back
        // shifted or with a piece missing does not compare equal unless the shift is a multiple of
        // 26.
        str[i] = static_cast<char>('a' + i % 26);
    }
    CArchive ar = CArchive::StoreToMemory();
    ar.WriteString(str);
    ASSERT_TRUE(ar.Close());
    const Bytes& bytes = ar.StoredBytes();
    // Fatal on a mismatch, because the iterator arithmetic below needs at least the prefix's
    // length in bytes.
    ASSERT_EQ(bytes.size(), c.prefix.size() + c.nLength);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(c.prefix.size())), c.prefix);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<long>(c.prefix.size()), bytes.end()), str);

    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_EQ(in.ReadString("the text"), str);
    EXPECT_FALSE(in.Failed());
    // The reader must stop exactly at the end: a prefix form read with the wrong width would leave
    // the offset elsewhere.
    EXPECT_EQ(in.Offset(), bytes.size());
}

// The lengths sit on both sides of each change of form. Up to 254 the length is one byte; from 255
// it is FF and 16 bits, so 300 = 0x012C gives FF 2C 01; from 65534 it is FF, FF FF and 32 bits, so
// 70000 = 0x11170 gives 70 11 01 00 at the end. 65533 is the last length for 16 bits, since 65534
// would be written FF FE FF, the very bytes that mark a string of 16-bit characters.
INSTANTIATE_TEST_SUITE_P(
    Lengths, ArchiveStringPrefix,
    testing::Values(PrefixCase{0, {0x00}}, PrefixCase{1, {0x01}}, PrefixCase{254, {0xFE}},
                    PrefixCase{255, {0xFF, 0xFF, 0x00}}, PrefixCase{300, {0xFF, 0x2C, 0x01}},
                    PrefixCase{65533, {0xFF, 0xFD, 0xFF}},
                    PrefixCase{65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
                    PrefixCase{70000, {0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}}));

TEST(ArchiveStrings, LongerPrefixFormsForShortLengthsAreRead) {
    // Lengths 3 and 2 would be written in one byte, but the reader must also take them in the
    // 16-bit and the 32-bit form; it may not insist on the shortest.
    Bytes bytes = {0xFF, 0x03, 0x00};
    PutText(bytes, "abc");
    bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00});
    PutText(bytes, "de");
    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_EQ(in.ReadString("first"), "abc");
    EXPECT_EQ(in.ReadString("second"), "de");
    EXPECT_FALSE(in.Failed());
}

TEST(ArchiveStrings, SixteenBitCharacterStringsAreRefused) {
    // FF FE FF marks 16-bit characters; a count of 2 and two characters of two bytes each follow.
    // The data is complete, so the refusal comes from the mark and not from a lack of bytes.
    Bytes bytes = {0xFF, 0xFE, 0xFF, 0x02, 'a', 0, 'b', 0};
    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_EQ(in.ReadString("the name"), "");
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::WideString);
    // The offset is where the string begins, not where the reader stood when it recognised the
    // mark.
    EXPECT_EQ(in.Failure()->nOffset, 0u);
    // Nothing is read after the first failure.
    EXPECT_EQ(in.ReadUInt16("more"), 0);
    // The later read must not replace the first failure, which is the one that tells the cause.
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::WideString);
}

// A length of 4 GB announced in a 100-byte input.
Bytes HugeStringInput() {
    Bytes bytes(100, 'z');
    // Seven bytes of FF select the 32-bit form with length 0xFFFFFFFF, or 4294967295, while only
    // 93 bytes follow.
    std::fill_n(bytes.begin(), 7, 0xFF);  // FF, FF FF, FF FF FF FF: the 32-bit form
    return bytes;
}

TEST(ArchiveStrings, AHugeLengthInASmallInputEndsEarlyAtTheString) {
    const Bytes bytes = HugeStringInput();
    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_EQ(in.ReadString("the comments"), "");
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::EndsEarly);
    EXPECT_EQ(in.Failure()->nOffset, 0u);
    // The description joins the failure's kind, the text the caller passed to the read and the
    // offset.
    EXPECT_EQ(in.Failure()->Describe(), "the file ends early in the comments, at byte 0");
}

TEST(ArchiveStrings, AHugeLengthFromAPipeEndsEarlyWithoutTrustingTheLength) {
    // A pipe has no size to check against: the string is taken piece by
    // piece and fails where the data stops.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const Bytes bytes = HugeStringInput();
    // So few bytes fit in the pipe's own buffer, so the write returns although nobody reads yet.
    // The write end is closed next; while it stayed open, the reader would wait for more data
    // instead of finding the end.
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fds[1]);
    {
        // The inner block ends the archive's life before the descriptor it reads from is closed.
        CArchive in = CArchive::LoadFromDescriptor(fds[0]);
        EXPECT_EQ(in.ReadString("the comments"), "");
        ASSERT_TRUE(in.Failed());
        EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::EndsEarly);
    }
    ::close(fds[0]);
}

TEST(ArchiveSkip, PassesOverBytesAndFailsBeyondTheEnd) {
    const Bytes bytes = {1, 2, 3, 4, 5, 6};
    CArchive in = CArchive::LoadFromMemory(bytes);
    in.Skip(2, "two bytes");
    EXPECT_EQ(in.ReadUInt16("a word"), 0x0403);
    // Two bytes were skipped and two read, so the position is 4 and only two of the six bytes are
    // left. The failure carries the position where the skip began and the text passed to it.
    in.Skip(3, "three bytes");
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::EndsEarly);
    EXPECT_EQ(in.Failure()->nOffset, 4u);
    EXPECT_EQ(in.Failure()->strWhat, "three bytes");
}

TEST(ArchiveObjects, ThreeFormulaeGiveOneClassRecordAndTwoReferences) {
    CFormula first(1u);
    CFormula second(2u);
    CFormula third(3u);
    CArchive ar = CArchive::StoreToMemory();
    ar.WriteObject(first);
    ar.WriteObject(second);
    ar.WriteObject(third);
    ASSERT_TRUE(ar.Close());
    const Bytes& bytes = ar.StoredBytes();

    // The fields of a new formula numbered below 10 take 56 bytes.
    const std::size_t nRecord = 4 * 4 + 2 + 1 + 4 + 10 + 23;
    // In total 14 + 56 + 2 + 56 + 2 + 56 = 186 bytes: the class record is written once, and the
    // later objects carry a two-byte tag in its place.
    ASSERT_EQ(bytes.size(), 14 + nRecord + 2 + nRecord + 2 + nRecord);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14), kFormulaClassRecord);
    const std::size_t nSecondTag = 14 + nRecord;
    const std::size_t nThirdTag = nSecondTag + 2 + nRecord;
    // Low byte first, this is 0x8001: the top bit marks a reference to a class and the rest is the
    // class's number, 1. The third object's tag is the same, since it refers to the class and not
    // to the object before it.
    EXPECT_EQ(bytes[nSecondTag], 0x01);
    EXPECT_EQ(bytes[nSecondTag + 1], 0x80);
    EXPECT_EQ(bytes[nThirdTag], 0x01);
    EXPECT_EQ(bytes[nThirdTag + 1], 0x80);

    CArchive in = CArchive::LoadFromMemory(bytes);
    for (std::uint32_t n = 1; n <= 3; ++n) {
        std::unique_ptr<CObject> pObject = in.ReadObject(CFormula::classCFormula);
        ASSERT_NE(pObject, nullptr) << in.Failure()->Describe();
        // Classes are told apart by the address of their runtime class object. This check is fatal
        // because the static_cast below is valid only once it has passed.
        ASSERT_EQ(pObject->GetRuntimeClass(), &CFormula::classCFormula);
        const auto& formula = static_cast<const CFormula&>(*pObject);
        EXPECT_EQ(formula.m_nId, n);
        EXPECT_EQ(formula.m_strName, "Formula_" + std::to_string(n));
        EXPECT_EQ(formula.m_strPovString, "#declare %NAME=%VALUE;");
        EXPECT_EQ(formula.m_strExpression, "0");
        EXPECT_TRUE(formula.m_bIncluded);
        EXPECT_TRUE(formula.m_bIsFormula);
        EXPECT_EQ(formula.m_nDataSize, kDataSizeWord);
        EXPECT_EQ(formula.m_nByteOrder, kByteOrderLeastSignificantFirst);
        EXPECT_EQ(formula.m_nInputFile, 0);
    }
    EXPECT_EQ(in.Offset(), bytes.size());
}

TEST(ArchiveObjects, AFormulaRecordHoldsItsNineFieldsInFileOrder) {
    CFormula formula;
    formula.m_bIncluded = false;
    formula.m_nDataSize = kDataSizeDoubleWord;
    formula.m_nByteOrder = kByteOrderMostSignificantFirst;
    formula.m_nId = 0x01020304;
    formula.m_strExpression = "E";
    formula.m_strComments = "CC";
    formula.m_bIsFormula = false;
    formula.m_strName = "N";
    formula.m_strPovString = "P";
    // These two values differ from zero so that they would show up in the exact comparison below
    // if they were ever written.
    formula.m_nInputFile = 7;  // never stored
    formula.m_dValue = 9.5;    // never stored
    CArchive ar = CArchive::StoreToMemory();
    formula.Serialize(ar);
    ASSERT_TRUE(ar.Close());
    // Serialize is called directly and not through WriteObject, so no class record or tag comes
    // before the fields. The id 0x01020304 appears as 4, 3, 2, 1.
    EXPECT_EQ(ar.StoredBytes(), (Bytes{0, 0, 0,   0, 2,   0,   0, 0, 0, 0, 0, 0,   4, 3,  2,
                                       1, 1, 'E', 2, 'C', 'C', 0, 0, 0, 0, 1, 'N', 1, 'P'}));
}

// A hand-made object stream and the failure it must give.
struct ObjectCase {
    // Also becomes the last part of the test's name, so it must be unique and made of letters,
    // digits or underscores.
    const char* pszName;
    Bytes bytes;
    CArchiveFailure::Kind kind;
    // Where the refused item starts: the tag for a bad tag or class record, the first field when
    // the fields are missing.
    std::uint64_t nOffset;
};

// GoogleTest finds this overload by the argument's type and prints the case by name; otherwise it
// would dump the struct's raw bytes.
void PrintTo(const ObjectCase& c, std::ostream* os) {
    *os << c.pszName;
}

Bytes ClassRecord(std::uint16_t nSchema, const std::string& strName) {
    Bytes bytes;
    PutU16(bytes, 0xFFFF);
    PutU16(bytes, nSchema);
    // The length is stored in 16 bits, so a name must stay below 65536 bytes.
    PutU16(bytes, static_cast<std::uint16_t>(strName.size()));
    PutText(bytes, strName);
    return bytes;
}

Bytes FirstRecordThenTag(std::uint16_t nTag) {
    Bytes bytes = kFormulaClassRecord;
    PutEmptyFormulaFields(bytes);
    PutU16(bytes, nTag);
    // The fields follow even though the tag is to be refused. A reader that wrongly accepted the
    // tag would then find a whole object, rather than fail for lack of data and hide the mistake.
    PutEmptyFormulaFields(bytes);
    return bytes;
}

Bytes TagOnly(std::uint16_t nTag) {
    Bytes bytes;
    PutU16(bytes, nTag);
    PutEmptyFormulaFields(bytes);
    return bytes;
}

// The class record's 14 bytes plus the 24 of the empty fields: where the second tag starts in
// FirstRecordThenTag.
const std::uint64_t kSecondTag = 14 + 24;

class ArchiveRefusedObject : public testing::TestWithParam<ObjectCase> {};

TEST_P(ArchiveRefusedObject, FailsWithItsReasonAndGivesNoObject) {
    const ObjectCase& c = GetParam();
    CArchive in = CArchive::LoadFromMemory(c.bytes);
    std::unique_ptr<CObject> pObject;
    // Two reads reach the second tag of the longer streams, and the loop ends early where the
    // first object already fails. In the longer ones the null from the second read replaces the
    // good first object, so the check below holds for both.
    for (int i = 0; i < 2 && !in.Failed(); ++i) {
        pObject = in.ReadObject(CFormula::classCFormula);
    }
    EXPECT_EQ(pObject, nullptr);
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, c.kind) << in.Failure()->Describe();
    EXPECT_EQ(in.Failure()->nOffset, c.nOffset) << in.Failure()->Describe();
}

// Classes and objects share one numbering: the first class record is 1 and its object is 2. So
// 0x8002 names an object and not a class, 0x8005 names a number not given yet, and 0x8001 is
// unknown while nothing has been read. Tags without the top bit are refused outright. The cut
// class record ends after 4 of the 8 name bytes and is reported at its tag, at 0; with the record
// whole and the fields missing, the failure lies at 14.
INSTANTIATE_TEST_SUITE_P(
    DamagedStreams, ArchiveRefusedObject,
    testing::Values(
        ObjectCase{"NoObjectTag", TagOnly(0x0000), CArchiveFailure::Kind::BadTag, 0},
        ObjectCase{"ObjectReferenceTag", TagOnly(0x0001), CArchiveFailure::Kind::BadTag, 0},
        ObjectCase{"BigTag", TagOnly(0x7FFF), CArchiveFailure::Kind::BadTag, 0},
        ObjectCase{"ObjectReferenceAfterRecord", FirstRecordThenTag(0x0002),
                   CArchiveFailure::Kind::BadTag, kSecondTag},
        ObjectCase{"ReferenceBeforeAnyClass", TagOnly(0x8001),
                   CArchiveFailure::Kind::UnknownClassRef, 0},
        ObjectCase{"ReferenceToClassZero", FirstRecordThenTag(0x8000),
                   CArchiveFailure::Kind::UnknownClassRef, kSecondTag},
        ObjectCase{"ReferenceToTheFirstObjectsNumber", FirstRecordThenTag(0x8002),
                   CArchiveFailure::Kind::UnknownClassRef, kSecondTag},
        ObjectCase{"ReferenceToAClassNotYetRead", FirstRecordThenTag(0x8005),
                   CArchiveFailure::Kind::UnknownClassRef, kSecondTag},
        ObjectCase{"WrongClassName", ClassRecord(1, "CFormulb"),
                   CArchiveFailure::Kind::BadClassName, 0},
        ObjectCase{"ClassNameInOtherCase", ClassRecord(1, "cformula"),
                   CArchiveFailure::Kind::BadClassName, 0},
        ObjectCase{"ClassNamePrefix", ClassRecord(1, "CForm"), CArchiveFailure::Kind::BadClassName,
                   0},
        ObjectCase{"ClassNameOf64Bytes", ClassRecord(1, std::string(64, 'C')),
                   CArchiveFailure::Kind::BadClassName, 0},
        ObjectCase{"Schema2", ClassRecord(2, "CFormula"), CArchiveFailure::Kind::BadSchema, 0},
        ObjectCase{"Schema0", ClassRecord(0, "CFormula"), CArchiveFailure::Kind::BadSchema, 0},
        ObjectCase{"ClassRecordCutInTheName",
                   Bytes(kFormulaClassRecord.begin(), kFormulaClassRecord.begin() + 10),
                   CArchiveFailure::Kind::EndsEarly, 0},
        ObjectCase{"FieldsMissing", kFormulaClassRecord, CArchiveFailure::Kind::EndsEarly, 14}),
    [](const testing::TestParamInfo<ObjectCase>& info) { return info.param.pszName; });

TEST(ArchiveObjects, AClassNameOf64BytesIsRefusedBeforeItIsRead) {
    Bytes bytes;
    PutU16(bytes, 0xFFFF);
    PutU16(bytes, 1);
    // The announced length is 65535. Had the reader tried to fetch the name first, the failure
    // would be EndsEarly; BadClassName shows that the length is judged before that.
    PutU16(bytes, 0xFFFF);  // no bytes of the name follow
    CArchive in = CArchive::LoadFromMemory(bytes);
    EXPECT_EQ(in.ReadObject(CFormula::classCFormula), nullptr);
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::BadClassName);
    EXPECT_EQ(in.Failure()->nValue, 0xFFFFu);
}

TEST(ArchiveObjects, ASecondClassRecordTakesTheNextNumberOfTheOneCounter) {
    // Class record 1, object 2, class record 3, object 4: a reference to 3
    // names a class record, references to 2 and 4 name objects.
    Bytes head = kFormulaClassRecord;
    PutEmptyFormulaFields(head);
    // The class is known by now, yet its full record comes again. The reader must accept that and
    // give the repeat a number of its own.
    head.insert(head.end(), kFormulaClassRecord.begin(), kFormulaClassRecord.end());
    PutEmptyFormulaFields(head);
    const std::uint64_t nThirdTag = head.size();
    // The tag to append after the two objects, and whether the reader must accept it.
    const std::pair<std::uint16_t, bool> cases[] = {
        {0x8001, true}, {0x8002, false}, {0x8003, true}, {0x8004, false}};
    for (const auto& [nTag, bAccepted] : cases) {
        SCOPED_TRACE(nTag);
        Bytes bytes = head;
        PutU16(bytes, nTag);
        PutEmptyFormulaFields(bytes);
        // Each tag gets a fresh archive, since the numbering belongs to one reading and a failed
        // archive reads nothing more.
        CArchive in = CArchive::LoadFromMemory(bytes);
        // The first two reads must succeed, because they are what hands out the numbers 1 to 4
        // that the third tag refers to.
        ASSERT_NE(in.ReadObject(CFormula::classCFormula), nullptr);
        ASSERT_NE(in.ReadObject(CFormula::classCFormula), nullptr);
        EXPECT_EQ(in.ReadObject(CFormula::classCFormula) != nullptr, bAccepted);
        if (bAccepted) {
            EXPECT_FALSE(in.Failed());
            EXPECT_EQ(in.Offset(), bytes.size());
        } else {
            ASSERT_TRUE(in.Failed());
            EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::UnknownClassRef);
            EXPECT_EQ(in.Failure()->nOffset, nThirdTag);
        }
    }
}

// ---- Over descriptors ----

class ArchiveOverDescriptor : public testing::Test {
protected:
    // The write function is set for the whole process, not for one archive, so it is cleared here.
    // TearDown also runs when a fatal check has left the test early.
    void TearDown() override { SetArchiveWriteFunction(nullptr); }

    // Must stay declared before m_strFile, whose initialiser uses it; members are initialised in
    // the order of their declaration.
    CTempDir m_dir;
    std::string m_strFile = m_dir.Path("data.bin");
};

TEST_F(ArchiveOverDescriptor, ValuesAcrossTheBufferEdgeReadBack) {
    // 4094 bytes of string put the following integer across the edge of the
    // first 4096-byte buffer.
    const std::string strLong(4091, 'q');
    // Longer than two whole buffers, so one string has to be carried over several buffer edges
    // both in writing and in reading.
    const std::string strLonger(10000, 'r');
    {
        const int nFd = ::open(m_strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(nFd, 0);
        CArchive ar = CArchive::StoreToDescriptor(nFd);
        ar.WriteString(strLong);
        ar.WriteUInt32(0xA1B2C3D4u);
        ar.WriteString(strLonger);
        ar.WriteUInt16(0x1234);
        // Close has to come before the descriptor is closed, as bytes still in the archive's
        // buffer have to reach the file.
        EXPECT_TRUE(ar.Close());
        ::close(nFd);
    }
    // Each term is one item in order. Both strings are longer than 254 bytes and so have a
    // three-byte prefix; the sum is 14103.
    EXPECT_EQ(std::filesystem::file_size(m_strFile), 3 + 4091 + 4 + 3 + 10000 + 2);
    const int nFd = ::open(m_strFile.c_str(), O_RDONLY);
    ASSERT_GE(nFd, 0);
    CArchive in = CArchive::LoadFromDescriptor(nFd);
    EXPECT_EQ(in.ReadString("a"), strLong);
    EXPECT_EQ(in.ReadUInt32("b"), 0xA1B2C3D4u);
    EXPECT_EQ(in.ReadString("c"), strLonger);
    EXPECT_EQ(in.ReadUInt16("d"), 0x1234);
    EXPECT_FALSE(in.Failed());
    // The value returned is of no interest here; the read is made only for the failure it must
    // leave behind.
    in.ReadUInt16("beyond the end");
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::EndsEarly);
    ::close(nFd);
}

TEST_F(ArchiveOverDescriptor, AHugeLengthInASmallFileEndsEarly) {
    const Bytes bytes = HugeStringInput();
    {
        const int nFd = ::open(m_strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(nFd, 0);
        ASSERT_EQ(::write(nFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        ::close(nFd);
    }
    const int nFd = ::open(m_strFile.c_str(), O_RDONLY);
    ASSERT_GE(nFd, 0);
    CArchive in = CArchive::LoadFromDescriptor(nFd);
    EXPECT_EQ(in.ReadString("the name"), "");
    ASSERT_TRUE(in.Failed());
    EXPECT_EQ(in.Failure()->kind, CArchiveFailure::Kind::EndsEarly);
    EXPECT_EQ(in.Offset(), 7u);  // the prefix only: the file size ruled the string out
    ::close(nFd);
}

TEST_F(ArchiveOverDescriptor, AFailedWriteIsKeptAndReportedByClose) {
    const int nFd = ::open(m_strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(nFd, 0);
    // Lives to the end of the test, so it covers the writes made while storing as well as those
    // made by Close. One write gets through, as the file's size at the end confirms.
    const CFullDiskWrites fullDisk(1);
    CArchive ar = CArchive::StoreToDescriptor(nFd);
    // With its prefix this is 10003 bytes, more than one buffer, so a second write is needed and
    // fails. WriteString itself is not asked for a result; the error is kept in the archive until
    // Close reports it.
    ar.WriteString(std::string(10000, 'w'));
    EXPECT_FALSE(ar.Close());
    ASSERT_TRUE(ar.Failed());
    EXPECT_EQ(ar.Failure()->kind, CArchiveFailure::Kind::WriteError);
    EXPECT_EQ(ar.Failure()->nErrno, ENOSPC);
    // The offset counts what was written before the failure: exactly the one buffer that got
    // through.
    EXPECT_EQ(ar.Failure()->nOffset, CArchive::kBufferSize);
    ::close(nFd);
    EXPECT_EQ(std::filesystem::file_size(m_strFile), CArchive::kBufferSize);
}

// A global, because the write function is a plain function pointer and has no place for a counter
// of its own.
int g_nShortWrites = 0;

ssize_t ShortWrite(int nFd, const void* pData, std::size_t nSize) {
    ++g_nShortWrites;
    // Takes at most 1000 bytes and returns the true count, as write may do at any time. The
    // archive must then go on with the rest instead of taking the first return for the whole.
    return ::write(nFd, pData, nSize < 1000 ? nSize : 1000);
}

TEST_F(ArchiveOverDescriptor, PartialWritesAreCompleted) {
    const int nFd = ::open(m_strFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(nFd, 0);
    // Set back to zero so that the count also holds when the tests are repeated in one process.
    g_nShortWrites = 0;
    SetArchiveWriteFunction(&ShortWrite);
    CArchive ar = CArchive::StoreToDescriptor(nFd);
    ar.WriteString(std::string(5000, 's'));
    EXPECT_TRUE(ar.Close());
    ::close(nFd);
    // The 5000 characters and their three-byte prefix. A piece written twice or left out would
    // change the size.
    EXPECT_EQ(std::filesystem::file_size(m_strFile), 5003u);
    // The first buffer goes out as four times 1000 and then 96; the remaining 5003 - 4096 = 907
    // bytes fit in a single call.
    EXPECT_EQ(g_nShortWrites, 6);  // 4096 in five pieces, then 907 in one
}

}  // namespace
