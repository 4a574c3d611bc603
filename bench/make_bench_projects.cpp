// serivox-bench-projects DIR: writes the projects that bench/run times, each
// beside the plain C program it is measured against (bench/reference_*.c):
//   sine-raw.svx    127 sin(x pi/128) as words, least significant byte first
//   sine-asm.svx    the same as an assembly include
//   chain.svx       8 words, each formula refers to the one before
//   byteorder.svx   the words of input.raw read one way and written the other
//   frames.svx      a POV-Ray frame per X into frames/
//   values.svx      the sine for --values
// The ranges are given on the command line of each run.
#include <cstdio>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"
#include "projectfile/project_file.h"

namespace {

CFormula& Add(CProject& project, const std::string& strName, const std::string& strExpression) {
    CFormula& formula = *project.m_formulas[static_cast<std::size_t>(project.AddNewFormula())];
    formula.m_strName = strName;
    formula.m_strExpression = strExpression;
    formula.m_nDataSize = kDataSizeWord;
    formula.m_nByteOrder = kByteOrderLeastSignificantFirst;
    formula.m_bIncluded = true;
    return formula;
}

bool Save(const std::string& strPath, CProject& project, int nFormat, const std::string& strOut) {
    CProjectSettings settings;
    settings.m_nFormat = nFormat;
    settings.m_bOverwrite = true;
    settings.m_strOutputFile = strOut;
    const CSaveResult saved = SaveProjectFile(strPath, project, settings);
    if (!saved.bSaved) {
        std::fprintf(stderr, "serivox-bench-projects: cannot write %s\n", strPath.c_str());
    }
    return saved.bSaved;
}

CProject MakeSine() {
    CProject project = CProject::MakeEmpty();
    Add(project, "Sine", "*(127, sin(*(%x, /(%pi, 128))))");
    return project;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: serivox-bench-projects DIR\n");
        return 2;
    }
    const std::string strDir = std::string(argv[1]) + "/";
    bool bOk = true;

    CProject sine = MakeSine();
    bOk = bOk && Save(strDir + "sine-raw.svx", sine, kFormatRaw, "sine.raw");
    bOk = bOk && Save(strDir + "sine-asm.svx", sine, kFormatAsm, "sine.inc");
    bOk = bOk && Save(strDir + "values.svx", sine, kFormatRaw, "unused.raw");

    CProject chain = CProject::MakeEmpty();
    Add(chain, "F1", "*(%x, 0.001)");
    for (int i = 2; i <= 8; ++i) {
        const std::string strBefore = "%F" + std::to_string(i - 1);
        Add(chain, "F" + std::to_string(i), "+(" + strBefore + ", sin(" + strBefore + "))");
    }
    bOk = bOk && Save(strDir + "chain.svx", chain, kFormatRaw, "chain.raw");

    CProject order = CProject::MakeEmpty();
    CFormula& input = Add(order, "Input", "input.raw");
    input.m_bIsFormula = false;
    input.m_nByteOrder = kByteOrderMostSignificantFirst;
    input.m_bIncluded = false;
    // The words of a file, 0 to 65535: unsigned words hold them all.
    Add(order, "Swapped", "%Input").m_bSigned = false;
    bOk = bOk && Save(strDir + "byteorder.svx", order, kFormatRaw, "swapped.raw");

    CProject frames = CProject::MakeEmpty();
    Add(frames, "Spin", "*(12, %x)");
    Add(frames, "Bounce", "+(1, *(1.5, sin(*(%x, /(%pi, 30)))))");
    Add(frames, "Hue", "/(%x, 30)");
    bOk = bOk && Save(strDir + "frames.svx", frames, kFormatPov, "frames/f.pov");
    return bOk ? 0 : 1;
}
