// The picture tool's file output: a file of bytes, and the game's board and dice pictures as the
// BMP files the game loads (also drawn by the web page into its own file system).
#include <cstdio>

#include "tools/pictures/artwork.h"
#include "tools/pictures/picture_files.h"

namespace pictures {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    // C's files rather than streams: the page links this, and streams would weigh more than the
    // whole game there.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (file && std::fclose(file) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "draw_pictures: cannot write %s\n", path.c_str());
    return ok;
}

bool WritePictureFiles(const std::string& folder) {
    bool ok = true;
    for (const Picture& picture : DrawPictures())
        ok = WriteBytes(folder + "/" + picture.name, BmpBytes(picture.image, 24)) && ok;
    return ok;
}

}  // namespace pictures
