#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "landscape_checking/core/Report.h"

namespace checking {

// A baked texture reference whose file is missing, with what the repair must find again in
// the model file before it writes.
struct TGhostRow {
    std::string landscape;
    std::string c3dFile;
    int meshIndex = 0;
    std::int64_t offset = 0; // where the six-character code starts in the file
    std::string textureName;
    std::string suffix;
    std::string generic;
    std::string storedReference; // the whole reference as stored
    std::int64_t texLenPos = 0;
    std::int64_t fileSize = 0;
    std::string autogenFolder; // the landscape's Autogen folder when the row was collected
};

class TGhostTable {
public:
    // Empties the collection and drops the listed rows.
    void clear();
    void add(TGhostRow row) { rows_.push_back(std::move(row)); }
    const std::vector<TGhostRow>& rows() const { return rows_; }
    int count() const { return static_cast<int>(rows_.size()); }

    // Freezes what the user is shown: the collected rows without repeats of the same place in
    // the same file. The repair works on exactly these until the next run or base change.
    const std::vector<TGhostRow>& list();
    const std::vector<TGhostRow>& listed() const { return listed_; }
    bool listValid() const { return listValid_; }
    void invalidate();

private:
    std::vector<TGhostRow> rows_;
    std::vector<TGhostRow> listed_;
    bool listValid_ = false;
};

enum class PatchResult { Patched, Mismatch, CannotOpen, Refused };

// Overwrites the code of one listed row in place after checking the file's size, the length
// byte and the whole stored reference; returns what happened and writes the row's line.
PatchResult patchGhost(TReport& report, const TGhostRow& row, bool expert, bool debug);

// Writes new over old at offset only when the file holds old there; the file keeps its size.
// Lines for a mismatch (and, with expert and debug, every differing byte) go to report.
PatchResult ReplaceStringInFile2(TReport& report, const std::string& fileName, std::int64_t offset,
                                 const std::string& oldText, const std::string& newText,
                                 bool expert, bool debug);

struct TRepairSettings {
    bool expert = false;
    bool debug = false;
    std::function<bool()> confirm;         // the Yes/No question; not asked in expert mode
    std::function<std::string()> dateTime; // the report's date-and-time line
};

// The repair button: false when the user did not confirm (nothing written at all).
bool GhostCHGBTClick(TReport& report, TGhostTable& table, const TRepairSettings& settings);

} // namespace checking
