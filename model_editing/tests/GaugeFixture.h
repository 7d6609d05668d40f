#pragma once

#include "ModelFixtures.h"

#include "model_editing/core/EditorPanel.h"
#include "model_editing/core/KxDX11Windows.h"
#include "platform/tests/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

// An install folder with the plane "P": its instrument file is written by each test.
class GaugeFiles {
protected:
    platform::testing::TempDir install;

    std::string installDir() const { return install.str() + "/"; }
    std::string gauFile() const { return installDir() + "Planes/P/P.gau"; }
    void writeGau(const std::string& text) const { install.write("Planes/P/P.gau", text); }
    // A one-triangle model holding one object of this name.
    void writeModel(const std::string& relative, const std::string& object) const {
        const std::string path = installDir() + relative;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        TriangleModel({{object}})->WriteC3DFile(path, false);
    }
    std::unique_ptr<TEditorPanel> panel() const {
        return std::make_unique<TEditorPanel>(installDir(), "P");
    }
    // The panel's error message for this instrument file, or "" when it reads.
    std::string panelError(const std::string& text) const {
        writeGau(text);
        try {
            panel();
        } catch (const TIniRequiredError& e) {
            return e.what();
        }
        return "";
    }
};

// The keys every instrument needs, for a gauge at PosX = x.
inline std::string Placement(const std::string& x = "1") {
    return "PosX=" + x + "\nPosY=2\nPosZ=3\nScale=0.5\n";
}
