#pragma once

// A landscape of 64 x 64 patches (4096 x 4096 grid points, 30 m apart) written to a temporary
// folder once per program: terrain, placed objects spread over the whole grid, airports,
// turnpoints, calibration points and albedo map. Other grid sizes and folders on request.

#include "engine/TRNHeader.h"
#include "landscape_editing/core/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

constexpr int kGrid = 4096;
constexpr int kObjects = 20000;

template <typename T> void Put(TBytes& out, T v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}

struct GeneratedLandscape {
    QTemporaryDir dir;
    std::string folder; // the landscape folder, without a trailing separator
    std::string base;
    std::vector<std::string> files;

    // grid: points a side; relativeFolder: the landscape folder under the temporary one.
    explicit GeneratedLandscape(int grid = kGrid, const std::string& relativeFolder = "Big")
        : folder(dir.path().toStdString() + "/" + relativeFolder), base(folder + "/Big") {
        QDir().mkpath(QString::fromStdString(folder + "/Working"));
        TTRNHeader h;
        h.Width = h.Height = grid;
        h.Resolution = h.ScaleX = h.ScaleY = 30;
        h.TranslateX = 300000;
        h.TranslateY = 5000000;
        h.ZoneNumber = 32;
        h.Hemisphere = 'N';
        const auto header = WriteTRNHeader(h);
        TBytes trn(header.begin(), header.end());
        trn.reserve(trn.size() + std::size_t(grid) * grid * 2);
        for (int i = 0; i < grid; ++i)
            for (int j = 0; j < grid; ++j)
                Put(trn, std::uint16_t(500 + 300 * std::sin(i * 0.01) * std::cos(j * 0.013)));
        Write(base + ".trn", trn);

        // Objects scattered over the grid by two co-prime strides.
        TBytes obj;
        for (int n = 0; n < kObjects; ++n) {
            const float x = float(n * 61 % grid) * 30, y = float(n * 397 % grid) * 30;
            for (float v : {x, y, 500.0f, 1.0f, 0.5f})
                Put(obj, v);
            const char* name = n % 2 ? "House.c3d" : "Mast.c3d";
            obj.push_back(std::uint8_t(std::strlen(name)));
            obj.insert(obj.end(), name, name + std::strlen(name));
            obj.resize(std::size_t(n + 1) * 152, 0);
        }
        Write(base + ".obj", obj);

        TBytes apt(72 * 20, 0);
        Write(base + ".apt", apt);

        std::string cup = "name,code,country,lat,lon,elev,style,rwdir,rwlen,freq,desc\r\n";
        for (int n = 0; n < 500; ++n)
            cup += "\"TP" + std::to_string(n) + "\",T,CH,4530.000N,00645.000E,500m,1,,,,\r\n";
        Write(base + ".cup", TBytes(cup.begin(), cup.end()));

        std::string csv;
        for (int n = 0; n < 50; ++n)
            csv += std::to_string(n * 100) + "," + std::to_string(n * 50) + ",45.1,7.2\r\n";
        Write(folder + "/Working/CalibrationPoints.csv", TBytes(csv.begin(), csv.end()));

        TBytes tm3(std::size_t(grid) * grid * 3);
        for (std::size_t n = 0; n < tm3.size(); ++n)
            tm3[n] = std::uint8_t(n * 7);
        Write(base + ".tm3", tm3);
    }

    void Write(const std::string& path, const TBytes& bytes) {
        WriteFileBytes(path, bytes);
        files.push_back(path);
    }
};

// The one generated landscape of this program.
inline GeneratedLandscape& Landscape() {
    static GeneratedLandscape generated;
    return generated;
}

} // namespace bench
