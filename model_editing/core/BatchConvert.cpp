/*
 * Converts a list of files one after another, keeping the progress display started and ended in
 * pairs. Load supplies the model for each file, and the two kinds of refusal from saving go to
 * Refused so that the loop carries on.
 */
#include "model_editing/core/BatchConvert.h"

#include "model_editing/core/ObjExport.h"
#include "model_editing/core/Plane.h"
#include "platform/Paths.h"

void BatchConvertC3DToOBJ(const std::vector<std::string>& Files, platform::IProgress& Progress,
                          const std::function<TPlane*(const std::string&)>& Load,
                          const std::function<void(const std::string&)>& Refused) {
    if (Files.empty())
        return;
    Progress.start("Converting C3D to OBJ");
    Progress.setText("Progress");
    const auto Count = static_cast<long long>(Files.size());
    try {
        for (long long K = 1; K <= Count; ++K) {
            const std::string& File = Files[std::size_t(K - 1)];
            if (TPlane* Plane = Load(File); Plane && Plane->Loaded) {
                try {
                    Plane->SaveOBJ(platform::paths::changeFileExt(File, ".OBJ"));
                } catch (const TObjExportRefused& Error) {
                    Refused(File + ": " + Error.what());
                } catch (const TNamelessFileRefused& Error) {
                    Refused(File + ": " + Error.what());
                }
            }
            Progress.setText(File);
            // Failed and refused files count too, so three files always step 1, 2, 3 of 3.
            Progress.step(K, Count);
        }
    } catch (...) {
        // Any other error, from Load or from saving, stops the batch here.
        Progress.end();
        throw;
    }
    Progress.end();
}
