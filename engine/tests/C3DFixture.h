/*
 * Builds model files in memory for the tests and moves raw bytes to and from disk. A test changes
 * the default one-object triangle model, calls Bytes() to get the image, and hands that to
 * WriteBytes under the name the loader will look for. Bytes() reads the fields without changing
 * them, so one fixture can give several images.
 */
#pragma once

#include "engine/DX11File.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Writes .c3d bytes field by field, straight from the documented layout, so tests do not lean on
// the writer they check. Every count can be overridden to make broken files.
struct C3DFixture {
    struct Object {
        std::string Name = "Wing";
        std::int32_t FirstVertex = 0, VertexCount = 3, FirstIndex = 0, IndexCount = 3;
        std::string Texture = "Textures\\wing.dds";
        float Color[4] = {0.8f, 0.6f, 0.4f, 1.0f};
        float Shading[3] = {0.5f, 8.0f, 0.25f};
    };

    std::string Magic = "C3D";
    std::vector<TLODGroup> Groups{{0, 1}};
    std::vector<Object> Objects{Object{}};
    std::vector<TModelVertex> Vertices{
        {1, 2, 3, 0, 0, 1, 0, 0}, {-4, 5, 6, 0, 1, 0, 1, 0}, {7, -8, 9, 1, 0, 0, 0.5f, 1}};
    std::vector<std::uint32_t> Indices{0, 2, 1};
    // An override replaces just the number written, while the array behind it is still written at
    // its real length. Setting VertexCount to 9 therefore announces nine vertices but still stores
    // three.
    std::optional<std::int32_t> GroupCount, ObjectCount, VertexCount, IndexCount;

    std::vector<std::uint8_t> Bytes() const {
        std::vector<std::uint8_t> Out(Magic.begin(), Magic.end());
        const auto Raw = [&Out](const void* Data, std::size_t Size) {
            const auto* At = static_cast<const std::uint8_t*>(Data);
            Out.insert(Out.end(), At, At + Size);
        };
        const auto Int = [&Raw](std::int32_t Value) { Raw(&Value, 4); };
        // One length byte comes first and no terminator follows, so a text must stay within 255
        // bytes for its length to fit.
        const auto Text = [&Out, &Raw](const std::string& Value) {
            Out.push_back(static_cast<std::uint8_t>(Value.size()));
            Raw(Value.data(), Value.size());
        };
        Int(GroupCount.value_or(static_cast<std::int32_t>(Groups.size())));
        for (const TLODGroup& Group : Groups) {
            Int(Group.First);
            Int(Group.Count);
        }
        Int(ObjectCount.value_or(static_cast<std::int32_t>(Objects.size())));
        for (const Object& O : Objects) {
            Text(O.Name);
            Int(O.FirstVertex);
            Int(O.VertexCount);
            Int(O.FirstIndex);
            Int(O.IndexCount);
            Text(O.Texture);
            Raw(O.Color, sizeof O.Color);
            Raw(O.Shading, sizeof O.Shading);
        }
        Int(VertexCount.value_or(static_cast<std::int32_t>(Vertices.size())));
        // Vertices are copied as they lie in memory, so the file layout follows TModelVertex and
        // changes with it.
        Raw(Vertices.data(), Vertices.size() * sizeof(TModelVertex));
        Int(IndexCount.value_or(static_cast<std::int32_t>(Indices.size())));
        Raw(Indices.data(), Indices.size() * 4);
        return Out;
    }
};

inline void WriteBytes(const QString& FileName, const std::vector<std::uint8_t>& Bytes) {
    QFile File(FileName);
    if (!File.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write test file");
    File.write(reinterpret_cast<const char*>(Bytes.data()), static_cast<qint64>(Bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const QString& FileName) {
    QFile File(FileName);
    // A file that cannot be opened gives the same empty result as an empty file, while WriteBytes
    // throws.
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray All = File.readAll();
    return {All.begin(), All.end()};
}
