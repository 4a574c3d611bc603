// Export... beside Preview: the refusal first and whole, the file dialog in
// the project's folder with the output's name and the export's extension,
// and the file written as the Preview's Export writes it.
#include <QMenu>
#include <filesystem>

#include "commands_window.h"
#include "format/format_table.h"
#include "generate/export.h"
#include "projectfile/project_file.h"
#include "ui/export_menu.h"

namespace {

// Tests exporting from the main window through its export menu object, both filling a menu and
// starting an export directly with ExportIn. ExportFormat finds a format by name in the same list
// that the menu is compared with. The outcome is read from the recorded message boxes and file
// dialogs and from the file on disk. Answers for a file dialog have to be queued before the action
// that opens it.
const CFormatRow& ExportFormat(std::string_view name) {
    for (const CFormatRow* pFormat : ExportFormats()) {
        if (pFormat->name == name) {
            return *pFormat;
        }
    }
    // The failure is recorded without stopping the test, as a fatal assertion cannot be used in a
    // function that returns a value; the first format stands in so that a valid reference is
    // returned.
    ADD_FAILURE() << name;
    return *ExportFormats().front();
}

}  // namespace

TEST_F(CommandsWindow, ExportOffersTheExportsAndTheFormatListSaysWhere) {
    QMenu menu;
    window().GetExportMenu().Fill(menu);
    ASSERT_EQ(static_cast<std::size_t>(menu.actions().size()), ExportFormats().size());
    EXPECT_EQ(menu.actions().front()->text().toStdString(), ExportFormats().front()->caption);
    const std::string strTip = window().GetDlgItem(IDC_FORMAT)->toolTip().toStdString();
    EXPECT_NE(strTip.find("Export..."), std::string::npos) << strTip;
    EXPECT_NE(strTip.find("C Header"), std::string::npos) << strTip;
}

// Formulae of two sizes for a format of one shared size: the refusal, whole,
// and no file dialog.
TEST_F(CommandsWindow, ARefusedExportSaysWhyBeforeAnyFileIsAskedFor) {
    window().GetDocument().AddNewFormula();
    Formula(0).m_nDataSize = kDataSizeByte;
    Formula(1).m_nDataSize = kDataSizeWord;
    const CFormatRow& mem = ExportFormat("mem");
    // The expected refusal is computed from the same project and settings that the window exports,
    // so the test does not repeat its wording.
    const std::optional<CNotice> refusal =
        CheckExport(window().ProjectAsShown(), window().SettingsAsShown(), mem,
                    {temp().Path("x.mem"), "", true});
    ASSERT_TRUE(refusal);
    window().GetExportMenu().ExportIn(mem);
    EXPECT_TRUE(fakes().fileDialogs.calls.empty());
    ASSERT_EQ(fakes().messageBox.shown.size(), 1u);
    EXPECT_EQ(fakes().messageBox.shown[0].strText, refusal->strText);
    // An ellipsis character would mean that the text had been shortened.
    EXPECT_EQ(fakes().messageBox.shown[0].strText.find("\u2026"), std::string::npos);
}

TEST_F(CommandsWindow, AnExportOpensInTheProjectsFolderWithTheOutputsName) {
    const std::string strProject = temp().Path("wave.svx");
    // The output lies in a folder of its own, so the initial folder checked below can only match
    // the project's, not the output's.
    std::filesystem::create_directories(temp().Path("out"));
    SetUpSettingText(window(), IDC_OUTPUT_FILE, temp().Path("out/table.dat"));
    fakes().fileDialogs.answers = {strProject};
    window().GetButton(IDC_SAVE)->click();
    ASSERT_EQ(window().GetDocument().GetPath(), strProject);

    const std::string strHeader = temp().Path("table.h");
    fakes().fileDialogs.answers = {strHeader};
    window().GetExportMenu().ExportIn(ExportFormat("c"));
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;
    // Call 0 is the Save dialog and call 1 the export's.
    ASSERT_EQ(fakes().fileDialogs.calls.size(), 2u);
    const CFileDialogRequest& request = fakes().fileDialogs.calls[1].request;
    EXPECT_TRUE(fakes().fileDialogs.calls[1].bSave);
    EXPECT_EQ(request.strTitle, "Export C Header as...");
    EXPECT_EQ(request.strInitialDir, temp().Path(""));
    // The output's table.dat keeps its stem and takes the format's extension, giving table.h.
    EXPECT_EQ(request.strInitialName, "table.h");
    EXPECT_EQ(request.strDefaultExt, "h");
    // Asserted first because file_size throws when the file does not exist.
    ASSERT_TRUE(std::filesystem::exists(strHeader));
    EXPECT_GT(std::filesystem::file_size(strHeader), 0u);
    EXPECT_EQ(window().GetDlgItemText(IDC_PROGRESS_LABEL), "Wrote the C Header to " + strHeader);
}
