#pragma once

#include "engine/DX11File.h"
#include "engine/KxTypes.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

// Reader of DirectX .x models and their coded variant .cx into a tree of frames and meshes,
// used only to convert them into a TDX11File.

// Raised for a mesh that cannot be converted: no triangle at all ("Indices count = 0"), or
// counts and indices that do not fit the data that the file holds. It passes through LoadModel
// to its caller like any other model-file error.
class TD3DFileError : public TModelFileError {
public:
    using TModelFileError::TModelFileError;
};

// The Direct3D material record of a mesh material: colours as R, G, B, A.
struct TD3DMaterial {
    float Diffuse[4] = {1, 1, 1, 1};
    float Ambient[4] = {1, 1, 1, 1};
    float Specular[4] = {0, 0, 0, 0};
    float Emissive[4] = {0, 0, 0, 0};
    float Power = 0;
};

struct TD3DFileMaterial {
    TD3DMaterial Material;
    std::string TextureName; // at most MaxD3DTextureNameLength bytes
    int IndexCount = 0;      // this material's section of the node's Indices
};

inline constexpr std::size_t MaxD3DTextureNameLength = 80;

// One frame or mesh of the tree. A node owns its first child and its next sibling.
class TD3DFileObject {
public:
    explicit TD3DFileObject(std::string Name);
    ~TD3DFileObject();
    TD3DFileObject(const TD3DFileObject&) = delete;
    TD3DFileObject& operator=(const TD3DFileObject&) = delete;

    // Appends Node as the last child; children are added only through here.
    void AddChild(std::unique_ptr<TD3DFileObject> Node);

    std::string Name; // as written in the file, whatever its length
    bool IsMesh = false;
    int VertexCount = 0;
    int IndexCount = 0; // 3 per triangle
    TVertexArray Vertices;
    std::vector<std::uint32_t> Indices; // triangle list into Vertices, grouped by material
    std::vector<TD3DFileMaterial> Materials{TD3DFileMaterial{}};
    std::unique_ptr<TD3DFileObject> FirstChild;
    std::unique_ptr<TD3DFileObject> NextSibling;

private:
    TD3DFileObject* LastChild = nullptr; // so appending stays cheap for many children
};

// Result codes of LoadXFile.
inline constexpr int D3DFileOK = 0;
inline constexpr int D3DFileErrorOpen = 1;  // the file cannot be read
inline constexpr int D3DFileErrorParse = 2; // not a readable "xof " file

class TD3DFile {
public:
    // Reads FileName into a new tree; 0 on success, otherwise an error code and no tree.
    // A file with the extension ".cx" (any case) holds coded numbers.
    // Raises TD3DFileError for a mesh that cannot be converted (see there).
    int LoadXFile(const std::string& FileName);
    // The same from a file image already in memory; FileName only names it in messages and
    // tells .cx from .x.
    int LoadXData(std::span<const std::uint8_t> Bytes, const std::string& FileName);

    std::unique_ptr<TD3DFileObject> Root; // "D3DFile_Root"; null without a tree
    std::string FileName;
    std::string LastError; // why the last load gave no tree
};

// The numbers of .x files are stored as they are; those of .cx files are coded by a
// reversible mapping of the bit pattern that keeps finite values finite.
float DecodeCodedNumber(bool IsCX, float Stored);
float EncodeCodedNumber(bool IsCX, float Value);
