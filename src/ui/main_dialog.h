// The main window: template 102, the open project, and the handlers of every
// control. The class is split into files by concern:
//   main_dialog.cpp               start-up, handler table, formula display
//   main_dialog_formula_panel.cpp the formula panel's handlers
//   main_dialog_formula_aids.cpp  the note under the expression field, its
//                                 marks and completion, and the presets
//   main_dialog_help.cpp          the four help buttons
//   main_dialog_output_panel.cpp  output file, format and range fields
//   main_dialog_generate.cpp      Generate and Use Size (the run itself: window_run.h)
//   main_dialog_files.cpp         Load and Save
//   main_dialog_preview.cpp       the Preview window and what it is shown
//   main_dialog_changes.cpp       unsaved changes, the title and closing
//   main_dialog_undo.cpp          the undo history: its keys, and committing
//                                 a change as one command (undo_commands.h)
// Handlers read the controls, call the core and show what it returned; none
// opens a file or computes a value itself.
#pragma once

#include <QIcon>
#include <QPointer>
#include <QString>
#include <QUndoStack>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "generate/generation_run.h"
#include "model/notice.h"
#include "model/project.h"
#include "model/project_settings.h"
#include "ui/framework/dialog.h"
#include "ui/platform/platform.h"
#include "ui/preview/preview_window.h"
#include "ui/undo_commands.h"

class CFormulaChecker;
class CFormulaField;
class QMenu;
class QTimer;
class CWindowRun;
struct CFormulaNote;

// The output file of a new project: strName in the user's documents folder,
// or in the home folder when there is no documents folder (none is named, or
// it does not exist, so a first run would fail), as an absolute path.
std::string StartupOutputPath(const std::string& strName, const QString& strDocuments,
                              const QString& strHome);

class CMainDialog : public CDialog, private IProjectView {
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

    // The open project; the window replaces it only after a successful Load.
    CProject& GetProject() { return m_project; }
    const CProject& GetProject() const { return m_project; }

    // Formula display.
    void RebuildFormulaTabs(int nIndex);
    CFormula* GetCurrentFormula() const;
    void SelectFormulaIndex(int nIndex);
    void RefreshFormulaPanel(const CFormula* pFormula);

    // Output and range panel. bRefreshPanel is false while Load puts a new
    // project in place: the tab strip still names the old formulae then.
    void SetOutputFormat(int nIndex, bool bRefreshPanel = true);
    // The settings that the controls hold now, and putting settings into the
    // controls (at start-up and after Load), followed by the rebuild of the
    // tab strip with index 0 and the panel refresh.
    CProjectSettings ReadSettingsFromControls() const;
    void PutSettingsIntoControls(const CProjectSettings& settings);

    // Applies a committed text of the current formula's expression field
    // (its focus loss, Browse, a preset): shows it in the field and, when it
    // differs from the formula's, stores it as one change of the undo
    // history.
    void CommitFormulaText(const std::string& strText);
    // The history of the project's changes; Load starts a new one.
    QUndoStack& GetUndoStack() { return m_undo; }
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

    // A preset chosen from a menu: its text is committed, and the change
    // mark, the note and the preview follow.
    void ApplyPreset(const std::string& strText);
    // The helps of the expression field.
    CFormulaField* GetFormulaField() const { return m_pFormulaField; }
    // The presets for the formula shown, as the button and the context menu
    // offer them.
    void FillPresetsMenu(QMenu& menu);

    // Help buttons.
    void OnFormulaHelp();
    void OnRangeHelp();
    void OnFormatHelp();
    void OnAbout();

    // Output and range panel.
    void OnSelChangeFormat();
    // Overwrite has no handler of its own to run; a click is a change of the
    // undo history.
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
    // What the preview evaluates: a copy of the project with the text that
    // the expression field holds now, and the settings of the controls.
    CPreviewRequest MakePreviewRequest() const;

    // Escape and the close box: with unsaved changes, first asks whether to
    // save them; the window stays open when the user cancels or the save
    // fails.
    void OnCancel() override;
    // After every event: the title's mark for unsaved changes, and the line
    // of the last run, which goes once the project has changed.
    void OnEventRouted(ENotify notify, int nId) override;

    // Whether the project differs from the one last loaded or saved (or the
    // start-up project), counting the pending text of a focused field.
    bool IsProjectModified() const;
    // The file last loaded or saved; empty for a project never stored.
    const std::string& GetProjectPath() const { return m_strProjectPath; }

    // The window is being destroyed: its size goes into the profile, and
    // every formula record goes.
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
    // The formula shown is checked a moment after the last change.
    void ScheduleFormulaCheck();
    void StartFormulaCheck();
    void ShowFormulaNote(const CFormulaNote& note);
    void OnExpressionContextMenu(const QPoint& pos);
    // Every edit of a control that can change what the preview shows asks
    // the preview for an update.
    void ConnectPreviewUpdates();

    // Up and Down: exchanges the formulae at nFirst and nFirst + 1.
    void MoveFormula(int nFirst);

    // The undo history (main_dialog_undo.cpp). SetUpUndo binds the keys.
    void SetUpUndo();
    // Pushes the change that fn makes to a copy of the current formula, as
    // one command; false when it changes nothing.
    bool ChangeCurrentFormula(const char* pszWhat, const std::function<void(CFormula&)>& fn);
    // Pushes the change of the output and range panel's controls since the
    // last commit, as one command.
    void CommitSettings(const char* pszWhat);
    // The focused text field's own undo or redo, when it has one to do.
    bool UndoInFocusedField(bool bRedo);
    // IProjectView, for the commands.
    CProject& GetEditedProject() override { return m_project; }
    int GetSelectedFormula() const override;
    void ShowFormulaAt(int nIndex) override;
    void ShowSettings(const CProjectSettings& settings) override;
    // Puts settings into the output and range panel's controls; they are
    // then the committed ones.
    void PutSettingsIntoFields(const CProjectSettings& settings, bool bRefreshPanel);
    // Load: asks about unsaved changes, and loads the chosen or dropped file.
    bool MayReplaceProject();
    void LoadChosenFile(const std::string& strPath);
    // Accepts a drag that carries one .svx file, and loads it when dropped;
    // false for any other event or drag.
    bool HandleProjectFileDrag(QEvent* pEvent);

    // The formula panel's enabling rules: for each control they govern,
    // whether it is enabled for pFormula (none on the "(New)" tab) under
    // output format nFormat.
    struct CEnablement {
        int nId;
        bool bEnabled;
    };
    static std::array<CEnablement, 11> FormulaPanelEnablement(const CFormula* pFormula,
                                                              int nFormat);

    void NormaliseRangeField(int nId);
    // Puts a text into a range field, and shows how it is read.
    void SetRangeText(int nId, const std::string& strText);
    // Marks a range field whose text holds no number, and tells in its
    // tooltip how the text is read.
    void ShowRangeReading(int nId);
    // Locks the window for a run and unlocks it afterwards.
    void LockForGeneration();
    void UnlockAfterGeneration(int nFormat);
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
    // Puts one of those lines in place of the progress label, for the
    // project as it stands now.
    void ShowRunLine(const std::string& strLine);
    // Before the first run of a loaded project: whether it may write where
    // it says when that is outside its folder or a hidden file (the user is
    // asked once).
    bool MayWriteWhereLoadedProjectSays(const CProjectSettings& settings);

    // Save: the dialog, then the file; and writing to a known file. Each
    // returns whether the project was saved.
    bool SaveWithDialog();
    bool SaveProjectTo(const std::string& strPath);
    // After a load or save: the project as it now stands is stored in strPath.
    void MarkProjectStored(const std::string& strPath);
    // Whether a focused formula field holds text that leaving it would
    // commit; a copy of the project with that text in it; the bytes that
    // copy would be stored as.
    bool HasPendingFormulaText() const;
    CProject ProjectAsShown() const;
    std::vector<std::uint8_t> ProjectBytesAsShown() const;
    // The title with the file's name and the mark, and the run's line.
    void UpdateChangeState();
    // Asks whether to save the unsaved changes before the project goes
    // (closing, Load); true when it may go (saved, or discarded).
    bool SaveOrDiscardChanges();

    CPlatform m_platform;
    bool m_bShowSplash;
    std::optional<std::string> m_strStartupFile;
    CProject m_project;
    QIcon m_hIcon;
    QPointer<CPreviewWindow> m_pPreview;
    std::string m_strProjectPath;
    // Saving goes through the Save dialog: the project has no file, or its
    // file is of version 1.0.
    bool m_bSaveNeedsDialog = true;
    // The project came from a file, whose author chose where it writes: the
    // first Generate asks before it writes outside its folder.
    bool m_bAskWhereItWrites = false;
    std::vector<std::uint8_t> m_storedBytes;  // of the project last loaded or saved
    QUndoStack m_undo;
    // The settings as the last change of the output and range panel left
    // them, before the one a text field's focus loss commits.
    CProjectSettings m_committedSettings;
    // Of the project of the last run, while its line shows.
    std::optional<std::vector<std::uint8_t>> m_runBytes;
    CWindowRun* m_pRunning = nullptr;  // the run that holds the window, if any
    CFormulaField* m_pFormulaField = nullptr;
    CFormulaChecker* m_pChecker = nullptr;
    QTimer* m_pCheckTimer = nullptr;
    const CFormula* m_pNotedFormula = nullptr;  // the formula the note is of
    // What the last check was asked for: the project's bytes as shown, and
    // the formula.
    std::vector<std::uint8_t> m_checkedBytes;
    int m_nCheckedFormula = -1;
    bool m_bCheckAfterPreview = false;  // waits for the preview's plot
    bool m_bInitialised = false;        // OnInitDialog has run
};
