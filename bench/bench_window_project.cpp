// serivox-bench-window-project N: the main window with a project of N
// formulae, on Qt's offscreen platform. Prints one line per step, with the
// wall time and the process's CPU time in milliseconds:
//   load      Load of the project file, until the window shows it
//   note      the first check of the formula shown, until its note is shown
//             (its wait of a pause after the last change included)
//   key       a key typed into the formula field then, until its note is
//             shown: Backspace on the last ')', which the note then misses
//   key-ok    the ')' typed again, until the note shows the values
//   add       the "(New)" tab chosen
//   remove    Remove of the new formula
//   rename    Rename of the current formula, which the next one refers to
//             (the dialog and the question answered at once; the time of
//             the dialog's own opening counts)
//   up, down  Up and Down on the current formula
//   undo      Ctrl+Z, then redo: Ctrl+Shift+Z
// The formulae each refer to the one before, so that Rename and the check
// have references to follow.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "model/project.h"
#include "projectfile/project_file.h"
#include "ui/edit_string_dialog.h"
#include "ui/main_dialog.h"
#include "ui/platform/qt_platform.h"
#include "ui/resources/pictures.h"
#include "ui/resources/resource.h"
#include "window_setup.h"

namespace {

double CpuMillis() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_nsec) / 1e6;
}

// Runs step and prints its wall and CPU time.
void Time(const char* pszStep, const std::function<void()>& step) {
    const double dCpu = CpuMillis();
    const auto start = std::chrono::steady_clock::now();
    step();
    const auto end = std::chrono::steady_clock::now();
    std::printf("%-8s %8lld ms wall %8.0f ms cpu\n", pszStep, Millis(end - start),
                CpuMillis() - dCpu);
    std::fflush(stdout);
}

bool WriteProject(const std::string& strPath, int nCount) {
    CProject project = CProject::MakeEmpty();
    for (int i = 0; i < nCount; ++i) {
        CFormula& formula = *project.m_formulas[static_cast<std::size_t>(project.AddNewFormula())];
        formula.m_strName = "F" + std::to_string(i);
        formula.m_strExpression = i == 0 ? "sin(%x)" : "+(%F" + std::to_string(i - 1) + ", 1)";
        formula.m_bIncluded = i % 2 == 0;
    }
    CProjectSettings settings;
    settings.m_strRangeEnd = "16";
    return SaveProjectFile(strPath, project, settings).bSaved;
}

// Answers the rename dialog with strName as soon as it opens, and the
// question about the references with OK; the timer goes with the result.
QTimer* AnswerRename(const std::string& strName) {
    auto* pTimer = new QTimer;
    QObject::connect(pTimer, &QTimer::timeout, [strName] {
        QWidget* pModal = QApplication::activeModalWidget();
        if (auto* pDialog = qobject_cast<CEditStringDialog*>(pModal)) {
            pDialog->SetDlgItemText(IDC_EDIT_STRING, strName);
            pDialog->OnOK();
        } else if (auto* pBox = qobject_cast<QMessageBox*>(pModal)) {
            if (QAbstractButton* pOk = pBox->button(QMessageBox::Ok)) {
                pOk->click();
            }
        }
    });
    pTimer->start(1);
    return pTimer;
}

}  // namespace

int main(int argc, char** argv) {
    const int nCount = argc == 2 ? std::atoi(argv[1]) : 0;
    if (nCount < 2) {
        std::fprintf(stderr, "usage: serivox-bench-window-project N (N >= 2)\n");
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    InstallApplicationResources();
    const std::string strPath = (std::filesystem::temp_directory_path() /
                                 ("serivox-bench-" + std::to_string(::getpid()) + ".svx"))
                                    .string();
    if (!WriteProject(strPath, nCount)) {
        std::fprintf(stderr, "cannot write %s\n", strPath.c_str());
        return 2;
    }
    CQtPlatformServices services;
    CMainDialog dlg(services.Get(), false);
    CDialog::SetMainWindow(&dlg);
    dlg.OnInitDialog();
    QApplication::processEvents();

    Time("load", [&] {
        dlg.LoadProjectFromPath(strPath, false);
        QApplication::processEvents();
    });
    std::filesystem::remove(strPath);
    // The last formula, whose text refers to the one before it.
    dlg.SelectFormulaIndex(nCount - 1);
    QApplication::processEvents();

    QLineEdit* pEdit = FocusEndOfFormulaText(dlg);
    // The note of the formula shown, which its first check gives; the keys
    // after it find that check's work kept.
    Time("note", [&] {
        if (!QTest::qWaitFor([&] { return !dlg.GetDlgItemText(IDC_FORMULA_NOTE).empty(); }, 5000)) {
            std::printf("(no note came)\n");
        }
    });
    // A key that changes the note: the last ')' taken away (the note tells
    // that it is missing), then typed again (the values once more).
    const auto typeKey = [&](Qt::Key key) {
        const std::string strBefore = dlg.GetDlgItemText(IDC_FORMULA_NOTE);
        QTest::keyClick(pEdit, key);
        if (!QTest::qWaitFor([&] { return dlg.GetDlgItemText(IDC_FORMULA_NOTE) != strBefore; },
                             5000)) {
            std::printf("(the note did not change)\n");
        }
    };
    Time("key", [&] { typeKey(Qt::Key_Backspace); });
    Time("key-ok", [&] { typeKey(Qt::Key_ParenRight); });
    dlg.GetDlgItem(IDC_FORMULA_TABS)->setFocus();  // commits the text
    QApplication::processEvents();

    CTabStrip* pTabs = dlg.GetTabStrip(IDC_FORMULA_TABS);
    Time("add", [&] {
        pTabs->SetCurSel(pTabs->GetItemCount() - 1);  // "(New)"
        dlg.OnSelChangeFormulaTab();
        QApplication::processEvents();
    });
    Time("remove", [&] {
        dlg.OnRemove();
        QApplication::processEvents();
    });
    dlg.SelectFormulaIndex(nCount / 2);
    Time("rename", [&] {
        const std::unique_ptr<QTimer> pAnswers(AnswerRename("Renamed"));
        dlg.OnRename();
        QApplication::processEvents();
    });
    Time("up", [&] {
        dlg.OnUp();
        QApplication::processEvents();
    });
    Time("down", [&] {
        dlg.OnDown();
        QApplication::processEvents();
    });
    Time("undo", [&] {
        dlg.OnUndo();
        QApplication::processEvents();
    });
    Time("redo", [&] {
        dlg.OnRedo();
        QApplication::processEvents();
    });
    std::printf("counter  %s\n", dlg.GetDlgItemText(IDC_INCLUDED_COUNT).c_str());
    CDialog::SetMainWindow(nullptr);
    return 0;
}
