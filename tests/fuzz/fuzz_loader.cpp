// The project file loader over any bytes. Properties: reading from memory and
// reading from a file give the same result; a load gives a whole, non-empty
// project or a clean refusal; what loads stores and loads back as the same
// project and settings, and stores again as the same bytes; the same goes
// through a text project, which gives the same bytes again.
#include <sys/mman.h>
#include <unistd.h>

#include <span>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "model/integer_settings.h"
#include "projectfile/project_file.h"
#include "projectfile/text_project.h"

namespace {

bool SameFormula(const CFormula& a, const CFormula& b) {
    return a.m_nId == b.m_nId && a.m_strName == b.m_strName &&
           a.m_strExpression == b.m_strExpression && a.m_strComments == b.m_strComments &&
           a.m_strPovString == b.m_strPovString && a.m_bIncluded == b.m_bIncluded &&
           a.m_bIsFormula == b.m_bIsFormula && a.m_nDataSize == b.m_nDataSize &&
           a.m_nByteOrder == b.m_nByteOrder && HaveSameIntegerSettings(a, b) &&
           a.m_nInputFile == 0 && b.m_nInputFile == 0;
}

bool SameProject(const CProject& a, const CProject& b) {
    if (a.GetCount() != b.GetCount() || a.m_nNextId != b.m_nNextId) {
        return false;
    }
    for (int i = 0; i < a.GetCount(); ++i) {
        if (!SameFormula(*a.m_formulas[static_cast<std::size_t>(i)],
                         *b.m_formulas[static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// The bytes as a file, without touching the disk: a memory file, named
// through /proc. Closed when the object goes.
class CMemoryFile {
public:
    explicit CMemoryFile(std::span<const std::uint8_t> bytes)
        : m_nFd(::memfd_create("fuzz.svx", MFD_CLOEXEC)) {
        FUZZ_CHECK(m_nFd >= 0);
        std::size_t nDone = 0;
        while (nDone < bytes.size()) {
            const ssize_t n = ::write(m_nFd, bytes.data() + nDone, bytes.size() - nDone);
            FUZZ_CHECK(n > 0);
            nDone += static_cast<std::size_t>(n);
        }
    }
    ~CMemoryFile() { ::close(m_nFd); }
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    std::string Path() const { return "/proc/self/fd/" + std::to_string(m_nFd); }

private:
    int m_nFd;
};

void CheckShape(const CLoadResult& loaded) {
    const bool bLoaded = loaded.status == CLoadResult::Status::Loaded;
    FUZZ_CHECK(loaded.project.has_value() == bLoaded);
    FUZZ_CHECK(!bLoaded || loaded.project->GetCount() >= 1);
    FUZZ_CHECK(loaded.error.has_value() == (loaded.status == CLoadResult::Status::Damaged ||
                                            loaded.status == CLoadResult::Status::OpenFailed));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::span<const std::uint8_t> bytes(pData, nSize);
    const CMemoryFile file(bytes);
    const CLoadResult loaded = LoadProjectBytes(bytes, file.Path());
    CheckShape(loaded);
    const CLoadResult fromFile = LoadProjectFile(file.Path());
    CheckShape(fromFile);
    FUZZ_CHECK(fromFile.status == loaded.status);
    FUZZ_CHECK(fromFile.notices == loaded.notices);
    FUZZ_CHECK(fromFile.error == loaded.error);
    FUZZ_CHECK(!loaded.project || (SameProject(*loaded.project, *fromFile.project) &&
                                   loaded.settings == fromFile.settings));
    if (!loaded.project) {
        return 0;
    }

    const std::vector<std::uint8_t> stored = StoreProjectBytes(*loaded.project, loaded.settings);
    const CLoadResult reloaded = LoadProjectBytes(stored, "stored.svx");
    FUZZ_CHECK(reloaded.status == CLoadResult::Status::Loaded);
    FUZZ_CHECK(reloaded.notices.empty());  // the current version, read without a notice
    FUZZ_CHECK(SameProject(*reloaded.project, *loaded.project));
    FUZZ_CHECK(reloaded.settings == loaded.settings);
    FUZZ_CHECK(StoreProjectBytes(*reloaded.project, reloaded.settings) == stored);

    const std::string text = StoreProjectText(*loaded.project, loaded.settings);
    const CLoadResult fromText = LoadProjectText(text, "stored.serivox.toml");
    FUZZ_CHECK(fromText.status == CLoadResult::Status::Loaded);
    FUZZ_CHECK(SameProject(*fromText.project, *loaded.project));
    FUZZ_CHECK(fromText.settings == loaded.settings);
    FUZZ_CHECK(StoreProjectBytes(*fromText.project, fromText.settings) == stored);
    return 0;
}
