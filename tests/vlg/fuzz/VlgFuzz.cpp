// libFuzzer entry for the Vlg reader: the bytes are read as a logo and as a binary
// playlist, and every frame and hand image the reader admits is decoded, so any read
// outside a buffer or the stream shows under the sanitizers.

#include "vlg/Vlg.h"
#include "vlg/Zlf.h"

#include <FreeImage.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        std::istringstream in(bytes, std::ios::binary);
        vlg::Vlg v(in, vlg::Vlg::DefaultCrawlEntries);
        v.getKind();
        const std::uint32_t frames = std::min<std::uint32_t>(v.getFrameCount(), 3);
        for (std::uint32_t n = 0; n <= frames; ++n) {
            for (unsigned space = 1; space <= 3; ++space) {
                FIBITMAP* bmp = nullptr;
                v.readFrame(in, bmp, n, *ax::colourConverter(space));
                if (bmp)
                    FreeImage_Unload(bmp);
            }
        }
        for (int n = -1; n < 4; ++n) {
            FIBITMAP* bmp = nullptr;
            v.readHandImage(in, bmp, n);
            if (bmp)
                FreeImage_Unload(bmp);
        }
        ax::String text;
        for (auto& entry : v.getCrawl().table)
            entry.second->getText(text);
        v.getPlaylist().names16();
        std::ostringstream out;
        v.write(out);
    }
    {
        std::istringstream in(bytes, std::ios::binary);
        vlg::Vlg v(in, vlg::Vlg::Playlist);
        v.getPlaylist().names16();
    }
    {
        std::istringstream in(bytes, std::ios::binary);
        zlf::Zlf z(in);
        z.header().nameText();
    }
    return 0;
}
