#pragma once

#include <string>
#include <string_view>

// Names inside a model are bytes as its file held them: Windows-1252 from the simulator's own
// tools, UTF-8 from other modellers' OBJ files. A name that is valid UTF-8 is taken as UTF-8,
// any other as Windows-1252, as the texture cache folds its keys.

// The name as UTF-8 text for the grid and messages.
std::string ModelNameText(std::string_view Bytes);

// Typed UTF-8 text as the bytes of a name that replaces Old: UTF-8 again when Old held UTF-8
// beyond ASCII, else Windows-1252; cut to 128 bytes without splitting a character.
std::string ModelNameBytes(const std::string& Text, std::string_view Old);
