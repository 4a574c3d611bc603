// What serivox-gen prints of a project from someone else shows what it
// holds: on a terminal every control character of a name, a text or a path
// is an escape, so that it can neither act on the terminal (move the cursor,
// erase or hide what was shown, set the title) nor fake what the tool
// printed; to a pipe the bytes are the project's own. --list escapes
// wherever it goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/shown_text.h"
#include "project_builder.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "support/temp_dir.h"
#include "tool_runner.h"

namespace fs = std::filesystem;

namespace {

// Names and paths that deceive a terminal, each with how the listing shows
// it; the terminal shows the same but its line feeds and tabs, which are
// its layout.
struct CHostile {
    const char* pszWhat;
    std::string strRaw;
    std::string strShown;
    std::string OnTerminal() const {
        return strRaw.find('\n') != std::string::npos ? strRaw : strShown;
    }
    // As the listing shows a path of it: in quotes when it holds a blank.
    std::string ShownPath(const std::string& strSuffix) const {
        const bool bQuoted = strRaw.find(' ') != std::string::npos;
        return bQuoted ? "\"" + strShown + strSuffix + "\"" : strShown + strSuffix;
    }
};

const std::vector<CHostile>& HostileTexts() {
    static const std::vector<CHostile> cases = {
        {"a carriage return", "harmless\rvictim", "harmless\\rvictim"},
        {"an erase of the line", "\x1b[2Koutput harmless.raw", "\\x1b[2Koutput harmless.raw"},
        {"a title", "\x1b]0;pwned\x07title", "\\x1b]0;pwned\\x07title"},
        {"a cleared screen", "\x1b[2J\x1b[Hclear", "\\x1b[2J\\x1b[Hclear"},
        {"hidden text", "\x1b[8mhidden\x1b[0m", "\\x1b[8mhidden\\x1b[0m"},
        {"a C1 control",
         "c1\xc2\x9b"
         "2J",
         "c1\\u009b2J"},
        {"DEL", "del\x7f", "del\\x7f"},
        {"bytes that are no UTF-8", "bad\xff\xc3", "bad\\xff\\xc3"},
        {"a fake listing line", "fake\noutput\tharmless.raw", "fake\\noutput\\tharmless.raw"},
        {"a direction override", "rlo\xe2\x80\xaewar.exe", "rlo\\u202ewar.exe"},
        {"ordinary text", "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9"},
    };
    return cases;
}

// The terminal puts a carriage return before every line feed it shows.
std::string WithoutTerminalReturns(std::string text) {
    for (std::size_t i = text.find("\r\n"); i != std::string::npos; i = text.find("\r\n", i)) {
        text.erase(i, 1);
    }
    return text;
}

class HonestText : public ::testing::Test {
protected:
    // A project whose formula 1 is named c's text and fails, and reads an
    // input file of that name; its output file has that name too.
    void SaveHostileProject(const CHostile& c) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, c.strRaw, "/(1, 0)", kDataSizeByte);
        AddFileInput(project, "In", c.strRaw + ".bin", kDataSizeByte);
        WriteBytes(m_dir.Path() / (c.strRaw + ".bin"), "\x01");
        SaveProject(m_dir.Path() / "p.svx", project,
                    MakeSettings(kFormatRaw, c.strRaw + ".raw", "0", "1"));
    }

    CTempDir m_dir;
};

TEST_F(HonestText, TheListingEscapesWhereverItGoes) {
    for (const CHostile& c : HostileTexts()) {
        SaveHostileProject(c);
        const CToolResult listed = RunTool({"--list", "p.svx"}, m_dir.Path());
        ASSERT_EQ(listed.nExit, 0) << c.pszWhat << ": " << listed.strErr;
        EXPECT_EQ(listed.strOut,
                  "formula\t1\t" + c.strShown +
                      "\texpression\tincluded\tbyte\tlittle-endian\t/(1, 0)\n"
                      "formula\t2\tIn\tfile\tincluded\tbyte\tlittle-endian\t" +
                      c.ShownPath(".bin") + "\nformat\traw\noverwrite\ton\noutput\t" +
                      c.ShownPath(".raw") + "\nstart\t0\nend\t1\nstep\t1\nrange\t0:1:1\n")
            << c.pszWhat;
    }
}

// A path with a blank, a quote or nothing at all is quoted, so that where it
// begins and ends shows; its quotes and backslashes are escaped then.
TEST_F(HonestText, TheListingQuotesAPathWithBlanks) {
    const struct {
        std::string strPath;
        std::string strListed;
    } cases[] = {
        {"plain/out.raw", "plain/out.raw"},
        {"my tables/out.raw", "\"my tables/out.raw\""},
        {"out.raw ", "\"out.raw \""},
        {"", "\"\""},
        {"say \"hi\"\\.raw", "\"say \\\"hi\\\"\\\\.raw\""},
        {"C:\\Temp\\Data.inc", "C:\\Temp\\Data.inc"},
        {"a b\r.raw", "\"a b\\r.raw\""},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "0", kDataSizeByte);
        SaveProject(m_dir.Path() / "p.svx", project, MakeSettings(kFormatRaw, c.strPath, "0", "1"));
        const CToolResult listed = RunTool({"--list", "p.svx"}, m_dir.Path());
        EXPECT_NE(listed.strOut.find("\noutput\t" + c.strListed + "\n"), std::string::npos)
            << c.strPath << ": " << listed.strOut;
    }
}

// The report of a run names the formula and the file: on a terminal it
// shows their escapes and nothing else acts on it; to a pipe it holds their
// bytes.
TEST_F(HonestText, TheReportIsEscapedOnATerminalAndExactToAPipe) {
    for (const CHostile& c : HostileTexts()) {
        SaveHostileProject(c);
        CToolProcess onTerminal({"p.svx"}, m_dir.Path(), CToolProcess::EStandardError::Terminal);
        const CToolResult shown = onTerminal.Wait();
        EXPECT_EQ(shown.nExit, 1) << c.pszWhat;
        const std::string strShown = WithoutTerminalReturns(shown.strErr);
        EXPECT_TRUE(IsShownAsItIs(strShown)) << c.pszWhat << ": " << strShown;
        EXPECT_NE(strShown.find("Formula:  '" + c.OnTerminal() + "'  ------"), std::string::npos)
            << c.pszWhat << ": " << strShown;

        const CToolResult piped = RunTool({"p.svx"}, m_dir.Path());
        EXPECT_EQ(piped.nExit, 1) << c.pszWhat;
        EXPECT_NE(piped.strErr.find("Formula:  '" + c.strRaw + "'  ------"), std::string::npos)
            << c.pszWhat;
    }
}

// Every line the tool prints of a project on a terminal: the values table's
// header, the check's table, a file error naming the output, the caret
// lines of a formula that fails.
TEST_F(HonestText, EverythingATerminalShowsOfAProjectIsEscaped) {
    const std::string strName =
        "\x1b]0;pwned\x07"
        "Wave";
    CProject project = CProject::MakeEmpty();
    AddExpression(project, strName, "%x", kDataSizeByte);
    AddExpression(project, "Bad", "+(1, \x1b[2J2)", kDataSizeByte, kByteOrderLeastSignificantFirst,
                  false);
    SaveProject(m_dir.Path() / "p.svx", project,
                MakeSettings(kFormatRaw, "missing\x1b[8m/out.raw", "0", "2"));
    const std::string strShownName = "\\x1b]0;pwned\\x07Wave";
    const struct {
        std::vector<std::string> args;
        std::string strExpected;
    } cases[] = {
        {{"--values", "p.svx"}, "X\t" + strShownName + "\tBad\n"},
        {{"--check", "-r", "0:1", "p.svx"}, "  +(1, \\x1b[2J2)\n"},
        {{"p.svx"}, "missing\\x1b[8m/out.raw"},
    };
    for (const auto& c : cases) {
        CToolProcess tool(c.args, m_dir.Path(), CToolProcess::EStandardError::BothOnTerminal);
        const std::string strShown = WithoutTerminalReturns(tool.Wait().strErr);
        EXPECT_TRUE(IsShownAsItIs(strShown)) << c.args[0] << ": " << strShown;
        EXPECT_NE(strShown.find(c.strExpected), std::string::npos) << c.args[0] << ": " << strShown;
    }
}

}  // namespace
