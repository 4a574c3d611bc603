// The platform services: filter texts, the profile, message boxes, file
// dialogs and the beep, with the Qt implementations driven headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <set>

#include "fakes.h"
#include "ui/platform/qt_platform.h"

// ParseFileFilter takes the text between bars in pairs, a description and then its patterns, and
// splits the patterns at semicolons, so "Data|*.dat;*.raw|" gives one entry with two patterns.
// "*.*" becomes "*", because as a plain wildcard it would demand a dot in the name. The final bar
// is optional, and a description with no patterns after it yields no entry.
TEST(FileFilter, BarSeparatedTextBecomesDescriptionsAndPatterns) {
    struct CCase {
        std::string strFilter;
        std::vector<CFileFilter> expected;
    };
    const CCase cases[] = {
        {"Serivox Files (*.svx)|*.svx|All Files (*.*)|*.*|",
         {{"Serivox Files (*.svx)", {"*.svx"}}, {"All Files (*.*)", {"*"}}}},
        {"Include Files (*.inc)|*.inc|Raw Data Files (*.dat)|*.dat|All Files (*.*)|*.*|",
         {{"Include Files (*.inc)", {"*.inc"}},
          {"Raw Data Files (*.dat)", {"*.dat"}},
          {"All Files (*.*)", {"*"}}}},
        {"Data|*.dat;*.raw|", {{"Data", {"*.dat", "*.raw"}}}},
        {"No final bar|*.txt", {{"No final bar", {"*.txt"}}}},
        {"Lonely description|", {}},
        {"", {}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.strFilter);
        EXPECT_EQ(ParseFileFilter(c.strFilter), c.expected);
    }
}

TEST(Profile, StringsRoundTripUnderTheCompanyAndApplicationName) {
    // Asserted before the first write: with test mode off, the writes and the final clear would
    // reach the user's own settings.
    ASSERT_TRUE(QStandardPaths::isTestModeEnabled());
    // The QSettings objects below are opened under this same literal, so they see the profile's
    // entries only while the two names agree.
    EXPECT_EQ(CQtProfile::ApplicationName(), "test_ui_platform");
    {
        // The inner scope destroys this instance before the next one is made, so the values read
        // later come from the store and not from this object.
        CQtProfile profile;
        // The default comes back only while the entry is absent, which is why the test clears the
        // store at its end.
        EXPECT_EQ(profile.GetProfileString("Config", "LastLoadDir", "none"), "none");
        profile.WriteProfileString("Config", "LastLoadDir", "/home/u/Projekte/");
        // A path is a string of bytes, and a lone E9 is no valid UTF-8. A plain conversion through
        // UTF-8 text would replace it, and the path read back would name another folder.
        profile.WriteProfileString("Config", "LastSaveDir", "/tmp/caf\xe9/");  // not UTF-8
    }
    CQtProfile profile;  // a new instance reads what was stored
    EXPECT_EQ(profile.GetProfileString("Config", "LastLoadDir", ""), "/home/u/Projekte/");
    EXPECT_EQ(profile.GetProfileString("Config", "LastSaveDir", ""), "/tmp/caf\xe9/");
    // Reads the store past CQtProfile, which pins the layout: the section and the entry name
    // joined by a slash form the key.
    const QSettings settings(QStringLiteral("Korvath"), QStringLiteral("test_ui_platform"));
    EXPECT_EQ(settings.value(QStringLiteral("Config/LastLoadDir")).toString(),
              QStringLiteral("/home/u/Projekte/"));
    // Test mode keeps the user's own settings untouched.
    EXPECT_TRUE(settings.fileName().contains(QStringLiteral("qttest")))
        << settings.fileName().toStdString();
    QSettings(QStringLiteral("Korvath"), QStringLiteral("test_ui_platform")).clear();
}

// ShowNotice derives the icon and the buttons from the notice's kind alone, and only a question
// offers Cancel. The fake hands out its answers in order, so the Cancel returned for the third
// notice shows that the box's answer is passed through.
TEST(MessageBox, NoticesOfTheCoreGetTheirIconAndButtons) {
    CFakeMessageBox box;
    box.answers = {EMessageResult::Ok, EMessageResult::Ok, EMessageResult::Cancel};
    EXPECT_EQ(ShowNotice(box, nullptr, {CNotice::Kind::Warning, "Problem...", "w"}),
              EMessageResult::Ok);
    ShowNotice(box, nullptr, {CNotice::Kind::Information, "Importing...", "i"});
    EXPECT_EQ(ShowNotice(box, nullptr, {CNotice::Kind::Question, "Are you sure?", "q"}),
              EMessageResult::Cancel);
    // Asserted, since the lines below index the three entries.
    ASSERT_EQ(box.shown.size(), 3u);
    EXPECT_EQ(box.shown[0].icon, EMessageIcon::Exclamation);
    EXPECT_EQ(box.shown[0].buttons, EMessageButtons::Ok);
    EXPECT_EQ(box.shown[1].icon, EMessageIcon::Information);
    EXPECT_EQ(box.shown[1].buttons, EMessageButtons::Ok);
    EXPECT_EQ(box.shown[2].icon, EMessageIcon::Question);
    EXPECT_EQ(box.shown[2].buttons, EMessageButtons::OkCancel);
    EXPECT_EQ(box.shown[2].strCaption, "Are you sure?");
}

TEST(MessageBox, QtBoxShowsCaptionTextIconAndAnswers) {
    struct CCase {
        EMessageIcon icon;
        EMessageButtons buttons;
        QMessageBox::StandardButton press;
        QMessageBox::Icon qtIcon;
        EMessageResult result;
    };
    const CCase cases[] = {
        {EMessageIcon::Exclamation, EMessageButtons::Ok, QMessageBox::Ok, QMessageBox::Warning,
         EMessageResult::Ok},
        {EMessageIcon::Question, EMessageButtons::OkCancel, QMessageBox::Cancel,
         QMessageBox::Question, EMessageResult::Cancel},
        {EMessageIcon::Information, EMessageButtons::Ok, QMessageBox::Ok, QMessageBox::Information,
         EMessageResult::Ok},
        {EMessageIcon::Question, EMessageButtons::SaveDiscardCancel, QMessageBox::Save,
         QMessageBox::Question, EMessageResult::Save},
        {EMessageIcon::Question, EMessageButtons::SaveDiscardCancel, QMessageBox::Discard,
         QMessageBox::Question, EMessageResult::Discard},
        {EMessageIcon::Question, EMessageButtons::SaveDiscardCancel, QMessageBox::Cancel,
         QMessageBox::Question, EMessageResult::Cancel},
    };
    for (const CCase& c : cases) {
        QString caption, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int nButtons = 0;
        // Show blocks until the box is answered, so the inspection is queued first and runs inside
        // the box's own event loop. The locals captured by reference are still alive then, and
        // they are compared after Show has returned.
        QTimer::singleShot(0, [&] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            caption = pBox->windowTitle();
            text = pBox->text();
            icon = pBox->icon();
            nButtons = static_cast<int>(pBox->buttons().size());
            // The click ends the modal loop; everything read from the box has to be read before
            // it.
            pBox->button(c.press)->click();
        });
        CQtMessageBox box;
        EXPECT_EQ(box.Show(nullptr, c.icon, c.buttons, "File Error...", "Cannot open\n\xc3\xa4"),
                  c.result);
        EXPECT_EQ(caption, QStringLiteral("File Error..."));
        EXPECT_EQ(text, QString::fromUtf8("Cannot open\n\xc3\xa4"));
        EXPECT_EQ(icon, c.qtIcon);
        const int nExpected = c.buttons == EMessageButtons::SaveDiscardCancel ? 3
                              : c.buttons == EMessageButtons::OkCancel        ? 2
                                                                              : 1;
        EXPECT_EQ(nButtons, nExpected);
    }
}

// Every answer of a box has an access key of its own within the box, and
// answers by it. The save question: Save is the default button, Escape or
// closing the box is Cancel; OK alone is also Escape.
TEST(MessageBox, EveryBoxAnswersByItsKeys) {
    using B = EMessageButtons;
    using R = EMessageResult;
    struct CCase {
        EMessageButtons buttons;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        EMessageResult result;
    };
    // OkCancelSafe offers the same answers as OkCancel, but its Return row expects Cancel: a hasty
    // Return must not confirm.
    const CCase cases[] = {
        {B::SaveDiscardCancel, Qt::Key_Return, Qt::NoModifier, R::Save},
        {B::SaveDiscardCancel, Qt::Key_Escape, Qt::NoModifier, R::Cancel},
        {B::SaveDiscardCancel, Qt::Key_S, Qt::AltModifier, R::Save},
        {B::SaveDiscardCancel, Qt::Key_D, Qt::AltModifier, R::Discard},
        {B::SaveDiscardCancel, Qt::Key_C, Qt::AltModifier, R::Cancel},
        {B::Ok, Qt::Key_O, Qt::AltModifier, R::Ok},
        {B::Ok, Qt::Key_Escape, Qt::NoModifier, R::Ok},
        {B::OkCancel, Qt::Key_O, Qt::AltModifier, R::Ok},
        {B::OkCancel, Qt::Key_C, Qt::AltModifier, R::Cancel},
        {B::OkCancel, Qt::Key_Escape, Qt::NoModifier, R::Cancel},
        {B::OkCancelSafe, Qt::Key_O, Qt::AltModifier, R::Ok},
        {B::OkCancelSafe, Qt::Key_Return, Qt::NoModifier, R::Cancel},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        QTimer::singleShot(0, [&c] {
            auto* pBox = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(pBox, nullptr);
            // Collects the letter after each "&", so "&Save" gives S. Upper case makes "&s" and
            // "&S" count as the same key, and insert reports false in second for a duplicate.
            std::set<QChar> keys;
            for (const QAbstractButton* pButton : pBox->buttons()) {
                const QString text = pButton->text();
                const qsizetype nMark = text.indexOf(QLatin1Char('&'));
                ASSERT_TRUE(nMark >= 0 && nMark + 1 < text.size()) << text.toStdString();
                EXPECT_TRUE(keys.insert(text[nMark + 1].toUpper()).second) << text.toStdString();
            }
            // Access keys act in the active window only.
            EXPECT_TRUE(QTest::qWaitForWindowActive(pBox));
            // The key goes to the widget that has the focus, as real typing would; the box itself
            // takes it when none has.
            QWidget* pTarget = QApplication::focusWidget() ? QApplication::focusWidget() : pBox;
            QTest::keyClick(pTarget, c.key, c.modifiers);
            // A key that answers nothing leaves the box open: close it.
            QTimer::singleShot(2000, pBox, [pBox] {
                // The timer has pBox as its context, so it is dropped if the box is destroyed
                // earlier. Rejecting the box lets Show return, and the test fails instead of
                // hanging.
                ADD_FAILURE() << "the key did not answer";
                pBox->reject();
            });
        });
        CQtMessageBox box;
        EXPECT_EQ(box.Show(nullptr, EMessageIcon::Question, c.buttons, "Save Changes...",
                           "Save changes to sine.svx?"),
                  c.result);
    }
}

TEST(FileDialogs, QtDialogGetsFiltersTitleDirectoryAndGivesThePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CFileDialogRequest request;
    request.strFilter = "Serivox Files (*.svx)|*.svx|All Files (*.*)|*.*|";
    // The index counts from 0, so 1 preselects "All Files (*.*)", as the check on selectedFilter
    // confirms.
    request.nFilterIndex = 1;
    request.strDefaultExt = "svx";
    request.strInitialDir = dir.path().toStdString();
    request.bConfirmOverwrite = true;
    QStringList filters;
    QString selectedFilter, title, directory, suffix;
    bool bConfirm = false;
    QTimer::singleShot(0, [&] {
        auto* pDialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(pDialog, nullptr);
        filters = pDialog->nameFilters();
        selectedFilter = pDialog->selectedNameFilter();
        title = pDialog->windowTitle();
        directory = pDialog->directory().absolutePath();
        suffix = pDialog->defaultSuffix();
        // Qt's option is the negative one, hence the negation.
        bConfirm = !pDialog->testOption(QFileDialog::DontConfirmOverwrite);
        pDialog->selectFile(QStringLiteral("project"));
        // QFileDialog declares accept as protected while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs and completes the name "project"
        // with the default suffix to "project.svx".
        static_cast<QDialog*>(pDialog)->accept();
    });
    CQtFileDialogs dialogs;
    const std::optional<std::string> path = dialogs.GetSaveFileName(nullptr, request);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(*path, dir.filePath(QStringLiteral("project.svx")).toStdString());
    // Qt reads the patterns from the last parentheses, so they are appended to a description that
    // already shows its own.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Serivox Files (*.svx) (*.svx)"),
                                    QStringLiteral("All Files (*.*) (*)")}));
    // Shown without the patterns Qt reads: as the filter text names it.
    EXPECT_EQ(selectedFilter, QStringLiteral("All Files (*.*)"));
    EXPECT_FALSE(title.isEmpty());  // the system's default title
    EXPECT_EQ(directory, dir.path());
    EXPECT_EQ(suffix, QStringLiteral("svx"));
    EXPECT_TRUE(bConfirm);

    // Closing the dialog counts as Cancel, which arrives as an empty optional and not as an empty
    // path.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    request.strTitle = "Select input file...";
    EXPECT_FALSE(dialogs.GetOpenFileName(nullptr, request).has_value());
}

TEST(Beeper, TheToneNeverBlocksTheCaller) {
    CQtBeeper beeper;
    QElapsedTimer timer;
    timer.start();
    beeper.Beep(1000, 100);
    beeper.Beep(1000, 100);
    // A call that waited out a tone of 100 ms would pass this limit alone, so 80 ms is tight
    // enough to catch even one blocking call.
    EXPECT_LT(timer.elapsed(), 80);
    QTest::qWait(250);  // let a real tone play out and be released
    // Beeps once more after the earlier tones have ended, to show that the beeper can be used
    // again; the call only has to return.
    beeper.Beep(1000, 100);
}
