// The text project reader over any bytes. Properties: a load gives a whole,
// non-empty project or a refusal that names its place; reading the same
// bytes from a file gives the same result; what loads is written as a text
// that loads as the same project and settings and is written again as the
// same text, and a .svx of it loads and is written as that text once more.
#include <sys/mman.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "projectfile/project_file.h"
#include "projectfile/text_project.h"

namespace {

bool SameFormula(const CFormula& a, const CFormula& b) {
    return a.m_nId == b.m_nId && a.m_strName == b.m_strName &&
           a.m_strExpression == b.m_strExpression && a.m_strComments == b.m_strComments &&
           a.m_strPovString == b.m_strPovString && a.m_bIncluded == b.m_bIncluded &&
           a.m_bIsFormula == b.m_bIsFormula && a.m_nDataSize == b.m_nDataSize &&
           a.m_nByteOrder == b.m_nByteOrder;
}

bool SameProject(const CProject& a, const CProject& b) {
    if (a.GetCount() != b.GetCount() || a.m_nNextId != b.m_nNextId) {
        return false;
    }
    for (int i = 0; i < a.GetCount(); ++i) {
        if (!SameFormula(*a.GetFormula(i), *b.GetFormula(i))) {
            return false;
        }
    }
    return true;
}

// The text as a file in memory, named through /proc.
std::string WriteMemoryFile(int nFd, std::string_view text) {
    std::size_t nDone = 0;
    while (nDone < text.size()) {
        const ssize_t n = ::write(nFd, text.data() + nDone, text.size() - nDone);
        FUZZ_CHECK(n > 0);
        nDone += static_cast<std::size_t>(n);
    }
    return "/proc/self/fd/" + std::to_string(nFd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t nSize) {
    const std::string_view text(reinterpret_cast<const char*>(pData), nSize);
    const CLoadResult loaded = LoadProjectText(text, "fuzz.serivox.toml");
    const bool bLoaded = loaded.status == CLoadResult::Status::Loaded;
    FUZZ_CHECK(bLoaded || loaded.status == CLoadResult::Status::Damaged);
    FUZZ_CHECK(loaded.project.has_value() == bLoaded);
    FUZZ_CHECK(loaded.error.has_value() == !bLoaded);
    FUZZ_CHECK(loaded.notices.empty());
    FUZZ_CHECK(bLoaded || loaded.error->strText.find("\nfuzz.serivox.toml:") != std::string::npos);

    const int nFd = ::memfd_create("fuzz.serivox.toml", MFD_CLOEXEC);
    FUZZ_CHECK(nFd >= 0);
    const std::string strPath = WriteMemoryFile(nFd, text);
    const CLoadResult fromFile = LoadProjectFile(strPath, EProjectFileKind::Text);
    ::close(nFd);
    FUZZ_CHECK(fromFile.status == loaded.status);
    FUZZ_CHECK(!bLoaded || (SameProject(*fromFile.project, *loaded.project) &&
                            fromFile.settings == loaded.settings));
    if (!bLoaded) {
        return 0;
    }
    FUZZ_CHECK(loaded.project->GetCount() >= 1);

    const std::string stored = StoreProjectText(*loaded.project, loaded.settings);
    const CLoadResult reloaded = LoadProjectText(stored, "stored.serivox.toml");
    FUZZ_CHECK(reloaded.status == CLoadResult::Status::Loaded);
    FUZZ_CHECK(SameProject(*reloaded.project, *loaded.project));
    FUZZ_CHECK(reloaded.settings == loaded.settings);
    FUZZ_CHECK(StoreProjectText(*reloaded.project, reloaded.settings) == stored);

    const CLoadResult fromSvx =
        LoadProjectBytes(StoreProjectBytes(*loaded.project, loaded.settings), "stored.svx");
    FUZZ_CHECK(fromSvx.status == CLoadResult::Status::Loaded);
    FUZZ_CHECK(StoreProjectText(*fromSvx.project, fromSvx.settings) == stored);
    return 0;
}
