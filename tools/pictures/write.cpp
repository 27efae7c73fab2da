// The picture tool's file output: a file of bytes, and the game's board and dice pictures as the
// BMP files the game loads (also drawn by the web page into its own file system).
#include <fstream>
#include <iostream>

#include "tools/pictures/artwork.h"
#include "tools/pictures/picture_files.h"

namespace pictures {

bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) {
        std::cerr << "draw_pictures: cannot write " << path << "\n";
        return false;
    }
    return true;
}

bool WritePictureFiles(const std::string& folder) {
    bool ok = true;
    for (const Picture& picture : DrawPictures())
        ok = WriteBytes(folder + "/" + picture.name, BmpBytes(picture.image, 24)) && ok;
    return ok;
}

}  // namespace pictures
