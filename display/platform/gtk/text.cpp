// Windows-1252 to UTF-8 for captions and message boxes, through iconv.
#include <iconv.h>

#include <cerrno>

#include "display/platform/gtk/gtk_window.h"

namespace {

// The value iconv_open returns when it cannot make a converter.
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// Converts one run of bytes that holds no line break or NUL; bytes that Windows-1252
// leaves undefined become '?'.
void AppendConverted(iconv_t converter, std::string& out, std::string_view run) {
    // Without a converter, ASCII bytes pass through and every other byte becomes '?'.
    if (converter == kNoConverter) {
        for (char c : run) out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
        return;
    }
    std::string input(run);
    char* in = input.data();
    size_t inLeft = input.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // E2BIG only means the 256-byte buffer filled, so the loop goes on. Any other failure
        // writes '?', skips one input byte and resets the converter's state.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
        }
    }
}

}  // namespace

// The text is split at CR, LF and NUL. CR, LF and CRLF each become one '\n', and a NUL is dropped,
// so "a\r\nb\0c" gives "a\nbc".
std::string gtk_window::Windows1252ToUtf8(std::string_view text) {
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    size_t start = 0;
    // Running to i == size converts the last run, even when the text does not end in a break.
    for (size_t i = 0; i <= text.size(); ++i) {
        char c = i < text.size() ? text[i] : '\0';
        if (i < text.size() && c != '\r' && c != '\n' && c != '\0') continue;
        AppendConverted(converter, out, text.substr(start, i - start));
        if (i == text.size()) break;
        if (c == '\r' || c == '\n') out += '\n';
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (converter != kNoConverter) iconv_close(converter);
    return out;
}
