/*
 * Runs the hash job without a window and turns its outcome into an exit status. RunHashMode
 * reports a missing install first, then hands over to WriteHashLists, which checks the folder, the
 * .trn and its header in turn, each failure giving its own status from 2 to 4. Only then is the
 * patch grid size known and the lists written, where a failure gives 5.
 */
#include "landscape_editing/core/HashMode.h"

#include "engine/TRNHeader.h"
#include "landscape_editing/core/HashLists.h"
#include "landscape_editing/core/TrnFile.h"
#include "platform/Paths.h"

#include <QFile>
#include <QString>
#include <exception>

int WriteHashLists(const std::string& installDir, const std::string& landscapeName,
                   platform::IMessages& messages) {
    namespace paths = platform::paths;
    if (!paths::directoryExists(installDir)) {
        messages.error("Install folder \"" + installDir + "\" not found.", "Error");
        return 2;
    }
    const std::string dir = paths::includeTrailingPathDelimiter(
        paths::join(paths::join(installDir, "Landscapes"), landscapeName));
    const auto trn = paths::resolveExisting(dir + landscapeName + ".trn");
    // An empty name is refused here because the path would otherwise shrink to a bare ".trn".
    if (landscapeName.empty() || !trn || !paths::fileExists(*trn)) {
        messages.error("Landscape \"" + landscapeName + "\" not found: no \"" + dir +
                           landscapeName + ".trn\".",
                       "Error");
        return 3;
    }
    // Only the header is needed; the grid may be large.
    QFile file(QString::fromStdString(*trn));
    // A file that cannot be opened leaves head empty and goes on to the header check below, with
    // no message of its own.
    QByteArray head;
    if (file.open(QIODevice::ReadOnly))
        head = file.read(qint64(TRNHeaderSize));
    const auto header = ReadTRNHeader(std::span(
        reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size())));
    if (!header || header->Width <= 0 || header->Height <= 0 || header->Width > kMaxTrnSide ||
        header->Height > kMaxTrnSide) {
        messages.error("\"" + *trn + "\" is not a valid terrain file.", "Error");
        return 4;
    }
    // The grid is cut into patches of 64 cells by integer division: a width of 768 gives 12
    // patches, and a remainder is dropped. Dir comes from the path that was found, not from the
    // one put together above.
    THashTarget target{paths::extractFilePath(*trn), landscapeName, header->Width / 64,
                       header->Height / 64};
    try {
        WriteTerrainAndForestLists(target);
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return 5;
    }
    return 0;
}

int RunHashMode(const TKorvelInstall& install, const std::string& landscapeName,
                const std::string& caption, platform::IMessages& messages) {
    // A key that did not open is not counted as missing, so that case goes on to the folder test
    // in WriteHashLists.
    const bool missing = install.KeyOpened && !install.Valid;
    if (missing)
        messages.error(kMissingInstallMessage, caption);
    // With no install folder at all there is no landscape to write: the message says it all.
    const bool noFolder = install.InstallFolder.find_first_not_of("/\\") == std::string::npos ||
                          !platform::paths::directoryExists(install.InstallFolder);
    // A folder made only of delimiters counts as none, since an empty InstallDir that gets a
    // trailing delimiter could otherwise pass for the root.
    if (missing && noFolder)
        return 1;
    const int status = WriteHashLists(install.InstallFolder, landscapeName, messages);
    // Status 1 replaces the status of the lists, even when they were written.
    return missing ? 1 : status;
}
