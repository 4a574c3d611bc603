// Text projects: the keys and their defaults, the forms of texts and codes,
// the exact text written, and the faults a text is refused for, each with
// its line and column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "projectfile/project_file.h"
#include "projectfile/text_project.h"
#include "support/formulae.h"

namespace {

// The text is handed over in memory, so strPath serves as the project's name: the fault tests pass
// bad.serivox.toml and then look for that name in front of each line and column.
CLoadResult Load(const std::string& text, const std::string& strPath = "p.serivox.toml") {
    return LoadProjectText(text, strPath);
}

// The error text of a refused load, or a failure of the test.
std::string ErrorOf(const CLoadResult& loaded) {
    // These are EXPECT checks because gtest's ASSERT macros return without a value, which doesn't
    // compile in a function that returns a string. A load that wrongly succeeds therefore still
    // runs on to the return below.
    EXPECT_EQ(loaded.status, CLoadResult::Status::Damaged);
    EXPECT_FALSE(loaded.project.has_value());
    // The stand-by text keeps a missing error from being dereferenced. It holds no file name and
    // no place, so the caller's search fails on it as well.
    return loaded.error ? loaded.error->strText : std::string("(no error)");
}

TEST(TextProjectKind, IsTakenFromTheFileName) {
    struct CCase {
        const char* pszPath;
        EProjectFileKind kind;
    };
    // The last extension of the file name decides: a directory called dir.svx doesn't count, and
    // sine.toml.svx is binary. A name without an extension is binary too, even when the whole name
    // is toml.
    const CCase cases[] = {
        {"sine.serivox.toml", EProjectFileKind::Text},
        {"dir.svx/sine.toml", EProjectFileKind::Text},
        {"sine.svx", EProjectFileKind::Binary},
        {"sine.toml.svx", EProjectFileKind::Binary},
        {"sine", EProjectFileKind::Binary},
        {"toml", EProjectFileKind::Binary},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(ProjectFileKindOf(c.pszPath), c.kind) << c.pszPath;
    }
}

TEST(TextProjectRead, AnEmptyTextIsTheStartUpProject) {
    // There is no formula table in an empty text, yet one formula comes out. It has number 1, so
    // the next number to give is 2.
    const CLoadResult loaded = Load("");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    ASSERT_EQ(loaded.project->GetCount(), 1);
    ExpectSameFormula(*loaded.project->m_formulas[0], CFormula(1));
    EXPECT_EQ(loaded.project->m_nNextId, 2u);
    EXPECT_EQ(loaded.settings, CProjectSettings());
    EXPECT_TRUE(loaded.notices.empty());
}

TEST(TextProjectRead, KeysLeftOutTakeTheValuesOfANewFormula) {
    // The two tables give the least a formula can have: one an expression alone, the other an
    // input and a size. Whatever else the loaded formulae hold must have come from the defaults.
    const CLoadResult loaded = Load(
        "[[formula]]\nexpression = \"%x\"\n\n[[formula]]\ninput = \"in.bin\"\nsize = \"byte\"\n");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    ASSERT_EQ(loaded.project->GetCount(), 2);
    // The expected formula is built by the model's own constructor and changed only where the text
    // has a key, so the reader's defaults are held to those of CFormula.
    CFormula first(1);
    first.m_strExpression = "%x";
    ExpectSameFormula(*loaded.project->m_formulas[0], first);
    CFormula second(2);
    // The name of an input file is kept in the same member as an expression; m_bIsFormula is what
    // tells the two apart.
    second.m_strExpression = "in.bin";
    second.m_bIsFormula = false;
    second.m_nDataSize = kDataSizeByte;
    ExpectSameFormula(*loaded.project->m_formulas[1], second);
    EXPECT_EQ(loaded.project->m_nNextId, 3u);
    EXPECT_EQ(loaded.settings, CProjectSettings());
}

TEST(TextProjectRead, AFormulaWithANumberAndNoNameIsNamedAfterTheNumber) {
    const CLoadResult loaded = Load(
        "[[formula]]\nid = 7\nexpression = \"1\"\n[[formula]]\nname = \"B\"\nid = 9\n"
        "expression = \"2\"\n[[formula]]\nexpression = \"3\"\n");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    // The third table has no id and gets its place in the list, 3, rather than one past the 9
    // before it. In the second table the name comes before the id and still stays B.
    EXPECT_EQ(Numbers(*loaded.project), (std::vector<std::uint32_t>{7, 9, 3}));
    EXPECT_EQ(loaded.project->m_formulas[0]->m_strName, "Formula_7");
    EXPECT_EQ(loaded.project->m_formulas[1]->m_strName, "B");
    EXPECT_EQ(loaded.project->m_formulas[2]->m_strName, "Formula_3");
    // The next number is one past the largest in use, 9 + 1, and not one past the last formula's
    // 3.
    EXPECT_EQ(loaded.project->m_nNextId, 10u);
}

TEST(TextProjectRead, EveryKeyIsRead) {
    const CLoadResult loaded = Load(
        "format = \"pov\"\noutput = \"f.pov\"\noverwrite = false\n"
        "range = { from = -4, to = \"0x10\", step = 2 }\n\n"
        "[[formula]]\nname = \"Sine\"\nexpression = \"sin(%x)\"\nsize = \"dword\"\n"
        "order = \"big-endian\"\nincluded = false\ncomment = \"a\\nb\"\npov = \"P\"\nid = 0\n");
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    // Range values are kept as texts: the integers -4 and 2 become "-4" and "2", while the string
    // "0x10" is kept as written and not turned into 16. The expected settings go by position:
    // format, overwrite, output, then from, to and step.
    EXPECT_EQ(loaded.settings, (CProjectSettings{kFormatPov, false, "f.pov", "-4", "0x10", "2"}));
    const CFormula& formula = *loaded.project->m_formulas[0];
    EXPECT_EQ(formula.m_strName, "Sine");
    EXPECT_EQ(formula.m_strExpression, "sin(%x)");
    EXPECT_TRUE(formula.m_bIsFormula);
    EXPECT_EQ(formula.m_nDataSize, kDataSizeDoubleWord);
    EXPECT_EQ(formula.m_nByteOrder, kByteOrderMostSignificantFirst);
    EXPECT_FALSE(formula.m_bIncluded);
    EXPECT_EQ(formula.m_strComments, "a\nb");
    EXPECT_EQ(formula.m_strPovString, "P");
    // Zero is a number like any other, not a sign that the id was left out: place 1 would have
    // given the formula number 1. The next number follows from it as 0 + 1.
    EXPECT_EQ(formula.m_nId, 0u);
    EXPECT_EQ(loaded.project->m_nNextId, 1u);
}

TEST(TextProjectWrite, TheStartUpProjectIsWrittenWithEveryKey) {
    // The whole text is compared, so a change to the order of the keys, the spacing or a default
    // shows up here. There is no id line, since reading the first table without one gives number 1
    // anyway.
    EXPECT_EQ(StoreProjectText(CProject(), CProjectSettings()),
              "# A Serivox project: serivox-gen FILE writes its output, serivox-gen --list FILE "
              "shows it.\n"
              "format = \"asm\"\n"
              "output = \"Data.inc\"\n"
              "overwrite = true\n"
              "range = { from = 0, to = 256, step = 1 }\n"
              "\n"
              "[[formula]]\n"
              "name = \"Formula_1\"\n"
              "expression = \"0\"\n"
              "size = \"word\"\n"
              "order = \"little-endian\"\n"
              "included = true\n"
              "comment = \"\"\n"
              "pov = \"#declare %NAME=%VALUE;\"\n");
}

TEST(TextProjectWrite, ACommentedProjectReadsAsThePlainOne) {
    const std::string text =
        StoreProjectText(CProject(), CProjectSettings(), ETextStyle::Commented);
    EXPECT_NE(text.find("size = \"word\"           # byte, word or dword\n"), std::string::npos);
    const CLoadResult loaded = Load(text);
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    // Storing the loaded project again in the plain style and comparing the two texts covers every
    // key that gets written, with no list of members to keep up to date.
    EXPECT_EQ(StoreProjectText(*loaded.project, loaded.settings),
              StoreProjectText(CProject(), CProjectSettings()));
}

// The line a project whose comment is text gets for it.
std::string CommentLineOf(const std::string& text) {
    CProject project;
    project.m_formulas[0]->m_strComments = text;
    const std::string stored = StoreProjectText(project, CProjectSettings());
    // The line feed in the search ties the match to the start of a line, and the + 1 steps over
    // it. Were the key not written, npos + 1 would wrap to 0 and the file's first line would come
    // back, which matches no expected line.
    const std::size_t nStart = stored.find("\ncomment = ") + 1;
    // Line feeds inside the comment are written as a backslash and an n, so the first real line
    // feed ends the value.
    return stored.substr(nStart, stored.find('\n', nStart) - nStart);
}

TEST(TextProjectWrite, EveryTextIsWrittenSoThatItReadsBackAsTheSameBytes) {
    struct CCase {
        std::string text;
        std::string line;
    };
    // The text with a zero byte is built with its length, because a plain literal would end at
    // that byte. The literal with the direction override is split before the b, which would
    // otherwise be read as one more hex digit of \xae.
    const CCase cases[] = {
        {"plain", "comment = \"plain\""},
        {"a\"b\\c", "comment = \"a\\\"b\\\\c\""},
        {"\t\n\r\b\f", "comment = \"\\t\\n\\r\\b\\f\""},
        {std::string("\0\x01\x7f", 3), "comment = \"\\u0000\\u0001\\u007F\""},
        // A direction override and a C1 control would hide what a diff shows.
        {"a\xe2\x80\xae"
         "b\xc2\x85",
         "comment = \"a\\u202Eb\\u0085\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e",
         "comment = \"caf\xc3\xa9 \xe2\x82\xac \xf0\x9d\x84\x9e\""},
        // Not UTF-8: each byte as the character of its value.
        {"caf\xe9", "comment = { bytes = \"caf\\u00E9\" }"},
        {"\x80\xff\"\\\n", "comment = { bytes = \"\\u0080\\u00FF\\\"\\\\\\n\" }"},
        {"\xed\xa0\x80", "comment = { bytes = \"\\u00ED\\u00A0\\u0080\" }"},  // a surrogate
        {"'''\"\"\"", "comment = \"'''\\\"\\\"\\\"\""},
    };
    for (const CCase& c : cases) {
        EXPECT_EQ(CommentLineOf(c.text), c.line);
        const CLoadResult loaded = Load("[[formula]]\nexpression = \"0\"\n" + c.line + "\n");
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded) << c.line;
        EXPECT_EQ(loaded.project->m_formulas[0]->m_strComments, c.text) << c.line;
    }
}

TEST(TextProjectWrite, RangeTextsAreIntegersOnlyWhereTheIntegerIsTheText) {
    struct CCase {
        const char* pszText;
        const char* pszWritten;
    };
    // An integer keeps its value but not its spelling: 007 would come back as 7, +3 as 3 and -0 as
    // 0, so these are written as strings. The two ends of the 32-bit range are still integers,
    // while 99999999999 lies beyond it and is quoted.
    const CCase cases[] = {
        {"0", "0"},
        {"-5", "-5"},
        {"2147483647", "2147483647"},
        {"-2147483648", "-2147483648"},
        {" 5", "\" 5\""},
        {"0x10", "\"0x10\""},
        {"", "\"\""},
        {"-0", "\"-0\""},
        {"+3", "\"+3\""},
        {"007", "\"007\""},
        {"99999999999", "\"99999999999\""},
    };
    for (const CCase& c : cases) {
        CProjectSettings settings;
        settings.m_strRangeStep = c.pszText;
        const std::string text = StoreProjectText(CProject(), settings);
        // The step is the last value in the range table, so the closing brace in the search makes
        // the whole value match and not just its first digits.
        EXPECT_NE(text.find("step = " + std::string(c.pszWritten) + " }"), std::string::npos)
            << c.pszText;
        const CLoadResult loaded = Load(text);
        ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
        EXPECT_EQ(loaded.settings.m_strRangeStep, c.pszText);
    }
}

TEST(TextProjectWrite, CodesWithoutANameAreWrittenAsNumbers) {
    CProject project;
    CFormula& formula = *project.m_formulas[0];
    // Neither 9 nor -3 has a name among the sizes and orders, so the number itself has to survive
    // the way out and back.
    formula.m_nDataSize = 9;
    formula.m_nByteOrder = -3;
    formula.m_nId = 4294967295u;
    CProjectSettings settings;
    settings.m_nFormat = kFormatNone;
    std::string text = StoreProjectText(project, settings);
    // This format code does have a name, so the word is written; the next format, which has none,
    // is written as its number.
    EXPECT_NE(text.find("format = \"none\"\n"), std::string::npos);
    EXPECT_NE(text.find("size = 9\norder = -3\n"), std::string::npos);
    EXPECT_NE(text.find("id = 4294967295\n"), std::string::npos);
    // The smallest int is written as a difference because 2147483648 doesn't fit an int, so the
    // minus sign would be applied to a wider type.
    settings.m_nFormat = -2147483647 - 1;
    text = StoreProjectText(project, settings);
    EXPECT_NE(text.find("format = -2147483648\n"), std::string::npos);
    const CLoadResult loaded = Load(text);
    ASSERT_EQ(loaded.status, CLoadResult::Status::Loaded);
    EXPECT_EQ(loaded.settings.m_nFormat, settings.m_nFormat);
    ExpectSameFormula(*loaded.project->m_formulas[0], formula);
    EXPECT_EQ(loaded.project->m_nNextId, 0u);  // one past the largest, wrapped as in a .svx
}

// ---- Faults ----

struct CFaultCase {
    std::string text;
    std::string place;    // "LINE:COLUMN"
    std::string message;  // what the error says after the place
};

TEST(TextProjectFaults, EachIsToldWithItsLineAndColumn) {
    const std::string twelve =
        "format = \"raw\"\n# 2\n# 3\n# 4\n# 5\n# 6\n# 7\n# 8\n# 9\n"
        "[[formula]]\nexpression = \"1\"\n";
    // Lines and columns count from 1. An unknown key is placed at the key, a wrong value at the
    // value: overwrite = 1 gives 1:13, after the twelve characters before the 1. Of expression and
    // input, the one that comes second is at fault, and a formula with neither is placed at its
    // header.
    const CFaultCase cases[] = {
        {twelve + "expresion = \"2\"\n", "12:1",
         "unknown key 'expresion'; did you mean 'expression'?"},
        {"formt = \"raw\"\n", "1:1", "unknown key 'formt'; did you mean 'format'?"},
        {"formulas = 1\n", "1:1", "unknown key 'formulas'; did you mean 'formula'?"},
        {"colour = 1\n", "1:1", "unknown key 'colour'"},
        {"[[formula]]\nexpression = \"1\"\nSize = \"byte\"\n", "3:1",
         "unknown key 'Size'; did you mean 'size'?"},
        {"overwrite = 1\n", "1:13", "'overwrite' must be true or false, not an integer"},
        {"output = true\n", "1:10", "'output' must be a string, not a boolean"},
        {"[[formula]]\nexpression = 1.5\n", "2:14",
         "'expression' must be a string, not a "
         "floating-point number"},
        {"[[formula]]\nexpression = \"1\"\ninput = \"a.bin\"\n", "3:1",
         "a formula takes 'expression' or 'input', not both"},
        {"[[formula]]\ninput = \"a.bin\"\nexpression = \"1\"\n", "3:1",
         "a formula takes 'input' or 'expression', not both"},
        {"[[formula]]\nname = \"A\"\n", "1:1",
         "this formula has neither 'expression' nor 'input'; give one of the two"},
        {"[[formula]]\nexpression = \"1\"\nsize = \"bite\"\n", "3:8",
         "unknown size 'bite'; did you mean 'byte'? (use byte, word or dword, or a code number)"},
        {"[[formula]]\nexpression = \"1\"\norder = \"big\"\n", "3:9",
         "unknown order 'big' (use big-endian or little-endian, or a code number)"},
        {"format = \"asm_lf\"\n", "1:10", "unknown format 'asm_lf'; did you mean 'asm-lf'?"},
        {"format = 2147483648\n", "1:10",
         "a format code must be between -2147483648 and 2147483647"},
        {"range = 5\n", "1:9",
         "'range' must be a table such as { from = 0, to = 256, step = 1 }, not an integer"},
        {"range = { from = 0, too = 5 }\n", "1:21", "unknown key 'too'; did you mean 'to'?"},
        {"range = { to = 4294967296 }\n", "1:16", "a range value must be between"},
        {"range = { step = false }\n", "1:18",
         "'step' must be an integer or a string, not a boolean"},
        {"[[formula]]\nexpression = \"1\"\nid = -1\n", "3:6",
         "an id must be between 0 and 4294967295"},
        {"formula = 1\n", "1:11",
         "'formula' must be formula tables, each under a line "
         "[[formula]], not an integer"},
        {"[[formula]]\nexpression = \"1\"\ncomment = { bytes = \"\\u0100\" }\n", "3:21",
         "a string of bytes holds only the characters \\u0000 to \\u00FF"},
        {"[[formula]]\nexpression = \"1\"\ncomment = { byte = \"x\" }\n", "3:13",
         "unknown key 'byte'; did you mean 'bytes'?"},
        {"[[formula]]\nexpression = \"1\"\ncomment = {}\n", "3:11",
         "'comment' as { bytes = \"...\" } takes a string of bytes"},
        {"[[formula]]\nexpression = \"1\"\nincluded = { bytes = \"x\" }\n", "3:12",
         "'included' must be true or false, not a table"},
        // The first fault in the file is the one told, whatever the order
        // of the keys.
        {"[[formula]]\nzz = 1\naa = 2\n", "2:1", "unknown key 'zz'"},
        {"overwrite = 2\nformat = \"x\"\n", "1:13", "'overwrite' must be true or false"},
    };
    for (const CFaultCase& c : cases) {
        const std::string strError = ErrorOf(Load(c.text, "bad.serivox.toml"));
        // The line feed and the file name before the place make it match in full, so 2:1 can't be
        // found inside 12:1. The message is compared from its start only and may stop short of the
        // full wording.
        EXPECT_NE(strError.find("\nbad.serivox.toml:" + c.place + ": " + c.message),
                  std::string::npos)
            << c.text << "\n--- gave ---\n"
            << strError;
    }
}

TEST(TextProjectFaults, SyntaxErrorsAreToldWithTheParsersPlace) {
    // The messages are left empty because their wording is the parser's own. Where the place is a
    // line number and a colon, the column is left open too.
    const CFaultCase cases[] = {
        {"format = \n", "1:10", ""},
        {"[[formula]]\nexpression = \"1\nsize = 2\n", "2:", ""},
        {"format = \"raw\"\nformat = \"asm\"\n", "2:", ""},
        {"comment = \"\xff\"\n", "1:", ""},
        {"[formula]\n[[formula]]\n", "2:", ""},
    };
    for (const CFaultCase& c : cases) {
        const std::string strError = ErrorOf(Load(c.text, "bad.serivox.toml"));
        EXPECT_NE(strError.find("\nbad.serivox.toml:" + c.place), std::string::npos)
            << c.text << "\n--- gave ---\n"
            << strError;
        // Searching backwards from position 0 can match only at the very start, so the result is 0
        // exactly when the error opens with this heading, the path and a blank line.
        EXPECT_EQ(strError.rfind("Couldn't read the following file:\nbad.serivox.toml\n\n", 0), 0u)
            << strError;
    }
}

}  // namespace
