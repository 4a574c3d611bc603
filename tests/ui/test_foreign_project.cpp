// A project from someone else in the window: names, texts and paths with
// control characters show them as visible symbols in every field, tab, row
// and box, the stored bytes unchanged; and the first Generate of a loaded
// project that writes outside its folder, or a hidden file, asks first,
// naming the file.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <filesystem>
#include <string>

#include "commands_window.h"
#include "projectfile/project_file.h"
#include "screenshot.h"
#include "support/file_bytes.h"
#include "support/formulae.h"
#include "ui/framework/controls.h"
#include "ui/framework/qt_bytes.h"

namespace fs = std::filesystem;

namespace {

// Whether a text shown by the window holds no character that acts on the
// text around it: no C0 control (line feeds and tabs aside where lines are
// kept), no DEL, no C1 control, no direction override.
bool ShowsItself(const QString& text, bool bKeepLines = false) {
    for (const QChar c : text) {
        const char16_t n = c.unicode();
        if (bKeepLines && (n == '\n' || n == '\t')) {
            continue;
        }
        if (n < 0x20 || (n >= 0x7F && n <= 0x9F) || (n >= 0x202A && n <= 0x202E)) {
            return false;
        }
    }
    return true;
}

class ForeignProject : public CommandsWindow {
protected:
    // Loads a project saved to strPath as the user's Load does.
    void Load(const std::string& strPath) {
        fakes().fileDialogs.answers = {strPath};
        window().GetButton(IDC_LOAD)->click();
        ASSERT_EQ(window().GetProjectPath(), strPath);
    }
    void Save(const std::string& strPath, const CProject& project,
              const CProjectSettings& settings) {
        ASSERT_TRUE(SaveProjectFile(strPath, project, settings).bSaved);
    }
    // Generate, answering the boxes it shows with answer.
    void Generate(EMessageResult answer = EMessageResult::Ok) {
        fakes().messageBox.shown.clear();
        fakes().messageBox.answers = {answer};
        window().GetButton(IDC_GENERATE)->click();
        fakes().messageBox.answers.clear();
    }
};

TEST_F(ForeignProject, ControlCharactersShowAsSymbolsAndTheBytesStay) {
    const std::string strName = "Wave\r\x1b[2Kok";
    const std::string strExpression = "*(2, \x1b]0;t\x07%x)";
    const std::string strOutput = temp().Path("out\rput\n\xe2\x80\xae.raw");
    CProject project = CProject::MakeEmpty();
    CFormula& formula = AddExpression(project, strName, strExpression, kDataSizeByte);
    formula.m_strComments = "two\nlines\x1b[8m";
    const std::string strPath = temp().Path("foreign.svx");
    Save(strPath, project, MakeSettings(kFormatRaw, strOutput, "0", "4"));
    const std::string bytes = ReadBytes(strPath);
    Load(strPath);

    // Shown as symbols: ␍ for the return, ␛ for the escape, ⇆ for the
    // direction override.
    const QString shownName = dlg.GetTabStrip(IDC_FORMULA_TABS)->tabText(0);
    EXPECT_EQ(shownName, QString::fromUtf8("Wave\u240d\u241b[2Kok"));
    EXPECT_EQ(dlg.GetReportList(IDC_FORMULA_LIST)->topLevelItem(0)->text(0), shownName);
    EXPECT_TRUE(ShowsItself(dlg.GetEdit(IDC_EXPRESSION)->text()));
    EXPECT_EQ(dlg.GetEdit(IDC_OUTPUT_FILE)->text(),
              QString::fromUtf8(temp().Path("").c_str()) +
                  QString::fromUtf8("out\u240dput\u240a\u21c6.raw"));
    // The comments keep their line break; the escape is a symbol.
    EXPECT_EQ(dlg.GetMultiLineEdit(IDC_COMMENTS)->toPlainText(),
              QString::fromUtf8("two\nlines\u241b[8m"));
    SaveScreenshot(dlg, "main-window-foreign-project");

    // What the fields hold is the project's own.
    EXPECT_EQ(TabCaptions().front(), strName);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_EXPRESSION), strExpression);
    EXPECT_EQ(dlg.GetDlgItemText(IDC_OUTPUT_FILE), strOutput);
    EXPECT_EQ(Formula(0).m_strName, strName);
    const std::string strAgain = temp().Path("again.svx");
    fakes().fileDialogs.answers = {strAgain};
    window().GetButton(IDC_SAVE)->click();
    EXPECT_EQ(ReadBytes(strAgain), bytes);

    // The line that tells what the run wrote is one line, whatever the path.
    Formula(0).m_strExpression = "%x";  // the text above fails, as its controls are no formula
    Generate();
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;
    const QString summary = dlg.GetStatic(IDC_PROGRESS_LABEL)->text();
    EXPECT_TRUE(summary.contains(QString::fromUtf8("out\u240dput\u240a\u21c6.raw")))
        << summary.toStdString();
    EXPECT_TRUE(ShowsItself(summary)) << summary.toStdString();

    // Edited around a symbol, a field keeps the character it stands for.
    QLineEdit* pExpression = dlg.GetEdit(IDC_EXPRESSION);
    QTest::mouseClick(pExpression, Qt::LeftButton, {}, QPoint(4, pExpression->height() / 2));
    QTest::keyClick(pExpression, Qt::Key_End);
    QTest::keyClick(pExpression, Qt::Key_Space);
    if (QWidget* pList = QApplication::activePopupWidget()) {
        QTest::keyClick(pList, Qt::Key_Escape);
    }
    Focus(IDC_COMMENTS);
    EXPECT_EQ(Formula(0).m_strExpression, strExpression + " ");

    // A box that names the formula shows the symbols too: the one of the
    // failing run, as the message box shows its text.
    Formula(0).m_strExpression = "/(1, 0)";
    Generate();
    ASSERT_FALSE(fakes().messageBox.shown.empty());
    const std::string& strReport = fakes().messageBox.shown.back().strText;
    EXPECT_NE(strReport.find(strName), std::string::npos);
    EXPECT_TRUE(ShowsItself(ShownText(strReport, EShownLines::Several), true));
}

// A project whose output lies outside the folder of its file, or is a hidden
// file, asks before its first run; an answer of Cancel writes nothing, and
// after OK it asks no more.
TEST_F(ForeignProject, TheFirstRunThatWritesOutsideTheProjectsFolderAsksFirst) {
    fs::create_directories(temp().Path() / "project");
    fs::create_directories(temp().Path() / "victim");
    const std::string strVictim = temp().Path("victim/.profile");
    WriteBytes(strVictim, "mine");
    CProject project = CProject::MakeEmpty();
    AddExpression(project, "a", "65", kDataSizeByte);
    const std::string strPath = temp().Path("project/harmless.svx");
    Save(strPath, project,
         MakeSettings(kFormatRaw, temp().Path("project/../victim/.profile"), "0", "2"));
    Load(strPath);

    Generate(EMessageResult::Cancel);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    const CFakeMessageBox::CShown& question = fakes().messageBox.shown[0];
    EXPECT_EQ(question.icon, EMessageIcon::Question);
    EXPECT_EQ(question.buttons, EMessageButtons::OkCancelSafe);
    EXPECT_EQ(question.strCaption, "Where This Project Writes...");
    EXPECT_EQ(question.strText,
              "This project writes " + strVictim + ", outside its folder. Generate anyway?");
    EXPECT_EQ(ReadBytes(strVictim), "mine");

    // Asked again, since nothing was written; then not again.
    Generate(EMessageResult::Ok);
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(ReadBytes(strVictim), "AA");
    Generate();
    EXPECT_TRUE(fakes().messageBox.shown.empty());
}

// Which outputs ask: those outside the folder (also through a link, or a
// frame that is one), and hidden files below it; not the others, and never
// those of a project made in the window.
TEST_F(ForeignProject, OnlyOutputsOutsideTheFolderOrHiddenAsk) {
    const fs::path dir = temp().Path() / "p";
    fs::create_directories(dir / "sub");
    fs::create_directories(temp().Path() / "elsewhere");
    fs::create_symlink(temp().Path() / "elsewhere/x.raw", dir / "link.raw");
    fs::create_symlink(temp().Path() / "elsewhere/f00001.pov", dir / "f00001.pov");
    const struct {
        int nFormat;
        std::string strOutput;
        std::string strAsked;  // the file the question names; empty: no question
        const char* pszWhere;
    } cases[] = {
        {kFormatRaw, (dir / "out.raw").string(), "", ""},
        {kFormatAsm, (dir / "sub/out.inc").string(), "", ""},
        {kFormatRaw, (dir / ".hidden").string(), (dir / ".hidden").string(), "a hidden file"},
        {kFormatRaw, (dir / ".git/config").string(), (dir / ".git/config").string(),
         "a hidden file"},
        {kFormatRaw, (dir / "link.raw").string(), temp().Path("elsewhere/x.raw"),
         "outside its folder"},
        {kFormatPov, (dir / "frame.pov").string(), "", ""},
        {kFormatPov, (dir / ".frame.pov").string(), (dir / ".frame00000.pov").string(),
         "a hidden file"},
        {kFormatPov, (dir / "f.pov").string(), temp().Path("elsewhere/f00001.pov"),
         "outside its folder"},
    };
    for (const auto& c : cases) {
        CProject project = CProject::MakeEmpty();
        AddExpression(project, "a", "65", kDataSizeByte);
        const std::string strPath = (dir / "p.svx").string();
        Save(strPath, project, MakeSettings(c.nFormat, c.strOutput, "0", "3"));
        Load(strPath);
        Generate(EMessageResult::Cancel);
        if (c.strAsked.empty()) {
            EXPECT_TRUE(fakes().messageBox.shown.empty()) << c.strOutput;
        } else {
            ASSERT_EQ(fakes().messageBox.shown.size(), 1u) << c.strOutput;
            EXPECT_EQ(
                fakes().messageBox.shown[0].strText,
                "This project writes " + c.strAsked + ", " + c.pszWhere + ". Generate anyway?");
        }
    }

    // Made in the window, a project writes where its user says.
    CMainDialog fresh(fakes().Get(), false);
    fresh.OnInitDialog();
    fresh.SetDlgItemText(IDC_OUTPUT_FILE, temp().Path("elsewhere/made.inc"));
    fakes().messageBox.shown.clear();
    fresh.GetButton(IDC_GENERATE)->click();
    EXPECT_TRUE(fakes().messageBox.shown.empty());
    EXPECT_TRUE(fs::exists(temp().Path("elsewhere/made.inc")));
}

}  // namespace
