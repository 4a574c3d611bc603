// The main window: template 102, put together from the open project's
// document and the views that follow it. The class keeps the handlers of
// every control as thin steps that push a command on the document or start
// a run; the views show the document. It is split into files by concern:
//   main_dialog.cpp               start-up, the views, the end of the window
//   main_dialog_formula_panel.cpp the formula panel's handlers
//   main_dialog_formula_aids.cpp  the note under the expression field, its
//                                 marks and completion, and the presets
//   main_dialog_help.cpp          the four help buttons
//   main_dialog_output_panel.cpp  output file, format and range handlers
//   main_dialog_generate.cpp      Generate and Use Size (the run: views/window_run.h)
//   main_dialog_files.cpp         Load and Save
//   main_dialog_preview.cpp       the Preview window and what it is shown
//   main_dialog_changes.cpp       unsaved changes, the title and closing
//   main_dialog_undo.cpp          the window's actions and their keys
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generate/formula_check.h"
#include "generate/generation_run.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"
#include "ui/document/formula_list_model.h"
#include "ui/document/project_document.h"
#include "ui/framework/dialog.h"
#include "ui/platform/platform.h"
#include "ui/preview/preview_window.h"

class CExportMenu;
class CFormulaChecker;
class CFormulaField;
class CFormulaListViews;
class CFormulaPanel;
class COutputPanel;
class CRecentProjectsMenu;
class QAction;
class QMenu;
class QTimer;
class CWindowRun;
struct CFormulaNote;
struct CPreset;

// The output file of a new project: strName in the user's documents folder,
// or in the home folder when there is no documents folder (none is named, or
// it does not exist, so a first run would fail), as an absolute path.
std::string StartupOutputPath(const std::string& strName, const QString& strDocuments,
                              const QString& strHome);

// How the note under the expression field looks: the plain line of a
// formula that does not fail, a warning (the values go beyond what the data
// size holds), the failure, or a range that a run refuses.
enum class ENoteLook { Plain, Warning, Failure, RangeError };
ENoteLook LookOfFormulaNote(const CFormulaNote& note);
// The note's text as shown: a warning leads with a warning sign in place of
// "ok".
std::string ShownNoteText(const CFormulaNote& note, ENoteLook look);

class CMainDialog : public CDialog {
    Q_OBJECT
public:
    // bShowSplash: whether OnInitDialog runs the splash window (tests pass
    // false so that nothing waits for a click).
    explicit CMainDialog(CPlatform platform, bool bShowSplash = true);
    ~CMainDialog() override;

    bool OnInitDialog() override;

    // The project file named on the command line: OnInitDialog loads it once
    // the splash has ended, as the Load command loads a chosen file.
    void SetStartupFile(std::string strPath) { m_strStartupFile = std::move(strPath); }

    // The open project, its settings, file and history.
    CProjectDocument& GetDocument() { return m_document; }
    const CProject& GetProject() const { return m_document.GetProject(); }
    QUndoStack& GetUndoStack() { return m_document.GetUndoStack(); }
    // The formula of the selected tab; null on the "(New)" tab.
    const CFormula* GetCurrentFormula() const { return m_document.GetCurrentFormula(); }
    // Makes formula nIndex current, as a click on its tab does.
    void SelectFormulaIndex(int nIndex);

    // The views, and the model of the formulae that the lists show.
    CFormulaListModel& GetFormulaModel() { return m_formulaModel; }
    CFormulaPanel& GetFormulaPanel() const { return *m_pFormulaPanel; }
    COutputPanel& GetOutputPanel() const { return *m_pOutputPanel; }
    CFormulaListViews& GetListViews() const { return *m_pListViews; }
    // The drop-downs of Export... and of the recent projects beside Load.
    CExportMenu& GetExportMenu() const { return *m_pExportMenu; }
    CRecentProjectsMenu& GetRecentProjectsMenu() const { return *m_pRecentMenu; }

    // The actions of the window, with their keys.
    QAction* GetUndoAction() const { return m_pUndoAction; }
    QAction* GetRedoAction() const { return m_pRedoAction; }
    QAction* GetSaveAction() const { return m_pSaveAction; }
    QAction* GetSaveAsAction() const { return m_pSaveAsAction; }
    QAction* GetLoadAction() const { return m_pLoadAction; }
    QAction* GetGenerateAction() const { return m_pGenerateAction; }
    QAction* GetPreviewAction() const { return m_pPreviewAction; }

    // Applies a committed text of the current formula's expression field
    // (its focus loss, Browse, a preset): shows it in the field and, when it
    // differs from the formula's, stores it as one change of the history.
    void CommitFormulaText(const std::string& strText);
    // Ctrl+Z and Ctrl+Shift+Z (or Ctrl+Y): a focused text field's own undo
    // and redo first, then the project's.
    void OnUndo();
    void OnRedo();

    // Formula panel.
    void OnSelChangeFormulaTab();
    void OnKillFocusExpression();
    void OnKillFocusComments();
    void OnDataSizeByte();
    void OnDataSizeWord();
    void OnDataSizeDoubleWord();
    void OnByteOrderLittle();
    void OnByteOrderBig();
    void OnTypeFormula();
    void OnTypeFilename();
    void OnInclude();
    void OnPovString();
    void OnBrowseInput();
    void OnListClick();
    void OnRemove();
    void OnRename();
    void OnUp();
    void OnDown();
    // The button beside the expression field: the menu of presets.
    void OnPresets();

    // A preset chosen from a menu: its text, with the signedness it
    // assumes, is one change, and the change mark, the note and the preview
    // follow.
    void ApplyPreset(const CPreset& preset);
    // The helps of the expression field.
    CFormulaField* GetFormulaField() const { return m_pFormulaField; }
    // How the note under it looks now.
    ENoteLook GetNoteLook() const { return m_noteLook; }
    // The presets for the formula shown, as the button and the context menu
    // offer them.
    void FillPresetsMenu(QMenu& menu);

    // Help buttons.
    void OnFormulaHelp();
    void OnRangeHelp();
    void OnFormatHelp();
    void OnAbout();

    // Output and range panel. SetOutputFormat chooses format nIndex, and
    // gives the output file text that format's extension, as one change.
    void SetOutputFormat(int nIndex);
    void OnSelChangeFormat();
    void OnOverwrite();
    void OnBrowseOutput();
    void OnKillFocusRangeStart();
    void OnKillFocusRangeEnd();
    void OnKillFocusRangeStep();
    void OnKillFocusOutputFile();

    // Commands.
    void OnGenerate();
    void OnUseSize();
    void OnLoad();
    void OnSave();
    // Ctrl+S: saves to the project's own file, through the Save dialog only
    // when it has none of the current version.
    void OnSaveToOwnFile();
    // A project file dropped on the window: loaded as Load loads it, after
    // the question about unsaved changes.
    void OnDropProjectFile(const std::string& strPath);
    // The part of Load after the dialog: reads the file at strPath, shows
    // what the reading reports and, only when it succeeded, puts the new
    // project in place. bWithOpenReason adds the system's reason to the box
    // of a file that cannot be opened (a path typed on a command line).
    void LoadProjectFromPath(const std::string& strPath, bool bWithOpenReason);
    // Opens the Preview window, or raises it when it is open.
    void OnPreview();
    // The Preview window, once it has been opened; null before.
    CPreviewWindow* GetPreviewWindow() const { return m_pPreview; }
    // What the preview evaluates: a copy of the project and its settings
    // with the text being typed in a field in place.
    CPreviewRequest MakePreviewRequest() const;
    // The project and the settings as the window shows them: the document's
    // with the text typed in a focused field, which leaving it would commit.
    CProject ProjectAsShown() const;
    CProjectSettings SettingsAsShown() const;

    // Escape and the close box: with unsaved changes, first asks whether to
    // save them; the window stays open when the user cancels or the save
    // fails.
    void OnCancel() override;
    // After every event: the title's mark for unsaved changes, and the
    // formula check.
    void OnEventRouted(ENotify notify, int nId) override;

    // Whether the project differs from the one last loaded or saved (or the
    // start-up project), counting the pending text of a focused field.
    bool IsProjectModified() const;
    // The file last loaded or saved; empty for a project never stored.
    const std::string& GetProjectPath() const { return m_document.GetPath(); }

    // The window is being destroyed: its size goes into the profile.
    void OnDestroy();

protected:
    // Shows a notice of the core in a message box owned by this window.
    EMessageResult ShowNotice(const CNotice& notice);
    // The undo keys in a text field; a .svx file dragged over one.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;
    void dragEnterEvent(QDragEnterEvent* pEvent) override;
    void dragMoveEvent(QDragMoveEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

private:
    // The window's size in the profile, read at construction and written
    // when the window goes.
    void RestoreWindowSize();
    void SaveWindowSize();

    // Each file registers the handlers of its own controls.
    void RegisterFormulaPanelHandlers();
    void RegisterHelpHandlers();
    void RegisterOutputPanelHandlers();
    void RegisterCommandHandlers();
    void RegisterPreviewHandlers();
    // The note, the marks, completion and the presets of the expression
    // field.
    void SetUpFormulaAids();
    // After the panel shows pFormula: the helps follow what it holds.
    void RefreshFormulaAids(const CFormula* pFormula);
    // Escape in the other text fields puts back the document's text.
    void SetUpFieldReverts();
    // The formula shown is checked a moment after the last change.
    void ScheduleFormulaCheck();
    void StartFormulaCheck();
    void ShowFormulaNote(const CFormulaNote& note);
    void OnExpressionContextMenu(const QPoint& pos);
    // The preview follows the document and the typing in the fields.
    void ConnectPreviewUpdates();

    // Ctrl+Tab, Ctrl+PageDown and the like: the next or previous formula.
    void MoveFormulaTab(int nStep);
    // Up and Down: exchanges the formulae at nFirst and nFirst + 1.
    void MoveFormula(int nFirst);

    // The actions and their keys (main_dialog_undo.cpp).
    void SetUpActions();
    // Pushes the change that fn makes to a copy of the current formula, as
    // one command; false when it changes nothing.
    bool ChangeCurrentFormula(const char* pszWhat, const std::function<void(CFormula&)>& fn);
    // Pushes settings as the output and range panel's change, when they
    // differ from the document's.
    void CommitSettings(const char* pszWhat, const CProjectSettings& settings);
    // Commits the range field nId in its normalised form.
    void NormaliseRangeField(int nId);
    // The focused text field's own undo or redo, when it has one to do, and
    // forgetting what it had once the project's history has moved.
    bool UndoInFocusedField(bool bRedo);
    void ForgetFocusedFieldHistory();
    // Load: asks about unsaved changes, and loads the chosen or dropped file.
    bool MayReplaceProject();
    void LoadChosenFile(const std::string& strPath);
    // Accepts a drag that carries one .svx file, and loads it when dropped;
    // false for any other event or drag.
    bool HandleProjectFileDrag(QEvent* pEvent);

    // Locks the window for a run and unlocks it afterwards.
    void LockForGeneration();
    void UnlockAfterGeneration();
    // The line that tells what a successful run wrote, in place of the
    // progress label; and the label's own text again.
    void ShowRunSummary(const CProjectSettings& settings,
                        const std::vector<CFormulaMisfits>& misfits);
    void ClearRunSummary();
    // The line that tells where a cancelled run stopped (and that the output
    // is incomplete, when it could only be written in place).
    void ShowRunCancelled(std::int32_t x, bool bOutputIncomplete);
    // The line after a run that failed: what became of the output file.
    void ShowRunFailed(const CProjectSettings& settings, bool bOutputIncomplete);
    // Puts one of those lines in place of the progress label, until the
    // project changes; drawn as lines, when given, fitted to the label.
    void ShowRunLine(const std::string& strLine, const std::vector<std::string>& lines = {});
    // Before the first run of a loaded project: whether it may write where
    // it says when that is outside its folder or a hidden file (the user is
    // asked once).
    bool MayWriteWhereLoadedProjectSays(const CProjectSettings& settings);

    // Save: the dialog, then the file; and writing to a known file. Each
    // returns whether the project was saved.
    bool SaveWithDialog();
    bool SaveProjectTo(const std::string& strPath);
    // Whether a focused field holds text that leaving it would commit.
    bool HasUncommittedTyping() const;
    // The title with the file's name and the mark, and the run's line.
    void UpdateChangeState();
    // Asks whether to save the unsaved changes before the project goes
    // (closing, Load); true when it may go (saved, or discarded).
    bool SaveOrDiscardChanges();

    CPlatform m_platform;
    bool m_bShowSplash;
    std::optional<std::string> m_strStartupFile;
    CProjectDocument m_document;
    CFormulaListModel m_formulaModel;
    CFormulaPanel* m_pFormulaPanel = nullptr;
    COutputPanel* m_pOutputPanel = nullptr;
    CFormulaListViews* m_pListViews = nullptr;
    CExportMenu* m_pExportMenu = nullptr;
    CRecentProjectsMenu* m_pRecentMenu = nullptr;
    QIcon m_hIcon;
    QPointer<CPreviewWindow> m_pPreview;
    // Saving goes through the Save dialog: the project has no file, or its
    // file is of version 1.0.
    bool m_bSaveNeedsDialog = true;
    // The project came from a file, whose author chose where it writes: the
    // first Generate asks before it writes outside its folder.
    bool m_bAskWhereItWrites = false;
    // The run's line shows, until the project changes.
    bool m_bRunLineShown = false;
    CWindowRun* m_pRunning = nullptr;  // the run that holds the window, if any
    CFormulaField* m_pFormulaField = nullptr;
    CFormulaChecker* m_pChecker = nullptr;
    QTimer* m_pCheckTimer = nullptr;
    const CFormula* m_pNotedFormula = nullptr;  // the formula the note is of
    bool m_bNotedIsFormula = true;              // and its type then
    CFormulaNote m_note;                        // the last check's note
    ENoteLook m_noteLook = ENoteLook::Plain;
    // What the last check was asked for: the formula, its text as shown,
    // the settings as shown and the document's revision then.
    int m_nCheckedFormula = -1;
    std::string m_strCheckedText;
    std::uint64_t m_nCheckedRevision = 0;
    std::optional<CProjectSettings> m_checkedSettings;
    bool m_bCheckAfterPreview = false;  // waits for the preview's plot
    bool m_bInitialised = false;        // OnInitDialog has run
    QAction* m_pUndoAction = nullptr;
    QAction* m_pRedoAction = nullptr;
    QAction* m_pSaveAction = nullptr;
    QAction* m_pSaveAsAction = nullptr;
    QAction* m_pLoadAction = nullptr;
    QAction* m_pGenerateAction = nullptr;
    QAction* m_pPreviewAction = nullptr;
};
