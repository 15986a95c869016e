// The page's address, whatever a link puts in it, and the keys a browser may report.
#include "host/web/PageKeys.h"
#include "host/web/PageOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    planPageRun(text, error);

    // code, a line break, key; the first byte's low bits as Ctrl, Alt, AltGr and repeat.
    const size_t split = text.find('\n');
    const uint8_t modifiers = size > 0 ? data[0] : 0;
    std::vector<FrontEndEvent> events;
    pageKeyEvents({text.substr(0, split),
                   split == std::string_view::npos ? std::string_view{} : text.substr(split + 1),
                   (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                   (modifiers & 8) != 0},
                  events);
    return 0;
}
