/*
 * Shows the file dialogs and turns their result into UTF-8 paths. Every public method goes through
 * run with its own file and accept mode; those that return a single path then narrow the list with
 * first. A cancelled dialog comes out as an empty list or as nullopt.
 */
#include "platform/qt/QtFileChoice.h"

namespace platform::qt {

namespace {
// Turns the list of a single-choice dialog into an optional, so that cancelling never reaches
// front() on an empty vector.
std::optional<std::string> first(const std::vector<std::string>& paths) {
    if (paths.empty())
        return std::nullopt;
    return paths.front();
}
} // namespace

std::vector<std::string> QtFileChoice::run(const std::string& caption, const std::string& folder,
                                           const std::string& filter, QFileDialog::FileMode mode,
                                           QFileDialog::AcceptMode accept) {
    // If the parent has been deleted meanwhile, the pointer is null and the dialog opens without a
    // parent.
    QFileDialog dialog(parent_.data(), QString::fromStdString(caption),
                       QString::fromStdString(folder), QString::fromStdString(filter));
    // ShowDirsOnly is added for this dialog alone; options_ keeps what the constructor was given.
    dialog.setOptions(options_ | (mode == QFileDialog::Directory ? QFileDialog::ShowDirsOnly
                                                                 : QFileDialog::Options()));
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    std::vector<std::string> paths;
    // exec blocks in its own event loop until the user is done. Unless the dialog was accepted,
    // paths stays empty, whatever was selected in it.
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& p : dialog.selectedFiles())
            paths.push_back(p.toStdString());
    return paths;
}

std::optional<std::string> QtFileChoice::openFile(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter) {
    return first(run(caption, folder, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen));
}

std::vector<std::string> QtFileChoice::openFiles(const std::string& caption,
                                                 const std::string& folder,
                                                 const std::string& filter) {
    return run(caption, folder, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

std::optional<std::string> QtFileChoice::saveFile(const std::string& caption,
                                                  const std::string& folder,
                                                  const std::string& filter) {
    // AnyFile lets the user name a file that does not exist yet, which ExistingFile would refuse.
    return first(run(caption, folder, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave));
}

std::optional<std::string> QtFileChoice::chooseFolder(const std::string& caption,
                                                      const std::string& folder) {
    return first(run(caption, folder, {}, QFileDialog::Directory, QFileDialog::AcceptOpen));
}

} // namespace platform::qt
