// mkart WALKER.CHR ICON64.png ICON256.png: writes the sample character and
// the two icons (the files kept in examples/ and data/icons/).
#include <png.h>

#include <cstdio>
#include <string>

#include "sample.h"

namespace {

// The file is closed even after a short write, and the result of fclose counts too, because
// buffered bytes may reach the disk only then.
bool writefile(const char* name, const std::string& bytes) {
    std::FILE* f = std::fopen(name, "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool writepng(const char* name, int size) {
    std::vector<uint8_t> px = art::iconrgba(size);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = png_uint_32(size);
    img.height = png_uint_32(size);
    img.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed, as iconrgba lays them out;
    // it returns nonzero on success.
    return png_image_write_to_file(&img, name, 0, px.data(), 0, nullptr) != 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: mkart WALKER.CHR ICON64.png ICON256.png\n");
        return 1;
    }
    if (!writefile(argv[1], art::walkerchr())) {
        std::fprintf(stderr, "mkart: cannot write %s\n", argv[1]);
        return 1;
    }
    const int sizes[] = {64, 256};
    // argv[2] gets 64 pixels and argv[3] gets 256, both multiples of the 32-cell grid. A failure
    // stops here but leaves the files already written.
    for (int i = 0; i < 2; ++i)
        if (!writepng(argv[2 + i], sizes[i])) {
            std::fprintf(stderr, "mkart: cannot write %s\n", argv[2 + i]);
            return 1;
        }
    return 0;
}
