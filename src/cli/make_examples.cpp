// serivox-make-examples DIR: writes the example projects under DIR (sine/,
// byteorder/, pov/, cmake/) through the same project file writer the window uses.
// The files in examples/ were made by it; run it again after changing one.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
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

bool Save(const std::string& strPath, const CProject& project, const CProjectSettings& settings) {
    const CSaveResult saved = SaveProjectFile(strPath, project, settings);
    if (!saved.bSaved) {
        std::fprintf(stderr, "serivox-make-examples: %s\n%s\n", strPath.c_str(),
                     saved.error ? saved.error->strText.c_str() : "");
    }
    return saved.bSaved;
}

// A full period of a sine in 256 signed words, for an assembly include.
bool MakeSine(const std::string& strDir) {
    CProject project;
    CFormula& sine = *project.m_formulas[0];
    sine.m_strName = "Sine";
    sine.m_strExpression = "*(127, sin(*(%x, /(%pi, 128))))";
    sine.m_strComments = "127 times the sine of X, one full period over 256 entries";
    sine.m_nDataSize = kDataSizeWord;
    sine.m_bIncluded = true;

    CProjectSettings settings;
    settings.m_nFormat = kFormatAsm;
    settings.m_bOverwrite = true;
    settings.m_strOutputFile = "sine.inc";
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = "256";
    settings.m_strRangeStep = "1";
    return Save(strDir + "/sine.svx", project, settings);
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

    CProject project;
    CFormula& in = *project.m_formulas[0];
    in.m_strName = "Input";
    in.m_bIsFormula = false;
    in.m_strExpression = "input.raw";
    in.m_strComments = "the words of input.raw, most significant byte first";
    in.m_nDataSize = kDataSizeWord;
    in.m_nByteOrder = kByteOrderMostSignificantFirst;
    in.m_bIncluded = false;

    CFormula& swapped = *project.m_formulas[static_cast<size_t>(project.AddNewFormula())];
    swapped.m_strName = "Swapped";
    swapped.m_strExpression = "%Input";
    swapped.m_strComments = "the same words, least significant byte first";
    swapped.m_nDataSize = kDataSizeWord;
    swapped.m_nByteOrder = kByteOrderLeastSignificantFirst;
    swapped.m_bIncluded = true;

    CProjectSettings settings;
    settings.m_nFormat = kFormatRaw;
    settings.m_bOverwrite = true;
    settings.m_strOutputFile = "swapped.raw";
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = std::to_string(sizeof kInput / 2);
    settings.m_strRangeStep = "1";
    return Save(strDir + "/byteorder.svx", project, settings);
}

// 30 POV-Ray frames; main.pov (written by hand) uses the declared values.
bool MakePov(const std::string& strDir) {
    CProject project;
    CFormula& spin = *project.m_formulas[0];
    spin.m_strName = "Spin";
    spin.m_strExpression = "*(12, %x)";
    spin.m_strComments = "degrees: one full turn over the 30 frames";
    spin.m_bIncluded = true;

    CFormula& bounce = *project.m_formulas[static_cast<size_t>(project.AddNewFormula())];
    bounce.m_strName = "Bounce";
    bounce.m_strExpression = "+(1, *(1.5, sin(*(%x, /(%pi, 30)))))";
    bounce.m_strComments = "height of the ball: up and down once";
    bounce.m_bIncluded = true;

    CFormula& hue = *project.m_formulas[static_cast<size_t>(project.AddNewFormula())];
    hue.m_strName = "Hue";
    hue.m_strExpression = "/(%x, 30)";
    hue.m_strComments = "0 to 1 over the animation, for the colour";
    hue.m_bIncluded = true;

    CProjectSettings settings;
    settings.m_nFormat = kFormatPov;
    settings.m_bOverwrite = true;
    settings.m_strOutputFile = "frame.pov";
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = "30";
    settings.m_strRangeStep = "1";
    return Save(strDir + "/anim.svx", project, settings);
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

    CProject project;
    CFormula& amplitude = *project.m_formulas[0];
    amplitude.m_strName = "Amplitude";
    amplitude.m_bIsFormula = false;
    amplitude.m_strExpression = "amplitude.raw";
    amplitude.m_strComments = "the amplitude at each X: one byte of amplitude.raw";
    amplitude.m_nDataSize = kByte;
    amplitude.m_bIncluded = false;

    CFormula& wave = *project.m_formulas[static_cast<size_t>(project.AddNewFormula())];
    wave.m_strName = "Wave";
    wave.m_strExpression = "*(%Amplitude, sin(*(%x, /(%pi, 4))))";
    wave.m_strComments = "a sine of period 8 that swells with the amplitude";
    wave.m_nDataSize = kWord;
    wave.m_bIncluded = true;

    CProjectSettings settings;
    settings.m_nFormat = kFormatAsm;
    settings.m_bOverwrite = true;
    settings.m_strOutputFile = "wave.inc";
    settings.m_strRangeStart = "0";
    settings.m_strRangeEnd = "16";
    settings.m_strRangeStep = "1";
    return Save(strDir + "/wave.svx", project, settings);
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
