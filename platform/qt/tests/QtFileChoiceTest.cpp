/*
 * Runs real file dialogs and answers them from a timer. Each choice call blocks inside the
 * dialog's event loop, so a FileAnswer must be set up beforehand; its ticks fire in that loop,
 * record the dialog's settings, fill in the names and close it. The test then compares the
 * returned paths and the recorded settings. Qt's own dialog is requested, because a native one has
 * no widgets to search or type into.
 */
#include "platform/qt/QtFileChoice.h"

#include "platform/qt/tests/QtApp.h"
#include "platform/tests/TempDir.h"

#include <QFileInfo>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <optional>
#include <set>

using platform::testing::qtApp;
using platform::testing::TempDir;

namespace {

// Answers the next file dialog: selects the given names and accepts once the dialog reports
// exactly them as its selection (its folder listing loads in the background, so that may take
// a few ticks), or rejects it when there are none. Notes what the dialog looked like.
struct DialogSeen {
    QString title, directory;
    QFileDialog::FileMode mode{};
    QFileDialog::AcceptMode accept{};
    QStringList filters;
};

class FileAnswer {
public:
    // Keeps a reference to seen, which must outlive this object. The timer goes on after a dialog
    // closes, so one FileAnswer can answer several in a row.
    FileAnswer(QStringList paths, DialogSeen& seen) {
        QObject::connect(&timer_, &QTimer::timeout, [this, paths, &seen] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            // No dialog is up yet, or the last one is just closing; wait for the next tick without
            // counting this one.
            if (!dialog || !dialog->isVisible())
                return;
            // Recorded again on every tick and before the dialog is closed, so the values are
            // there after a rejection too.
            seen = {dialog->windowTitle(), dialog->directory().absolutePath(), dialog->fileMode(),
                    dialog->acceptMode(), dialog->nameFilters()};
            // Give up after a few seconds: a failing test, not a hanging one.
            if (paths.isEmpty() || ++ticks_ > 250) {
                dialog->reject();
                return;
            }
            // Typed as a user would: one name, or several in quotes.
            QString typed = QFileInfo(paths.front()).fileName();
            // Two paths become "a model.c3d" "b.c3d" on one line; the quotes keep the space inside
            // the first name from splitting it.
            if (paths.size() > 1) {
                typed.clear();
                for (const auto& p : paths)
                    typed += "\"" + QFileInfo(p).fileName() + "\" ";
            }
            // fileNameEdit is the object name of the name field in Qt's own dialog. If it is not
            // found, nothing is typed, and the tick limit ends the wait.
            if (auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit"))
                edit->setText(typed.trimmed());
            QStringList chosen = dialog->selectedFiles();
            QStringList wanted = paths;
            // Sorted on both sides, since the dialog may list the files in another order than they
            // were asked for.
            chosen.sort();
            wanted.sort();
            if (chosen == wanted)
                static_cast<QDialog*>(dialog)->accept(); // QFileDialog::accept is protected
        });
        timer_.start(20);
    }

private:
    // Destroying the timer also drops its connection, so the lambda cannot run with a dead this.
    QTimer timer_;
    int ticks_ = 0;
};

} // namespace

TEST(QtFileChoice, DialogsReturnTheChosenPaths) {
    qtApp();
    TempDir dir;
    dir.write("a model.c3d", "x");
    dir.write("b.c3d", "y");
    std::filesystem::create_directories(dir.path() / "Landscapes");
    const QString root = QString::fromStdString(dir.str());
    platform::qt::QtFileChoice choice(nullptr, QFileDialog::DontUseNativeDialog);
    DialogSeen seen;

    const auto in = [&](const char* name) { return root + "/" + name; };
    // Each emplace destroys the previous answer and its timer before it makes the next, so two
    // answers never act on the same dialog.
    std::optional<FileAnswer> answer;

    answer.emplace(QStringList{in("a model.c3d")}, seen);
    EXPECT_EQ(choice.openFile("Open model", dir.str(), "Models (*.c3d);;All files (*)"),
              dir.str() + "/a model.c3d");
    EXPECT_EQ(seen.title, "Open model");
    EXPECT_EQ(seen.directory, root);
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFile);
    EXPECT_EQ(seen.filters, (QStringList{"Models (*.c3d)", "All files (*)"}));

    answer.emplace(QStringList{in("a model.c3d"), in("b.c3d")}, seen);
    const auto many = choice.openFiles("Open models", dir.str(), "Models (*.c3d)");
    // Compared as sets, because the order of several chosen files does not matter here.
    EXPECT_EQ(std::set<std::string>(many.begin(), many.end()),
              (std::set<std::string>{dir.str() + "/a model.c3d", dir.str() + "/b.c3d"}));
    EXPECT_EQ(seen.mode, QFileDialog::ExistingFiles);

    // This file is not in the folder: saving has to accept a new name.
    answer.emplace(QStringList{in("new.gau")}, seen);
    EXPECT_EQ(choice.saveFile("Save GAU", dir.str(), "GAU files (*.gau)"), dir.str() + "/new.gau");
    EXPECT_EQ(seen.accept, QFileDialog::AcceptSave);

    answer.emplace(QStringList{in("Landscapes")}, seen);
    EXPECT_EQ(choice.chooseFolder("Install folder", dir.str()), dir.str() + "/Landscapes");
    EXPECT_EQ(seen.mode, QFileDialog::Directory);
}

TEST(QtFileChoice, CancelledDialogsReturnNothing) {
    qtApp();
    TempDir dir;
    platform::qt::QtFileChoice choice(nullptr, QFileDialog::DontUseNativeDialog);
    DialogSeen seen;
    // An empty path list means reject, and this one object cancels all four dialogs below.
    const FileAnswer cancel({}, seen);
    EXPECT_EQ(choice.openFile("Open", dir.str(), ""), std::nullopt);
    EXPECT_TRUE(choice.openFiles("Open", dir.str(), "").empty());
    EXPECT_EQ(choice.saveFile("Save", dir.str(), ""), std::nullopt);
    EXPECT_EQ(choice.chooseFolder("Folder", dir.str()), std::nullopt);
}
