#pragma once

// What the landscape's exports and imports share: the progress window and busy cursor for the
// length of an operation, whole-file writes that replace their target through a temporary
// file, and size-checked reads of height tiles and pictures. Every reader and writer here
// throws std::runtime_error with a text naming the file, which the operation shows.

#include "platform/Messages.h"
#include "platform/Progress.h"
#include "platform/image/Bitmap.h"

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

class TFolderIndex;

namespace exchange {

// Starts the progress window and ends it however the operation leaves.
class TProgressScope {
public:
    TProgressScope(platform::IProgress& progress, const std::string& caption);
    ~TProgressScope();
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

    // Ends it now: the message that closes an operation shows without the window under it.
    void End();

private:
    platform::IProgress& progress_;
    bool ended_ = false;
};

// The hourglass while an operation runs, where the program has a window.
class TBusyCursor {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;

private:
    bool set_ = false;
};

// Runs an operation's body; an exception it throws is shown as an error and gives false.
template <class Body> bool ShowingFailure(platform::IMessages& messages, Body&& body) {
    try {
        return body();
    } catch (const std::exception& e) {
        messages.error(e.what(), "Error");
        return false;
    }
}

// The "Info" box that closes most operations.
void Inform(platform::IMessages& messages, const std::string& text,
            const std::string& caption = "Info");

// Creates the folder that path lies in when it is missing.
void MakeFolderOf(const std::string& path);
// Replaces path (its folder created when missing) through a temporary file renamed over it.
void WriteReplacing(const std::string& path, std::string_view bytes);
void SaveBitmapReplacing(const std::string& path, const platform::image::Bitmap24& bitmap);

// Removes the reduced copies in small (three- and two-digit names) of the picture of patch
// (px, py) that was just replaced, so that the next load reduces the new picture. Gives the
// permissions of the copy that was removed, -1 when there was none.
int ForgetReducedCopy(const TFolderIndex& small, const std::string& prefix, int px, int py,
                      const std::string& extension);

// The 193 x 193 samples of a height tile file, first index outer; a file of another size is
// refused.
std::vector<std::uint16_t> ReadHeightTile(const std::string& path);

struct TPicture {
    platform::image::Bitmap24 Pixels;
    int BitsPerPixel = 0; // as the file stores them
};
// A BMP file's picture; a file that is not a readable bitmap is refused.
TPicture ReadPicture(const std::string& path);

// Copies the square of source whose top-left pixel is (left, top) into a new side x side
// picture; whatever of the square lies outside source is black.
platform::image::Bitmap24 CutSquare(const platform::image::Bitmap24& source, int left, int top,
                                    int side);

} // namespace exchange
