// serivox-make-examples DIR: writes the example projects under DIR (sine/,
// byteorder/, pov/, cmake/) through the same project file writer the window uses,
// each as a .svx and as a text project beside it.
// The files in examples/ were made by it; run it again after changing one.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>

#include "model/project.h"
#include "model/project_settings.h"
#include "projectfile/project_file.h"

namespace {

bool MakeDirectory(const std::string& strPath) {
    if (::mkdir(strPath.c_str(), 0777) == 0 || errno == EEXIST) {
        return true;
    }
    std::fprintf(stderr, "serivox-make-examples: %s: %s\n", strPath.c_str(), std::strerror(errno));
    return false;
}

bool SaveOne(const std::string& strPath, const CProject& project,
             const CProjectSettings& settings) {
    const CSaveResult saved = SaveProjectFile(strPath, project, settings);
    if (!saved.bSaved) {
        std::fprintf(stderr, "serivox-make-examples: %s\n%s\n", strPath.c_str(),
                     saved.error ? saved.error->strText.c_str() : "");
    }
    return saved.bSaved;
}

// NAME.svx, and beside it the same project as text, NAME.serivox.toml.
bool Save(const std::string& strPath, const CProject& project, const CProjectSettings& settings) {
    const std::string strText = strPath.substr(0, strPath.size() - 4) + ".serivox.toml";
    return SaveOne(strPath, project, settings) && SaveOne(strText, project, settings);
}

// What an example formula holds besides the start values of a new one.
struct CExampleFormula {
    const char* pszName;
    const char* pszExpression;  // the input file name for a file-input formula
    const char* pszComments;
    std::int32_t nDataSize;
    bool bIncluded;
    bool bIsFormula = true;
    std::int32_t nByteOrder = kByteOrderLeastSignificantFirst;
};

// A project of the formulae in list order, numbered from 1.
CProject MakeProject(std::initializer_list<CExampleFormula> formulae) {
    CProject project;
    bool bFirst = true;
    for (const CExampleFormula& example : formulae) {
        const int nIndex = bFirst ? 0 : project.AddNewFormula();
        bFirst = false;
        CFormula& formula = *project.m_formulas[static_cast<size_t>(nIndex)];
        formula.m_strName = example.pszName;
        formula.m_strExpression = example.pszExpression;
        formula.m_strComments = example.pszComments;
        formula.m_nDataSize = example.nDataSize;
        formula.m_bIncluded = example.bIncluded;
        formula.m_bIsFormula = example.bIsFormula;
        formula.m_nByteOrder = example.nByteOrder;
    }
    return project;
}

// Settings for X from 0 up to nEnd in steps of 1, replacing the output.
CProjectSettings MakeSettings(int nFormat, const char* pszOutput, std::size_t nEnd) {
    return {nFormat, true, pszOutput, "0", std::to_string(nEnd), "1"};
}

// A full period of a sine in 256 signed words, for an assembly include.
bool MakeSine(const std::string& strDir) {
    const CProject project = MakeProject(
        {{"Sine", "*(127, sin(*(%x, /(%pi, 128))))",
          "127 times the sine of X, one full period over 256 entries", kDataSizeWord, true}});
    return Save(strDir + "/sine.svx", project, MakeSettings(kFormatAsm, "sine.inc", 256));
}

// An input file for a file-input formula.
bool WriteInputFile(const std::string& strPath, const unsigned char* pBytes, std::size_t nSize) {
    std::ofstream input(strPath, std::ios::binary | std::ios::trunc);
    input.write(reinterpret_cast<const char*>(pBytes), static_cast<std::streamsize>(nSize));
    if (!input.flush()) {
        std::fprintf(stderr, "serivox-make-examples: cannot write %s\n", strPath.c_str());
        return false;
    }
    return true;
}

// Reads the words of input.raw most significant byte first and writes them
// back least significant byte first.
bool MakeByteOrder(const std::string& strDir) {
    static const unsigned char kInput[] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF,
                                           0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10};
    if (!WriteInputFile(strDir + "/input.raw", kInput, sizeof kInput)) {
        return false;
    }
    const CProject project = MakeProject({
        {"Input", "input.raw", "the words of input.raw, most significant byte first", kDataSizeWord,
         false, false, kByteOrderMostSignificantFirst},
        {"Swapped", "%Input", "the same words, least significant byte first", kDataSizeWord, true},
    });
    return Save(strDir + "/byteorder.svx", project,
                MakeSettings(kFormatRaw, "swapped.raw", sizeof kInput / 2));
}

// 30 POV-Ray frames; main.pov (written by hand) uses the declared values.
bool MakePov(const std::string& strDir) {
    const CProject project = MakeProject({
        {"Spin", "*(12, %x)", "degrees: one full turn over the 30 frames", kDataSizeWord, true},
        {"Bounce", "+(1, *(1.5, sin(*(%x, /(%pi, 30)))))", "height of the ball: up and down once",
         kDataSizeWord, true},
        {"Hue", "/(%x, 30)", "0 to 1 over the animation, for the colour", kDataSizeWord, true},
    });
    return Save(strDir + "/anim.svx", project, MakeSettings(kFormatPov, "frame.pov", 30));
}

// The project of the CMake example: a sine wave of 16 words whose amplitude
// at each X is a byte of amplitude.raw, so that the table depends on an
// input file as well as on the project.
bool MakeCMakeTable(const std::string& strDir) {
    static const unsigned char kAmplitude[] = {0,  8,  16, 24, 32, 40,  48,  56,
                                               64, 72, 80, 88, 96, 104, 112, 120};
    if (!WriteInputFile(strDir + "/amplitude.raw", kAmplitude, sizeof kAmplitude)) {
        return false;
    }
    const CProject project = MakeProject({
        {"Amplitude", "amplitude.raw", "the amplitude at each X: one byte of amplitude.raw",
         kDataSizeByte, false, false},
        {"Wave", "*(%Amplitude, sin(*(%x, /(%pi, 4))))",
         "a sine of period 8 that swells with the amplitude", kDataSizeWord, true},
    });
    return Save(strDir + "/wave.svx", project, MakeSettings(kFormatAsm, "wave.inc", 16));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: serivox-make-examples DIR\n");
        return 2;
    }
    const std::string strRoot = argv[1];
    bool bOk = MakeDirectory(strRoot);
    bOk = bOk && MakeDirectory(strRoot + "/sine") && MakeSine(strRoot + "/sine");
    bOk = bOk && MakeDirectory(strRoot + "/byteorder") && MakeByteOrder(strRoot + "/byteorder");
    bOk = bOk && MakeDirectory(strRoot + "/pov") && MakePov(strRoot + "/pov");
    bOk = bOk && MakeDirectory(strRoot + "/cmake") && MakeCMakeTable(strRoot + "/cmake");
    return bOk ? 0 : 1;
}
