/*
 * Converts model names between stored bytes and UTF-8 text, with one validity check deciding the
 * encoding in both directions.
 */
#include "model_editing/core/ModelNames.h"

#include "engine/DX11File.h"
#include "platform/Codepage.h"

#include <QByteArrayView>

#include <algorithm>

namespace {

bool isUtf8(std::string_view Bytes) {
    return QByteArrayView(Bytes.data(), qsizetype(Bytes.size())).isValidUtf8();
}

bool isAscii(std::string_view Bytes) {
    return std::all_of(Bytes.begin(), Bytes.end(),
                       [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

} // namespace

std::string ModelNameText(std::string_view Bytes) {
    return isUtf8(Bytes) ? std::string(Bytes) : platform::codepage::cp1252ToUtf8(Bytes);
}

std::string ModelNameBytes(const std::string& Text, std::string_view Old) {
    // A pure ASCII name reads alike in both encodings and so tells nothing about its file.
    if (isAscii(Old) || !isUtf8(Old)) {
        std::string Bytes = platform::codepage::utf8ToCp1252(Text);
        // One byte per character here, so any cut is clean.
        Bytes.resize(std::min(Bytes.size(), MaxModelNameLength));
        return Bytes;
    }
    // A two-byte character at bytes 127 and 128 moves End from 128 to 127.
    std::size_t End = std::min(Text.size(), MaxModelNameLength);
    // Back to the start of a character: continuation bytes are 10xxxxxx.
    if (End < Text.size())
        while (End > 0 && (static_cast<unsigned char>(Text[End]) & 0xC0) == 0x80)
            --End;
    return Text.substr(0, End);
}
