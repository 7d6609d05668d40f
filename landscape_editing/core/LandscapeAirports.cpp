/*
 * Keeps a landscape's airport list in step with its .apt file and edits single entries by index.
 * Loading parses the file into records, derives each airport's other fields from its record and
 * the landscape header, then looks for its models by name. Saving writes the records alone, so
 * whatever else an airport holds must be derivable from its record or the header. A changed record
 * therefore needs DeriveAirportFields again before the derived fields are used.
 */
#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/ModelFiles.h"
#include "platform/AtomicFile.h"
#include "platform/Codepage.h"
#include "platform/Paths.h"

#include <cstring>
#include <optional>

// Without an .apt file the current list stays as it is; otherwise the file replaces it whole.
void TLandscape::LoadAirports() {
    const std::string path = ExistingPath(LandscapeName + ".apt");
    if (path.empty())
        return;
    Airports.clear();
    const TAirportFile file = ParseAirports(ReadFileBytes(path));
    if (file.TrailingBytes != 0)
        Warn("\"" + path + "\" ends with a partial record of " +
             std::to_string(file.TrailingBytes) + " bytes; the " +
             std::to_string(file.Records.size()) +
             " whole airports were loaded and the next save drops the rest.");
    Airports.reserve(file.Records.size());
    // Listed once: most airports have no models, and each would be looked for on disk.
    std::optional<TFolderIndex> folder;
    for (const TAirportRecord& record : file.Records) {
        TAirport airport;
        airport.Record = record;
        // Must come before the models: LoadAirportModels builds their file names from NameText,
        // which is not set until here.
        DeriveAirportFields(airport, Header);
        if (!folder)
            folder.emplace(LandscapeDir + "Airports");
        LoadAirportModels(airport, *folder);
        Airports.push_back(std::move(airport));
    }
}

void TLandscape::LoadAirportModels(TAirport& Airport, const TFolderIndex& Folder) {
    if (!AirportNameUsableInPath(Airport.Record)) {
        Warn("The airport name \"" + platform::codepage::cp1252ToUtf8(Airport.NameText) +
             "\" cannot be part of a file name; its models are not loaded.");
        return;
    }
    // The name is held in code page 1252, while paths are built in UTF-8.
    const std::string name = platform::codepage::cp1252ToUtf8(Airport.NameText);
    // A missing or damaged model leaves an empty one; that is not an error. The model file is
    // found as the model loader finds it: .c3d, .cx or .x, ignoring letter case.
    const auto load = [&](const std::string& model) {
        auto loaded = std::make_unique<TDX11File>(true);
        // The first extension found wins, so a .c3d hides a .x of the same name.
        for (const char* ext : {".c3d", ".cx", ".x"})
            if (const std::string path = Folder.Find(model + ext); !path.empty()) {
                // The loader gets the path without its extension. Cutting by length works in any
                // letter case: "FieldO.X" loses two characters and leaves "FieldO".
                LoadModelQuietly(*loaded, path.substr(0, path.size() - std::strlen(ext)), false);
                break;
            }
        return loaded;
    };
    Airport.ModelO = load(name + "O");
    Airport.ModelG = load(name + "G");
}

void TLandscape::SaveAirports() const {
    WriteFileBytes(PathForWrite(LandscapeName + ".apt"), AirportFileBytes());
}

TBytes TLandscape::AirportFileBytes() const {
    std::vector<TAirportRecord> records;
    records.reserve(Airports.size());
    for (const TAirport& a : Airports)
        records.push_back(a.Record);
    return FormatAirports(records);
}

// Index -1 adds an airport; any other index outside the list is ignored.
void TLandscape::EditAirport(int Index) {
    const bool adding = Index == -1;
    if (!Services.AirportDialog ||
        (!adding && (Index < 0 || std::size_t(Index) >= Airports.size())))
        return;
    // A new airport joins the list only when its dialog ends with OK.
    TAirportRecord copy = adding ? NewAirportRecord() : Airports[std::size_t(Index)].Record;
    if (!Services.AirportDialog->EditAirport(copy))
        return;
    if (adding)
        Airports.emplace_back();
    // Taken after emplace_back, which may move the whole list and would leave an earlier reference
    // dangling.
    TAirport& airport = adding ? Airports.back() : Airports[std::size_t(Index)];
    airport.Record = copy;
    DeriveAirportFields(airport, Header);
}

void TLandscape::DeleteAirport(int Index) {
    // The sign is tested first, since a negative index cast to size_t would become huge. Later
    // airports move down by one index.
    if (Index >= 0 && std::size_t(Index) < Airports.size())
        Airports.erase(Airports.begin() + Index);
}

void TLandscape::UseGenericAirportFiles(int Index) {
    // Without a message service nobody could confirm the overwriting, so nothing is copied.
    if (Index < 0 || std::size_t(Index) >= Airports.size() || !Services.Messages)
        return;
    const TAirport& airport = Airports[std::size_t(Index)];
    platform::IMessages& messages = *Services.Messages;
    if (!AirportNameUsableInPath(airport.Record)) {
        messages.error("The airport name \"" + platform::codepage::cp1252ToUtf8(airport.NameText) +
                       "\" cannot be part of a file name; no file was copied.");
        return;
    }
    if (messages.show("This will overwrite existing airport 3D objects. Continue?", "Warning",
                      platform::Buttons::OkCancel,
                      platform::Severity::Warning) != platform::Answer::Ok)
        return;
    const std::string source = platform::paths::includeTrailingPathDelimiter(
                                   Settings.ProgramFolder.empty() ? "." : Settings.ProgramFolder) +
                               "GenericFiles/Airport/Generic";
    const std::string target =
        LandscapeDir + "Airports/" + platform::codepage::cp1252ToUtf8(airport.NameText);
    // The asphalt variant exists for G and S only, and the copy drops its "a": GenericGa.x becomes
    // the airport's name plus "G.x", while O comes from GenericO.x either way.
    const std::string x = airport.AsphaltFlag ? "a.x" : ".x";
    const auto copy = [&](const std::string& from, const std::string& suffix) {
        // Stays false when the source is missing. A read error is caught as well, so one failed
        // file still lets the others be copied and reported.
        bool ok = false;
        if (const std::optional<std::string> found = platform::paths::resolveExisting(from)) {
            try {
                const TBytes bytes = ReadFileBytes(*found);
                ok = platform::writeFileAtomically(
                    platform::paths::resolveForWrite(target + suffix),
                    std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
            } catch (const std::runtime_error&) {
                ok = false;
            }
        }
        return target + suffix + (ok ? " OK." : " failed.");
    };
    const std::string report = copy(source + "G" + x, "G.x") + "\r\n" +
                               copy(source + "O.x", "O.x") + "\r\n" + copy(source + "S" + x, "S.x");
    messages.show(report, "Info", platform::Buttons::OkCancel, platform::Severity::Information);
}
