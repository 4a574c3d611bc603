// Text projects in the window: Load offers both kinds, Save As takes the
// kind from the name its dialog gives (the entry chosen supplies the
// extension), Ctrl+S keeps the kind of the project's file, a dropped text
// project loads, one named on the command line opens, and a faulty one
// shows its place and leaves the project as it was.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <string>
#include <vector>

#include "commands_window.h"
#include "projectfile/project_file.h"
#include "projectfile/text_project.h"
#include "screenshot.h"
#include "support/formulae.h"
#include "ui/framework/controls.h"
#include "ui/platform/qt_platform.h"

namespace {

// Entries are pairs of a label and its patterns, each part closed by a bar, with the patterns of
// one entry parted by semicolons. The tests compare the whole string with the request the window
// makes, so a change to the window's wording has to be made here too.
constexpr const char* kLoadFilter =
    "Serivox projects (*.svx *.serivox.toml)|*.svx;*.serivox.toml|All Files (*.*)|*.*|";
// The order of the entries counts: nFilterIndex is zero-based, so 0 is .svx, 1 the text project
// and 2 all files. The combo box indices in the dialog test rely on the same order.
constexpr const char* kSaveFilter =
    "Serivox Files (*.svx)|*.svx|Serivox text projects (*.serivox.toml)|*.serivox.toml|"
    "All Files (*.*)|*.*|";

// Each helper queues the answers a command will ask for and then triggers the command, because the
// fake dialogs and boxes are consulted while the click is still being handled.
class TextProjectWindow : public CommandsWindow {
protected:
    // Formulae and settings with values of every kind, some of them odd.
    void EditProject() {
        CProject& project = window().GetProject();
        CFormula& first = *project.GetFormula(0);
        first.m_strExpression = "sin(%x)";
        // A CR LF pair and double quotes have to survive the trip through quoted text unchanged.
        first.m_strComments = "first\r\nline \"quoted\"";
        project.AddNewFormula();
        CFormula& second = *project.GetFormula(1);
        second.m_strName = "second";
        second.m_bIsFormula = false;
        // The byte E9 followed by a full stop is not a valid UTF-8 sequence, while TOML is UTF-8
        // text, so the byte cannot be written as it stands and must still come back as the same
        // byte.
        second.m_strExpression = "/data/in\xe9.bin";  // not UTF-8
        second.m_bIncluded = false;
        second.m_nDataSize = kDataSizeDoubleWord;
        second.m_nByteOrder = kByteOrderMostSignificantFirst;
        // Leaves a gap in the numbers: two formulae added in turn would make the next number 3.
        // With 8 and 9 a load that merely counted the formulae would be noticed.
        second.m_nId = 8;
        project.m_nNextId = 9;
        // The formulae were changed behind the window's back, so the tabs are rebuilt to show
        // them, with the second one selected.
        window().RebuildFormulaTabs(1);
        window().SetOutputFormat(kFormatRaw);
        window().CheckDlgButton(IDC_OVERWRITE, false);
        window().SetDlgItemText(IDC_OUTPUT_FILE, "/tmp/table.inc");
        window().SetDlgItemText(IDC_RANGE_START, "-3");
        // Not a number on purpose: the range is kept as the text typed, so it must be stored and
        // loaded as it is.
        window().SetDlgItemText(IDC_RANGE_END, "12abc");
    }

    // Only the name in strPath tells the window which kind to write; the fake dialog adds no
    // choice of entry.
    void SaveAs(const std::string& strPath) {
        fakes().fileDialogs.answers = {strPath};
        Click(IDC_SAVE);
    }
    // Load of strPath; the question about unsaved changes is answered
    // Discard and taken off the boxes shown.
    void Load(const std::string& strPath) {
        fakes().messageBox.answers = {EMessageResult::Discard};
        fakes().fileDialogs.answers = {strPath};
        Click(IDC_LOAD);
        // The question comes up only if the project has changes. An answer left unused would
        // otherwise be taken by a later box.
        fakes().messageBox.answers.clear();
        auto& shown = fakes().messageBox.shown;
        // Only the first box can be the question, so whatever stays in the list was shown by the
        // load itself.
        if (!shown.empty() && shown.front().strCaption == "Save Changes...") {
            shown.erase(shown.begin());
        }
    }
    std::string TextOfWindow() {
        // One string covers the formulae and the settings in the controls, so comparing two of
        // them compares the whole project. The selected tab and the undo history are not part of
        // it and need checks of their own.
        return StoreProjectText(window().GetProject(), window().ReadSettingsFromControls());
    }
    bool DropFile(const std::string& strPath) {
        // The events only point to this data, so it has to outlive both of them.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(strPath))});
        const QPoint at = window().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        // A window that refuses the drag is never sent the drop, as with a real drag.
        if (!enter.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window(), &drop);
        // Runs whatever the drop left queued, so that the caller sees its outcome.
        QApplication::processEvents();
        return drop.isAccepted();
    }
};

TEST_F(TextProjectWindow, SaveAndLoadOfATextProjectGiveTheSameProjectWithNothingToUndo) {
    EditProject();
    const std::string strExpected = TextOfWindow();
    const std::string strPath = temp().Path("table.serivox.toml");
    SaveAs(strPath);
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;
    const CFakeFileDialogs::CCall& save = fakes().fileDialogs.calls.back();
    EXPECT_EQ(save.request.strFilter, kSaveFilter);
    EXPECT_EQ(save.request.nFilterIndex, 0);  // a new project: a .svx first
    EXPECT_EQ(save.request.strDefaultExt, "svx");
    EXPECT_TRUE(save.request.bConfirmOverwrite);
    EXPECT_EQ(ReadBytes(strPath), strExpected);

    // Another project in the window, then the text loaded back.
    window().GetProject() = CProject();
    window().RebuildFormulaTabs(0);
    // The settings live in the controls, not in CProject, so a new project leaves raw selected.
    // Another format makes the load prove that it sets raw again.
    window().SetOutputFormat(kFormatPov);
    Load(strPath);
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;
    EXPECT_EQ(fakes().fileDialogs.calls.back().request.strFilter, kLoadFilter);
    EXPECT_EQ(TextOfWindow(), strExpected);
    EXPECT_EQ(window().GetProject().m_nNextId, 9u);
    EXPECT_EQ(window().GetProject().GetFormula(1)->m_strExpression, "/data/in\xe9.bin");
    EXPECT_FALSE(window().IsProjectModified());
    EXPECT_EQ(window().GetUndoStack().count(), 0);
    EXPECT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  table.serivox.toml");
}

TEST_F(TextProjectWindow, CtrlSKeepsTheKindAndSaveAsTakesTheKindOfTheNameChosen) {
    const std::string strText = temp().Path("own.serivox.toml");
    CProject project;
    project.GetFormula(0)->m_strExpression = "+(%x, 1)";
    ASSERT_TRUE(SaveProjectFile(strText, project, CProjectSettings()).bSaved);
    Load(strText);
    ASSERT_TRUE(fakes().messageBox.shown.empty()) << fakes().messageBox.shown[0].strText;

    // Ctrl+S writes text to the project's own file, without a dialog.
    const std::size_t nCalls = fakes().fileDialogs.calls.size();
    // The field is not left after the typing, so Ctrl+S itself has to take the text over before it
    // writes.
    Type(IDC_EXPRESSION, "*(%x, 4)");
    PressKeys(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(fakes().fileDialogs.calls.size(), nCalls);
    EXPECT_EQ(ReadBytes(strText), TextOfWindow());
    // The comparison above would also hold if file and project both still had the old expression;
    // this shows that the typed text arrived.
    EXPECT_NE(ReadBytes(strText).find("expression = \"*(%x, 4)\"\n"), std::string::npos);

    // Save As preselects the text entry; a .svx name writes a .svx, and
    // Ctrl+S then keeps that kind.
    const std::string strBinary = temp().Path("copy.svx");
    SaveAs(strBinary);
    const CFakeFileDialogs::CCall& save = fakes().fileDialogs.calls.back();
    EXPECT_EQ(save.request.nFilterIndex, 1);
    EXPECT_EQ(save.request.strDefaultExt, "serivox.toml");
    std::vector<std::uint8_t> bytes =
        StoreProjectBytes(window().GetProject(), window().ReadSettingsFromControls());
    EXPECT_EQ(ReadBytes(strBinary), std::string(bytes.begin(), bytes.end()));
    Type(IDC_EXPRESSION, "*(%x, 5)");
    PressKeys(Qt::CTRL | Qt::Key_S);
    bytes = StoreProjectBytes(window().GetProject(), window().ReadSettingsFromControls());
    EXPECT_EQ(ReadBytes(strBinary), std::string(bytes.begin(), bytes.end()));
    // Save As moved the project to the .svx, so the later Ctrl+S must not touch the text file: it
    // still has 4, while 5 went to the copy.
    EXPECT_NE(ReadBytes(strText).find("expression = \"*(%x, 4)\"\n"), std::string::npos);
    // Save As of a .svx project preselects the .svx entry again.
    fakes().fileDialogs.answers = {std::nullopt};
    // No answer stands for a cancelled dialog; the request is recorded all the same, and that is
    // all this step needs.
    Click(IDC_SAVE);
    EXPECT_EQ(fakes().fileDialogs.calls.back().request.nFilterIndex, 0);
    EXPECT_TRUE(fakes().messageBox.shown.empty());
}

TEST_F(TextProjectWindow, AFaultyTextProjectShowsItsPlaceAndLeavesTheProject) {
    EditProject();
    const std::string strBefore = TextOfWindow();
    const std::string strPath = temp().Path("bad.serivox.toml");
    // The misspelt key opens the third line, hence 3:1 in the message. A valid setting and the
    // start of a formula come before it, so a load that changed the project while reading would
    // show.
    WriteBytes(strPath, "format = \"raw\"\n[[formula]]\nexpresion = \"1\"\n");
    Load(strPath);
    auto& shown = fakes().messageBox.shown;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].strCaption, "File Error...");
    EXPECT_NE(shown[0].strText.find(strPath +
                                    ":3:1: unknown key 'expresion'; did you mean 'expression'?"),
              std::string::npos)
        << shown[0].strText;
    EXPECT_EQ(TextOfWindow(), strBefore);
    // EditProject selected the second tab, and the stored text does not tell which tab is
    // selected.
    EXPECT_EQ(window().GetTabStrip(IDC_FORMULA_TABS)->GetCurSel(), 1);
}

TEST_F(TextProjectWindow, ADroppedTextProjectIsLoaded) {
    CProject project;
    project.GetFormula(0)->m_strName = "Dropped";
    const std::string strPath = temp().Path("dropped.serivox.toml");
    ASSERT_TRUE(SaveProjectFile(strPath, project, CProjectSettings()).bSaved);
    EXPECT_TRUE(DropFile(strPath));
    EXPECT_EQ(window().GetProject().GetFormula(0)->m_strName, "Dropped");
    EXPECT_EQ(window().GetWindowText(), "Serivox  -  v1.1  -  dropped.serivox.toml");
    // The file does not exist, yet no message may appear: a name of neither kind is turned down
    // without trying to load it.
    EXPECT_FALSE(DropFile(temp().Path("notes.txt")));
    EXPECT_TRUE(fakes().messageBox.shown.empty());
}

TEST(TextProjectStartup, AFileNamedOnTheCommandLineOpens) {
    CTempDir temp;
    CProject project;
    project.GetFormula(0)->m_strName = "Named";
    const std::string strPath = temp.Path("start.serivox.toml");
    ASSERT_TRUE(SaveProjectFile(strPath, project, CProjectSettings()).bSaved);
    // Declared before the window, so that the fakes are destroyed after the window that uses them.
    CFakePlatform fakes;
    CMainDialog dlg{fakes.Get(), true};
    CDialog::SetMainWindow(&dlg);
    dlg.SetStartupFile(strPath);
    // Has to be set up before OnInitDialog, which does not return until the splash has ended.
    WhenModalOpens([](CDialog& splash) { splash.EndDialog(IDOK); });
    ASSERT_TRUE(dlg.OnInitDialog());
    QApplication::processEvents();
    EXPECT_EQ(dlg.GetProject().GetFormula(0)->m_strName, "Named");
    EXPECT_EQ(dlg.GetProjectPath(), strPath);
    EXPECT_TRUE(fakes.messageBox.shown.empty());
    // The pointer refers to a local window and must not outlast it.
    CDialog::SetMainWindow(nullptr);
}

// The real dialog: the Load entry as it is shown (its screenshot is in the
// build's screenshots), and the extension of the Save entry chosen.
TEST(TextProjectDialogs, TheLoadEntryNamesBothKindsAndSaveAppendsTheExtensionChosen) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Files of both kinds and another, which the entry leaves out.
    for (const char* pszName : {"sine.svx", "sine.serivox.toml", "notes.txt"}) {
        WriteBytes(dir.filePath(QString::fromLatin1(pszName)).toStdString(), "x");
    }
    CFileDialogRequest load;
    load.strFilter = kLoadFilter;
    load.strDefaultExt = "svx";
    load.strInitialDir = dir.path().toStdString();
    QStringList filters;
    QString shown;
    std::string strScreenshot;
    // GetOpenFileName blocks in its own event loop, so the timer is set first and fires once the
    // dialog is running.
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        filters = pDialog->nameFilters();
        shown = pDialog->selectedNameFilter();
        pDialog->resize(640, 400);
        strScreenshot = SaveScreenshot(*pDialog, "load_dialog_filter");
        pDialog->reject();
    });
    CQtFileDialogs dialogs;
    EXPECT_FALSE(dialogs.GetOpenFileName(nullptr, load).has_value());
    // Each filter is the label followed by its patterns in Qt's form: spaces replace the
    // semicolons, and *.* becomes *, which also matches names without a dot.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Serivox projects (*.svx *.serivox.toml) "
                                                   "(*.svx *.serivox.toml)"),
                                    QStringLiteral("All Files (*.*) (*)")}));
    EXPECT_EQ(shown, QStringLiteral("Serivox projects (*.svx *.serivox.toml)"));
    EXPECT_FALSE(strScreenshot.empty());

    CFileDialogRequest save;
    save.strFilter = kSaveFilter;
    save.strDefaultExt = "svx";
    save.strInitialDir = dir.path().toStdString();
    std::vector<QString> suffixes;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        // The object name Qt gives the type list in its own widget dialog; a native dialog has no
        // such child.
        auto* pCombo = pDialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(pCombo, nullptr);
        suffixes.push_back(pDialog->defaultSuffix());
        // All files comes first and names no extension, so the suffix stays svx; the text entry
        // then changes it to serivox.toml. Ending on the text entry decides the name that is
        // returned.
        for (const int nEntry : {2, 1}) {
            // Setting the index from code does not emit the signals of a user's choice, so they
            // are emitted by hand below.
            pCombo->setCurrentIndex(nEntry);
            // What choosing the entry in the list gives.
            emit pCombo->activated(nEntry);
            emit pCombo->textActivated(pCombo->itemText(nEntry));
            suffixes.push_back(pDialog->defaultSuffix());
        }
        // Given without an extension, so that accepting appends the default suffix: project
        // becomes project.serivox.toml.
        pDialog->selectFile(QStringLiteral("project"));
        // QFileDialog makes accept protected, while it is public in QDialog; the call is virtual
        // and still runs the file dialog's own version.
        static_cast<QDialog*>(pDialog)->accept();
    });
    const std::optional<std::string> path = dialogs.GetSaveFileName(nullptr, save);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.filePath(QStringLiteral("project.serivox.toml")).toStdString());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("project.svx"))));
    EXPECT_EQ(suffixes, (std::vector<QString>{QStringLiteral("svx"), QStringLiteral("svx"),
                                              QStringLiteral("serivox.toml")}));
}

}  // namespace
