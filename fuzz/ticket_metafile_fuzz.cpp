// Plays arbitrary bytes as a Windows metafile (first byte even) or an enhanced metafile
// (odd) onto the recording canvas, and reads them as a bitmap and a packed DIB: no
// crash, hang or unbounded memory on any input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "ports/RecordingCanvas.h"
#include "ticket/Bitmap.h"
#include "ticket/Metafile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    ports::RecordingCanvas canvas(200, 180);
    ticket::playMetafile(bytes, data[0] & 1, canvas);
    ticket::bmpSize(bytes);
    ticket::dibToBmp(bytes);
    return 0;
}
